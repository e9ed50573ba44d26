#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptInputs.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace sorvel {

class PendingGenerationsStore;
class QuizAttemptViewModel;
class QuizAttemptCompletionView;
class QuizAttemptSetupView;
class QuizFooterControls;
class QuizQuestionScreen;
class SorvelButton;
class ThemedText;

struct QuizAttemptViewInputs {
    QuizAttemptInputs model{};
    // A long-answer question to open for a photo answer once the quiz has loaded.
    std::optional<QString> photoAnswerQuestionId{};
    // Each may be empty.
    std::function<void(const QuizQuestionHelpRequest&)> onAskAI{};
    std::function<void(const QuizPdfSourceRequest&)> onOpenPdfSource{};
    // Answers, later and on the GUI thread, whether the file of that content hash still exists.
    std::function<void(const QString& fileHash, std::function<void(bool)> answer)> sourceFileExists{};
    std::function<void(const QString& reference, std::optional<qint64> progressResetGeneration)> onContinueStudying{};
    std::function<void()> onBackHome{};
    // Closes the screen in whatever shows it.
    std::function<void()> dismiss{};
    QuizImageSource imageSource{};
    // Where photo answers are written before they are sent; empty: the user's cache folder.
    QString photoAnswerFolder{};
    // Where a started retest quiz is tracked; the shared store when null.
    PendingGenerationsStore* pendingStore = nullptr;
    // The host's way back, put at the start of the toolbar row (the screen takes it over), so the
    // host needs no row of its own above the screen; none when null.
    QWidget* toolbarLeading = nullptr;
};

// The screen on which a learner takes one quiz. It owns the attempt's view model and shows its
// phase: "Loading quiz...", the error panel ("Try again" when loading again may help, "Back to
// quizzes"), the attempt setup, the question screen with the footer controls, or the finished
// completion screen, each a page built once and updated in place. Every learner action is a call
// on the view model; every change sets the new values on the widgets that show them.
// While shown it polls a pending import retry every 2 s and retries a completion waiting for the
// server every 5 s, both on the injected clock; the host reports the application's activity
// (`setApplicationActive`), which pauses and resumes the attempt's timing.
// The keyboard lands once as the screen opens (on Start, the question's answer or the results' next
// step, whichever the load ends on), unless it moved meanwhile. When the learner moves the attempt
// on (Start, Sure, Next, Done) it goes to what they act on next (the first option or the answer box,
// Next or Finish, the results' next step); news never moves it. Tab goes through the answer, the
// footer's main buttons and the rest of the footer, the question bar, then the toolbar.
class QuizAttemptView : public QWidget {
    Q_OBJECT
public:
    explicit QuizAttemptView(QuizAttemptViewInputs inputs, QWidget* parent = nullptr);
    ~QuizAttemptView() override;

    QuizAttemptViewModel* viewModel() const { return model_; }
    QuizQuestionScreen* questionScreen() const { return question_; }
    QuizAttemptSetupView* setupView() const { return setup_; }
    QuizAttemptCompletionView* completionView() const { return completion_; }
    QuizFooterControls* footer() const { return footer_; }
    bool sourceFileRemoved() const { return sourceFileRemoved_; }
    // The photo-answer sheet while it is open.
    QWidget* photoAnswerSheet() const { return photoSheet_ ? photoSheet_->sheet() : nullptr; }
    // The tutor draft of a question while it is open.
    QWidget* helpDraftSheet() const { return helpSheet_ ? helpSheet_->sheet() : nullptr; }

    void setApplicationActive(bool active);
    // The tutor hand-off of the current question; without `onAskAI` its draft opens in a sheet.
    void askAI();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    QWidget* renderPhase();
    void renderChrome();
    QWidget* buildErrorPage();
    QWidget* buildAutoStartPage();
    void buildSetupPage();
    void buildCompletionPage();
    void updateErrorPage();
    void updateAutoStartPage();
    void dividesWhenScrolled(QScrollArea* scroll);
    void afterLoad();
    void openPhotoAnswer(const QString& questionId);
    void checkSourceFile();
    void restartImportPolling();
    void pollImport(quint64 generation);
    void restartCompletionRetry();
    void retryCompletion(quint64 generation);
    void close();
    // What the learner acts on next in the phase shown; none while it is not shown yet.
    QWidget* landingTarget() const;
    void arrangeKeyboard();

    QuizAttemptViewInputs inputs_;
    QuizAttemptViewModel* model_;
    QStackedWidget* pages_;
    QWidget* loadingPage_;
    QWidget* errorPage_;
    ThemedText* errorMessage_;
    SorvelButton* errorRetry_;
    SorvelButton* errorBack_;
    QWidget* autoStartPage_;
    ThemedText* autoStartSeconds_;
    ThemedText* autoStartTitle_;
    ThemedText* autoStartCount_;
    QProgressBar* autoStartProgress_;
    SorvelButton* autoStartCancel_;
    QWidget* questionPage_;
    QWidget* setupPage_ = nullptr;
    QWidget* completionPage_ = nullptr;
    QScrollArea* completedScroll_ = nullptr;
    ThemedText* title_;
    // Under the toolbar while the phase's content is scrolled: it separates the title from what
    // scrolls under it.
    QWidget* toolbarDivider_;
    SorvelButton* home_;
    SorvelButton* ask_;
    QWidget* footerBar_;
    ThemedText* footerNotice_;
    QuizFooterControls* footer_;
    // Where the attempt stands: the phase shown, its question and whether its answer shows. A step
    // the learner takes changes it and hands the keyboard to what comes next.
    struct Step {
        QuizAttemptPhase phase = QuizAttemptPhase::loading;
        std::optional<QString> questionId{};
        bool revealed = false;
        bool operator==(const Step&) const = default;
    };
    std::optional<Step> step_;
    // The answer of the results that opened the answer review.
    QPointer<QWidget> reviewOpener_;
    // The phase whose page shows (a read again keeps the page it started on).
    QuizAttemptPhase shownPhase_ = QuizAttemptPhase::loading;
    bool landed_ = false;
    QuizQuestionScreen* question_ = nullptr;
    QuizAttemptSetupView* setup_ = nullptr;
    QuizAttemptCompletionView* completion_ = nullptr;
    bool started_ = false;
    bool didPresentInitialPhotoAnswer_ = false;
    bool sourceFileRemoved_ = false;
    std::optional<QString> checkedFileHash_;
    QString importKey_;
    quint64 importGeneration_ = 0;
    // Set while the screen hides: a change then is drawn when it shows again.
    bool renderHeld_ = false;
    bool rendering_ = false;
    bool renderAgain_ = false;
    bool renderPending_ = false;
    TaskHandle importSleep_;
    std::optional<bool> retryKey_;
    quint64 retryGeneration_ = 0;
    TaskHandle retrySleep_;
    // Last: the sheets go before what they read.
    SorvelHeldSheet photoSheet_;
    SorvelHeldSheet helpSheet_;
};

} // namespace sorvel
