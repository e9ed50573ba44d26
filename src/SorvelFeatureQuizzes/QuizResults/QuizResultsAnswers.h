#pragma once

#include "SorvelDomain/Quiz/QuizCompletionResults.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizOptionNote.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QRectF>
#include <QWidget>
#include <memory>

namespace sorvel {

class QuizzesRepository;
class SorvelKeyedBox;

// The answers tab of a completed quiz: one card per answered question, in the attempt's order (then
// the questions it did not order, in quiz order), numbered by that order. A card shows the group's
// instructions, the excerpt, the source-exam number, the question with its figures (an occlusion
// question with its assessed regions outlined), then the options marked against the learner's
// answer with their notes, or the written or photographed long answer with its grade and the model
// answer. Questions without an answer record have no card. Does not scroll by itself. A result read
// again keeps every card that shows the same (its figures and photo with it, so nothing is fetched
// again and the page does not move); only a card whose question or answer changed is made anew.
class QuizResultsAnswers : public QWidget {
    Q_OBJECT
public:
    QuizResultsAnswers(QuizCompletionResults completion, std::shared_ptr<QuizzesRepository> repository, QString setId,
                       QuizImageSource imageSource, QWidget* parent = nullptr);
    void setCompletion(QuizCompletionResults completion);

    static QList<QuizQuestion> orderedQuestions(const QuizCompletionResults& completion);
    // The options of `question` in the order its attempt listed them.
    static QList<QString> shownOptions(const QuizCompletionResults& completion, const QuizQuestion& question);
    // The note under `option`: only when the question gives the option a reason.
    static std::optional<QuizOptionNote> optionNote(const QuizQuestion& question, const QString& option, bool chosen,
                                                    bool correct);
    // Where an assessed region is outlined on a figure drawn `drawn` large.
    static QRectF outline(const QuizOcclusion::Mask& mask, QSizeF drawn);
    // The long answer as shown: the text, or the options one per line; "(blank)" when empty.
    static QString longAnswerText(const QuizAttemptUserAnswer& answer);

private:
    // What one card shows: its number, the question with its group and excerpt, and the answer.
    struct CardInputs {
        qsizetype position = 0;
        QuizQuestion question;
        QuizAttemptAnswerRecord record;
        std::optional<QuizQuestionGroup> group;
        std::optional<QuizStimulus> stimulus;
        bool operator==(const CardInputs&) const = default;
    };

    QWidget* answerCard(qsizetype position, const QuizQuestion& question, const QuizAttemptAnswerRecord& record);
    QWidget* optionRow(const QString& option, const QuizAttemptAnswerRecord& record, const QList<QString>& correctAnswers,
                       const QuizQuestion& question);
    QWidget* labeledText(const QString& title, const QString& text);
    QWidget* figure(const QuizFigure& figure);

    QuizCompletionResults completion_;
    std::shared_ptr<QuizzesRepository> repository_;
    QString setId_;
    QuizImageSource imageSource_;
    // One card per answered question, by question id.
    SorvelKeyedBox* cards_ = nullptr;
    // What each card shows, in the cards' order.
    QList<CardInputs> shown_;
};

} // namespace sorvel
