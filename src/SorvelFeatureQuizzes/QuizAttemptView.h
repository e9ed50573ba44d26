#pragma once

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptInputs.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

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
// completion screen. Every learner action is a call on the view model; every change redraws.
// While shown it polls a pending import retry every 2 s and retries a completion waiting for the
// server every 5 s, both on the injected clock; the host reports the application's activity
// (`setApplicationActive`), which pauses and resumes the attempt's timing.
// The keyboard stays in the screen: when the phase, the question or its reveal changes, the focus
// lands on what the learner acts on next (Start, the first option or the answer box, Next or
// Finish, the results' next step); a control made again keeps it; and Tab goes through the answer,
// the footer's main buttons and the rest of the footer, the question bar, then the toolbar.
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
    QWidget* photoAnswerSheet() const { return photoSheet_; }
    // The tutor draft of a question while it is open.
    QWidget* helpDraftSheet() const { return helpSheet_; }

    void setApplicationActive(bool active);
    // The tutor hand-off of the current question; without `onAskAI` its draft opens in a sheet.
    void askAI();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void renderPhase();
    void renderChrome();
    QWidget* errorPanel();
    void dividesWhenScrolled(QScrollArea* scroll);
    void afterLoad();
    void openPhotoAnswer(const QString& questionId);
    void checkSourceFile();
    void restartImportPolling();
    void pollImport(quint64 generation);
    void restartCompletionRetry();
    void retryCompletion(quint64 generation);
    void close();
    // The focus after a redraw: on the landing control when the screen moved on, else back on the
    // control of the same name when a rebuild took it away.
    void keepKeyboard(const QString& focusedName, bool moved);
    QWidget* landingTarget() const;
    void arrangeKeyboard();

    QuizAttemptViewInputs inputs_;
    QuizAttemptViewModel* model_;
    QVBoxLayout* content_;
    ThemedText* title_;
    // Under the toolbar while the phase's content is scrolled: it separates the title from what
    // scrolls under it.
    QWidget* toolbarDivider_;
    SorvelButton* home_;
    SorvelButton* ask_;
    QWidget* footerBar_;
    ThemedText* footerNotice_;
    QuizFooterControls* footer_;
    QWidget* phaseWidget_ = nullptr;
    std::optional<QuizAttemptPhase> renderedPhase_;
    // Where the focus last landed: the phase shown, its question and whether its answer shows.
    struct Landing {
        QuizAttemptPhase phase = QuizAttemptPhase::loading;
        std::optional<QString> questionId{};
        bool revealed = false;
        bool operator==(const Landing&) const = default;
    };
    std::optional<Landing> landed_;
    std::optional<Landing> keyboardLanded_;
    QString learnersPlace_;
    bool landingPending_ = false;
    int landingTries_ = 0;
    QuizQuestionScreen* question_ = nullptr;
    QuizAttemptSetupView* setup_ = nullptr;
    QuizAttemptCompletionView* completion_ = nullptr;
    QPointer<QWidget> photoSheet_;
    QPointer<QWidget> helpSheet_;
    bool started_ = false;
    bool didPresentInitialPhotoAnswer_ = false;
    bool sourceFileRemoved_ = false;
    std::optional<QString> checkedFileHash_;
    QString importKey_;
    quint64 importGeneration_ = 0;
    // Set while the screen hides: a change then is drawn when it shows again.
    bool renderHeld_ = false;
    bool renderPending_ = false;
    TaskHandle importSleep_;
    std::optional<bool> retryKey_;
    quint64 retryGeneration_ = 0;
    TaskHandle retrySleep_;
};

} // namespace sorvel
