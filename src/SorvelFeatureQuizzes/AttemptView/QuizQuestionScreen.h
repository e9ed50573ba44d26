#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionHeaderBar.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QMap>
#include <QPointer>
#include <QWidget>
#include <optional>

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class QuizAttemptFigureView;
class QuizAttemptViewModel;
class QuizOptionRow;
struct QuizQuestion;
class ThemedText;

// The current question under the pinned header bar, in a scrolling column: where its answer key
// comes from, the stimulus, the prompt, a masked figure, figures, the options or the long answer,
// and once the answer is revealed the feedback panel. The column is built again when the question,
// its reveal or its grading changes; option states, the typed answer and figures are updated in
// place, so focus and typing survive. A new question, or its answer shown, scrolls to the top.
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
    QList<QuizOptionRow*> optionRows() const { return rows_.values(); }
    // Where the keyboard answers the question: its first option as shown, or the long-answer box;
    // none once the answer is shown.
    QWidget* answerControl() const;
    QuizOptionRow* optionRow(const QString& option) const { return rows_.value(option); }
    QPlainTextEdit* longAnswerEditor() const { return editor_; }
    ThemedText* wordCountLabel() const { return wordCount_; }
    QList<QuizAttemptFigureView*> figures() const { return figures_; }

private:
    struct Key {
        std::optional<QString> questionId{};
        bool revealed = false;
        QuizAttemptPhase phase = QuizAttemptPhase::reviewing;
        bool sourceFileRemoved = false;
        bool grading = false;
        std::optional<QString> gradingError{};
        bool graded = false;
        bool operator==(const Key&) const = default;
    };
    Key keyNow(bool sourceFileRemoved) const;
    void rebuild(const Key& key);
    void updateInPlace();
    QWidget* questionBody(const QuizQuestion& question, const Key& key);
    QWidget* feedback(const QuizQuestion& question);
    void scrollToTop();

    Inputs inputs_;
    QPointer<QuizAttemptViewModel> model_;
    QuizQuestionHeaderBar* header_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    std::optional<Key> built_;
    QMap<QString, QuizOptionRow*> rows_;
    QuizOptionRow* firstRow_ = nullptr;
    QString rowsQuestionId_;
    QPlainTextEdit* editor_ = nullptr;
    ThemedText* wordCount_ = nullptr;
    QList<QuizAttemptFigureView*> figures_;
};

} // namespace sorvel
