#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace sorvel {

class MarkdownText;
class QuizAttemptViewModel;
class SorvelButton;
class SorvelKeyedBox;
class SymbolView;
class ThemedText;

// The attempt setup of a loaded quiz: its title and question count, then (with questions) the mode
// cards, the shuffles, an imported quiz's practice count, the test timer, a preview of the first
// three questions, and Start in a bar of its own that the screen places under the setup's
// scrolling column, so it stays in view whatever the setup shows (the test timer coming with test
// mode). Every control writes the view model's option at once; every section is built once and
// shows, hides and takes its values in place, so a toggled control keeps its focus.
class QuizAttemptSetupView : public QWidget {
    Q_OBJECT
public:
    explicit QuizAttemptSetupView(QuizAttemptViewModel* model, QWidget* parent = nullptr);
    ~QuizAttemptSetupView() override;

    void refresh();

    SorvelButton* startButton() const { return start_; }
    // The bar holding Start, shown while the quiz has questions; the screen lays it out.
    QWidget* startBar() const { return startBar_; }
    QComboBox* practiceCount() const { return practice_; }

private:
    class UngradedRow;
    void build();

    QPointer<QuizAttemptViewModel> model_;
    QVBoxLayout* column_;
    ThemedText* title_;
    ThemedText* count_;
    ThemedText* importSummary_;
    ThemedText* importFigures_;
    ThemedText* failedPages_;
    SorvelButton* importRetry_;
    ThemedText* importError_;
    SorvelButton* importCheck_;
    QWidget* ungraded_;
    SorvelButton* ungradedToggle_;
    QWidget* ungradedList_;
    ThemedText* ungradedError_;
    SorvelKeyedBox* ungradedRows_;
    QWidget* modesPanel_;
    QList<std::pair<SymbolView*, int>> modeMarks_;
    QList<SorvelButton*> modeCards_;
    SorvelButton* testCard_;
    QWidget* setupPanel_;
    QWidget* practiceRow_;
    QComboBox* practice_;
    QList<qint64> practiceCounts_;
    QCheckBox* shuffleQuestions_;
    QCheckBox* shuffleAnswers_;
    QWidget* timer_;
    QList<SorvelButton*> timerCells_;
    QWidget* previewPanel_;
    QList<std::pair<QWidget*, MarkdownText*>> previewRows_;
    SorvelButton* start_ = nullptr;
    QPointer<QWidget> startBar_;
    // The ungraded review's group is open; the learner's choice.
    bool ungradedOpen_ = false;
};

} // namespace sorvel
