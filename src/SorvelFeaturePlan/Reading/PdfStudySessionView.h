#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"
#include "SorvelFeaturePlan/Reading/DailyGoalCelebration.h"
#include "SorvelFeaturePlan/Reading/MapReadSession.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class ActiveStudyBubble;
class MapReadBar;
class NarrationPanel;
class NarrationProgressRail;
class PdfExcerptActionBar;
class PdfStudySessionViewModel;
class ReaderAnswerSession;
class ReaderFinishBar;
class ReaderFinishHint;
class ReadingCompleteCard;
class ReadingCompletionSheet;
class ReadingContentPane;
class ReadingErrorBanner;
class ReadingTransition;
class SorvelButton;
class SorvelSegmentedControl;
class ThemedText;
struct ReadingSessionServices;

// The reading screen of a plan task or of a Book map section: the reader with its progress rail,
// timer bubble, narration panel, finish bar (or the map's bar), completion card, excerpt actions of a
// text selection, error banner and daily-goal celebration; "How long did this take?" when the measured time needs a word from the
// learner; the completion shown at once on the opener's plan and taken back when it fails.
class PdfStudySessionView : public QWidget {
    Q_OBJECT
public:
    // What the opener hears back.
    struct Opener {
        std::optional<SubjectPlanSnapshot> currentSnapshot{};
        std::optional<SubjectPlanTask> nextTask{};
        // The minutes the plan set for today, when the opener knows them.
        std::optional<qint64> todayPlannedMinutes{};
        std::function<void()> onDismiss{};
        std::function<void(const std::optional<SubjectPlanSnapshot>&)> onCompleted{};
        std::function<void(const SubjectPlanTask&)> onOpenNextTask{};
        // A selected excerpt for the tutor chat, flashcard or quiz flows.
        std::function<void(const PdfExcerptHandoff&)> onExcerptHandoff{};
    };

    // A plan task.
    PdfStudySessionView(const QString& setId, const SubjectPlanTask& task, const PlanFeatureDependencies& planDependencies,
                        const DocumentsFeatureDependencies& documentsDependencies, Opener opener,
                        ReadingSessionServices services, QWidget* parent = nullptr);
    // A model made by the opener (a Book map read, or a plan task with its own services).
    PdfStudySessionView(std::unique_ptr<PdfStudySessionViewModel> model, Opener opener, QWidget* parent = nullptr);
    ~PdfStudySessionView() override;

    // The model of a Book map section read; `onSaved` hears the planner's answer.
    static std::unique_ptr<PdfStudySessionViewModel>
    makeSectionReadModel(const QString& setId, const MapSectionRead& section, const PlanFeatureDependencies& planDependencies,
                         const DocumentsFeatureDependencies& documentsDependencies, ReadingSessionServices services,
                         std::function<void(const PlanActivityResult&)> onSaved);

    PdfStudySessionViewModel& model() const { return *model_; }
    const std::shared_ptr<ReaderAnswerSession>& answerSession() const { return answerSession_; }

    // "Mark done" of the finish bar: asks "How long did this take?" when the model wants the
    // learner's word, else completes with the measured time.
    void beginMarkDone();
    // Completes the reading: the opener's plan updated at once, the model's save, then the plan,
    // next task and celebration settled on the answer (or taken back on a failure).
    void runCompletion(ReadingCompletionChoice choice, bool confirmed);

    // What shows now.
    QString title() const;
    ReadingContentPane* contentPane() const { return content_; }
    ActiveStudyBubble* bubble() const { return bubble_; }
    NarrationProgressRail* rail() const { return rail_; }
    NarrationPanel* narrationPanel() const { return narrationPanel_; }
    ReaderFinishBar* finishBar() const { return finishBar_; }
    MapReadBar* mapBar() const { return mapBar_; }
    ReadingCompleteCard* completeCard() const { return completeCard_; }
    PdfExcerptActionBar* excerptBar() const { return excerptBar_; }
    ReadingErrorBanner* errorBanner() const { return errorBanner_; }
    DailyGoalCelebrationView* celebrationView() const { return celebrationView_; }
    SorvelSegmentedControl* contentModeControl() const { return modeControl_; }
    SorvelButton* backButton() const { return back_; }
    // The tutor's answers over the reader; none without the bundle's answer card.
    QWidget* answerCard() const { return answerCard_; }
    // "Ask" about the task's PDF; none without the bundle's ask chat or a file.
    SorvelButton* askButton() const { return ask_; }
    // The ask sheet's host while it shows.
    QWidget* askSheet() const { return askSheet_ ? askSheet_->sheet() : nullptr; }
    void openAskSheet();
    QWidget* completionDialog() const { return dialog_ ? dialog_->sheet() : nullptr; }
    ReadingCompletionSheet* completionSheet() const { return sheet_; }
    const std::optional<SubjectPlanTask>& completedNextTask() const { return completedNextTask_; }
    const std::optional<DailyGoalCelebration>& dailyGoalCelebration() const { return dailyGoalCelebration_; }
    // The bottom padding of the narration panel.
    int narrationPanelBottomPadding() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh();
    void keepTheBubbleClearOfTheAnswers();
    void layoutOverlays();
    void closeSheet();
    void setCelebration(std::optional<DailyGoalCelebration> celebration);
    // The keyboard to the finished card's next step, now or as it shows.
    void landOnTheCompleteCard();
    std::optional<SubjectPlanTask> shownNextTask() const;
    // The learner's way out of the reading (Back, Escape, the next task, an excerpt sent elsewhere):
    // `way` runs once what the screen holds unsaved was let go of, asked about first.
    void leave(std::function<void()> way);
    // Ends the reading for the opener.
    void dismiss();
    void applicationStateChanged(Qt::ApplicationState state);
    void handOffExcerpt(PdfExcerptIntent intent);
    void reportNarrationPanelTop();

    std::unique_ptr<PdfStudySessionViewModel> model_;
    Opener opener_;
    std::shared_ptr<ReaderAnswerSession> answerSession_;
    bool topBarVisible_ = true;
    bool appeared_ = false;
    bool answersWereShowing_ = false;
    std::optional<SubjectPlanTask> completedNextTask_;
    std::optional<DailyGoalCelebration> dailyGoalCelebration_;

    SorvelButton* back_ = nullptr;
    SorvelButton* ask_ = nullptr;
    QWidget* answerCard_ = nullptr;
    // The conversation of the ask sheet, kept while the screen lasts.
    std::optional<QString> askConversationId_;
    ThemedText* title_ = nullptr;
    SorvelSegmentedControl* modeControl_ = nullptr;
    QWidget* contentRoot_ = nullptr;
    ReadingContentPane* content_ = nullptr;
    NarrationProgressRail* rail_ = nullptr;
    ActiveStudyBubble* bubble_ = nullptr;
    NarrationPanel* narrationPanel_ = nullptr;
    ReaderFinishBar* finishBar_ = nullptr;
    ReaderFinishHint* finishHint_ = nullptr;
    MapReadBar* mapBar_ = nullptr;
    ReadingCompleteCard* completeCard_ = nullptr;
    PdfExcerptActionBar* excerptBar_ = nullptr;
    ReadingErrorBanner* errorBanner_ = nullptr;
    DailyGoalCelebrationView* celebrationView_ = nullptr;
    QList<ReadingTransition*> transitions_;
    ReadingCompletionSheet* sheet_ = nullptr;
    // Last: the sheets go before what they read.
    SorvelHeldSheet askSheet_;
    SorvelHeldSheet dialog_;
};

} // namespace sorvel
