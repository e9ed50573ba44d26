#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionHeaderBar.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class QuizAttemptFigureView;
class QuizAttemptViewModel;
class QuizOptionReasonNote;
class QuizOptionRow;
struct QuizQuestion;
class ThemedText;

// The current question under the pinned header bar, in a scrolling column: where its answer key
// comes from, the stimulus, the prompt, a masked figure, figures, the options or the long answer,
// and once the answer is revealed the feedback panel. The column is built for each question; its
// reveal, its grading, option states, the typed answer and figures change it in place, so focus
// and typing survive. A new question, or its answer shown, scrolls to the top.
class QuizQuestionScreen : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QuizAttemptViewModel* model = nullptr;
        QuizImageSource imageSource{};
        QuizQuestionHeaderBar::Actions header{};
    };

    explicit QuizQuestionScreen(Inputs inputs, QWidget* parent = nullptr);

    void refresh(bool sourceFileRemoved);

    QuizQuestionHeaderBar* header() const { return header_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QList<QuizOptionRow*> optionRows() const;
    // Where the keyboard answers the question: its first option as shown, or the long-answer box;
    // none once the answer is shown.
    QWidget* answerControl() const;
    QuizOptionRow* optionRow(const QString& option) const;
    QPlainTextEdit* longAnswerEditor() const { return editor_; }
    ThemedText* wordCountLabel() const { return wordCount_; }
    QList<QuizAttemptFigureView*> figures() const { return figures_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(const std::optional<QString>& questionId);
    // The figures as tall as the page leaves beside the question and its first answer.
    void fitFiguresToPage();
    void updateInPlace();
    QWidget* questionBody(const QuizQuestion& question);
    static void setDraft(QPlainTextEdit* editor, const QString& draft);
    void scrollToTop();
    // The verdict on the answer shown (its outcome), while it shows; none before the answer is.
    const QWidget* shownVerdict() const;

    Inputs inputs_;
    QPointer<QuizAttemptViewModel> model_;
    QuizQuestionHeaderBar* header_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    // The question the body shows (none: "No question selected."), whether its answer shows.
    std::optional<std::optional<QString>> built_;
    bool revealed_ = false;
    bool sourceFileRemoved_ = false;
    QWidget* body_ = nullptr;
    // The parts of the body that show, hide or change as the question is answered and graded.
    struct Parts {
        QWidget* sourceDeleted = nullptr;
        QWidget* sourceOpen = nullptr;
        QWidget* hint = nullptr;
        QWidget* editorArea = nullptr;
        QWidget* submittedArea = nullptr;
        ThemedText* submitted = nullptr;
        QWidget* feedback = nullptr;
        QWidget* outcome = nullptr;
        QWidget* grading = nullptr;
        ThemedText* gradingError = nullptr;
        QWidget* grade = nullptr;
    };
    Parts parts_;
    std::optional<LongAnswerGrade> shownGrade_;
    // The question's options, each made once with its body: its row and the holder of its reason,
    // in the order they show.
    struct Option {
        QString option;
        QuizOptionRow* row = nullptr;
        QWidget* note = nullptr;
        // The reason shown in `note`, if any.
        QPointer<QuizOptionReasonNote> shownNote{};
    };
    QList<Option> options_;
    QuizOptionRow* firstRow_ = nullptr;
    QString rowsQuestionId_;
    QPlainTextEdit* editor_ = nullptr;
    ThemedText* wordCount_ = nullptr;
    QList<QuizAttemptFigureView*> figures_;
    // A fitting of the figures is queued.
    bool fitting_ = false;
};

} // namespace sorvel
