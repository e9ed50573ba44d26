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

class QuizAttemptViewModel;
class SorvelButton;
class SymbolView;

// The attempt setup of a loaded quiz: its title and question count, then (with questions) the mode
// cards, the shuffles, an imported quiz's practice count, the test timer, a preview of the first
// three questions, and Start in a bar of its own that the screen places under the setup's
// scrolling column, so it stays in view whatever the setup shows (the test timer coming with test
// mode). Every control writes the view model's option at once; the sections are built again only
// when what they hold changes, so a toggled control keeps its focus.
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
    struct Key {
        QString title{};
        QList<QString> questionIds{};
        bool imported = false;
        bool testAllowed = true;
        bool locked = false;
        // The imported question bank's status and its questions without a source answer.
        bool hasImportSummary = false;
        QString importSummary{};
        qint64 unavailableFigures = 0;
        bool hasFailedPages = false;
        bool retryPosting = false;
        std::optional<QString> retryRequest{};
        std::optional<QString> retryError{};
        QList<QString> ungradedIds{};
        QList<QString> suggestedIds{};
        bool generating = false;
        std::optional<QString> error{};
        bool ungradedOpen = false;
        bool operator==(const Key&) const = default;
    };
    Key keyNow() const;
    void rebuild(const Key& key);
    void updateInPlace();
    void addImportStatus(const Key& key);
    void addUngradedReview(const Key& key);

    QPointer<QuizAttemptViewModel> model_;
    QVBoxLayout* column_;
    std::optional<Key> built_;
    QList<std::pair<SymbolView*, int>> modeMarks_;
    QList<SorvelButton*> modeCards_;
    QCheckBox* shuffleQuestions_ = nullptr;
    QCheckBox* shuffleAnswers_ = nullptr;
    QComboBox* practice_ = nullptr;
    QWidget* timer_ = nullptr;
    QList<SorvelButton*> timerCells_;
    SorvelButton* start_ = nullptr;
    QPointer<QWidget> startBar_;
    // The ungraded review's group is open; the learner's choice, kept across redraws.
    bool ungradedOpen_ = false;
};

} // namespace sorvel
