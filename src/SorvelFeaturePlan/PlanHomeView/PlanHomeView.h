#pragma once

#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeContent.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeek.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeScreenPort.h"
#include "SorvelFeaturePlan/PlanHomePlatform.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"
#include "SorvelDesignSystem/Plan/PlanSheetView.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace sorvel {

class AddAllToPlanModel;
class DoneTodaySection;
class PlanBookMapMode;
class PlanHomeActions;
class PlanHomeBottom;
class PlanHomeColumn;
class PlanHomePeeks;
class PlanHomeReactions;
class PlanHomeReadingSessions;
class PlanHomeRefresh;
class PlanHomeScreens;
class PlanHomeSheets;
class PlanHomeViewModel;
class FocusesViewModel;
class PlanLaterTodaySection;
class PlanSheetView;
class PlanNextTaskBar;
class SectionHoldsViewModel;
class SectionMapViewModel;
class BuildingPlanStateView;

// What the plan home screen takes from the platform; tests pass the manual clock's. The view reads
// the study day and the tap times on the model's clock.
struct PlanHomeViewPlatform {
    PlanHomePlatform model;
    // The reading screens' narration cache and players; the model's clock and random source replace
    // theirs.
    ReadingSessionServices reading;
};

// The plan screen of one subject: it owns the plan home's model and the four models beside it
// (Book map, study focuses, section holds, add-all), each made once when the screen is first placed
// or first asked for, and shows exactly one screen chosen from their published state: building,
// loading, no usable plan, exam passed, the Book map, the day's plan, a read error, the material
// prompt or the exam-date screen. The day's plan is a column of cards with the next-task bar under
// it and the bottom toast over it.
//
// Every choice is made by the pure functions of PlanHomeContent; this widget only maps them. The
// screen-local state (open peek and its follow-up, plan settings shown, Book map chosen, coverage
// preview) lives here and is read and written through PlanHomeScreenPort and the accessors below,
// so the actions, reactions and sheets installed around the screen share it.
class PlanHomeView : public QWidget, public PlanHomeScreenPort {
    Q_OBJECT
public:
    using OpenTab = PlanHomeOpenTab;
    using OpenQuizResults = std::function<void(const QuizCompletionReference&)>;
    // The host's view of material being prepared; asked again whenever the column is rebuilt.
    using Preparation = std::function<QWidget*()>;
    // The host's upload view, given what to run when an upload has finished.
    using MaterialUpload = std::function<QWidget*(std::function<void()> onFinished)>;

    // The coverage card for a preview; it calls `onDone` when the learner dismisses or saves it.
    using CoverageCardFactory = std::function<QWidget*(const CoveragePreviewLoaded&, std::function<void()> onDone)>;
    // The Book map content in the given zone.
    using SectionMapContentFactory = std::function<QWidget*(const QTimeZone&)>;

    using Platform = PlanHomeViewPlatform;

    // What the screen is made from; every member but the dependencies, the set id and the platform
    // may stay empty.
    struct Inputs {
        PlanFeatureDependencies dependencies{};
        QString setId{};
        OpenQuizResults onOpenQuizResults{};
        bool focusOnly = false;
        std::optional<SubjectTabPayload> payload{};
        std::function<void()> onConsumePayload{};
        OpenTab onOpenTab{};
        std::function<void()> onPlanUpdated{};
        std::optional<SubjectSettingsActions> subjectActions{};
        std::optional<DocumentsFeatureDependencies> documentsDependencies{};
        Preparation preparation{};
        MaterialUpload materialUpload{};
        PlanHomePresentation presentation = PlanHomePresentation::tab;
        // In the sheet presentation, the plan sheet it is a page of: its book map is pushed there.
        PlanSheetView* sheet = nullptr;
        Platform platform;
    };

    explicit PlanHomeView(Inputs inputs, QWidget* parent = nullptr);
    ~PlanHomeView() override;

    // ---- owned models (made on first use) ----
    PlanHomeViewModel* viewModel();
    SectionMapViewModel* sectionMap();
    FocusesViewModel* focuses();
    SectionHoldsViewModel* holds();
    AddAllToPlanModel* addAll();
    bool modelsMade() const { return viewModel_ != nullptr; }

    // ---- the helpers around the screen (made with the models) ----
    PlanHomeActions* actions() const { return actions_.get(); }
    PlanHomeReactions* reactions() const { return reactions_; }
    PlanHomeRefresh* refresher() const { return refresh_; }
    PlanHomePeeks* peeks() const { return peeks_; }
    PlanHomeSheets* sheets() const { return sheets_; }
    PlanHomeReadingSessions* readingSessions() const { return reading_; }
    // The Book map mode on screen, if any.
    PlanBookMapMode* bookMapMode() const;

    // ---- inputs ----
    bool focusOnly() const override { return focusOnly_; }
    void setFocusOnly(bool focusOnly);
    const std::optional<SubjectTabPayload>& payload() const { return payload_; }
    void setPayload(std::optional<SubjectTabPayload> payload);
    const std::function<void()>& onConsumePayload() const { return onConsumePayload_; }
    const std::function<void()>& onPlanUpdated() const { return onPlanUpdated_; }
    const std::optional<SubjectSettingsActions>& subjectActions() const { return subjectActions_; }
    // The subject's name as the workspace learns it (after this screen was made, or by a rename):
    // the settings sheet names the subject so, whichever way it was opened.
    void setSubjectTitle(const QString& title);
    const std::optional<DocumentsFeatureDependencies>& documentsDependencies() const { return documentsDependencies_; }
    const OpenQuizResults& onOpenQuizResults() const { return onOpenQuizResults_; }
    PlanHomePresentation presentation() const { return presentation_; }

    // ---- view state ----
    bool showingPlanSettings() const override { return showingPlanSettings_; }
    void setShowingPlanSettings(bool showing) override;
    std::optional<PlanHomePeek> peek() const override { return peek_; }
    void setPeek(std::optional<PlanHomePeek> peek) override;
    void openPeek(const PlanHomePeek& peek) { setPeek(peek); }
    std::optional<PlanHomePeekFollowUp> peekFollowUp() const override { return peekFollowUp_; }
    void setPeekFollowUp(std::optional<PlanHomePeekFollowUp> followUp) override;
    bool barObjectivesOpen() const { return barObjectivesOpen_; }
    void setBarObjectivesOpen(bool open) override;
    void closeBarObjectives();
    qreal viewportHeight() const { return viewportHeight_; }
    void setViewportHeight(qreal height);
    std::optional<CoveragePreviewLoaded> coverage() const override { return coverage_; }
    void setCoverage(std::optional<CoveragePreviewLoaded> coverage) override;
    PlanView planView() const override { return planView_; }
    void setPlanView(PlanView view) override;
    bool glanceFocused() const { return glanceFocused_; }
    void setGlanceFocused(bool focused);

    // ---- what the screen shows ----
    PlanHomeContent::Screen screen() const { return screen_; }
    bool showsSettledPlan();
    // The toast shown now (none while nothing wins).
    PlanHomeContent::Toast toast() const { return shownToast_; }
    // The screen's current content, the next-task bar and the toast (each may be null).
    QWidget* content() const { return content_; }
    PlanNextTaskBar* nextTaskBar() const { return bar_; }
    QWidget* toastWidget() const { return toast_; }
    // The sections of the day's column as last drawn.
    const QList<PlanHomeContent::Section>& columnSections() const { return sections_; }
    // The day's column, which knows the widget of each of its sections.
    const PlanHomeColumn* columnPart() const { return columnPart_.get(); }

    // ---- actions (the controls' and the reactions') ----
    // Loads the plan again through the model; the newest read wins.
    void reloadPlan();
    // Opens another tab of the subject with nothing else set; nothing without the host's action.
    void openTab(const QString& tab);
    // Opens the quizzes tab on a quiz made from the Book map.
    void openQuizFromMap(const QString& quizId);
    // The Refresh action: the plan, its objectives and the focuses, or the map and holds in Book map mode.
    void refreshEverything(std::function<void()> done = {});

    // ---- pieces the sheets around the screen reuse ----
    // The list of today's finished work; in a sheet its quiz results open as the peek's follow-up.
    QWidget* doneTodaySection(const SubjectPlanSnapshot& snapshot, bool inSheet);
    // The days the focus bar and the done-by card judge against, now.
    FocusCalendar focusCalendar(const SubjectPlanSnapshot& snapshot);

    // ---- slots for the parts installed around the screen ----
    void setCoverageCardFactory(CoverageCardFactory factory);
    void setSectionMapContentFactory(SectionMapContentFactory factory);

signals:
    void showingPlanSettingsChanged();
    void peekChanged();
    void peekFollowUpChanged();
    void planViewChanged();
    void coverageChanged();
    void payloadChanged();
    void barObjectivesOpenChanged();
    void glanceFocusedChanged();
    // After every redraw.
    void rendered();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pieces that draw the screen read and change its state.
    friend class PlanHomeBottom;
    friend class PlanHomeColumn;
    friend class PlanHomeScreens;

    void makeModels();
    void connectModels();
    void followChanges();
    void makeHelpers();
    // Redraws on the next turn of the event loop, once however many values changed.
    void scheduleRender();
    void render();
    // The loads that follow the day's plan coming on screen.
    void planContentShown();

    PlanFeatureDependencies dependencies_;
    QString setId_;
    OpenTab onOpenTab_;
    Platform platform_;

    OpenQuizResults onOpenQuizResults_;
    bool focusOnly_;
    std::optional<SubjectTabPayload> payload_;
    std::function<void()> onConsumePayload_;
    std::function<void()> onPlanUpdated_;
    std::optional<SubjectSettingsActions> subjectActions_;
    std::optional<DocumentsFeatureDependencies> documentsDependencies_;
    Preparation preparation_;
    MaterialUpload materialUpload_;
    PlanHomePresentation presentation_;
    QPointer<PlanSheetView> sheet_;

    std::unique_ptr<PlanHomeColumn> columnPart_;
    std::unique_ptr<PlanHomeScreens> screens_;
    std::unique_ptr<PlanHomeBottom> bottom_;

    bool showingPlanSettings_ = false;
    std::optional<PlanHomePeek> peek_;
    std::optional<PlanHomePeekFollowUp> peekFollowUp_;
    bool barObjectivesOpen_ = false;
    qreal viewportHeight_ = 0;
    std::optional<CoveragePreviewLoaded> coverage_;
    PlanView planView_ = PlanView::today;
    bool glanceFocused_ = false;

    PlanHomeViewModel* viewModel_ = nullptr;
    SectionMapViewModel* sectionMap_ = nullptr;
    FocusesViewModel* focuses_ = nullptr;
    SectionHoldsViewModel* holds_ = nullptr;
    AddAllToPlanModel* addAll_ = nullptr;

    std::unique_ptr<PlanHomeActions> actions_;
    PlanHomeReactions* reactions_ = nullptr;
    PlanHomeRefresh* refresh_ = nullptr;
    PlanHomePeeks* peeks_ = nullptr;
    PlanHomeSheets* sheets_ = nullptr;
    PlanHomeReadingSessions* reading_ = nullptr;
    QPointer<PlanBookMapMode> bookMap_;
    QAction* refreshAction_ = nullptr;

    CoverageCardFactory coverageCardFactory_;
    SectionMapContentFactory sectionMapContentFactory_;

    bool renderScheduled_ = false;
    bool shown_ = false;
    bool mapLoadStarted_ = false;
    PlanHomeContent::Screen screen_ = PlanHomeContent::Screen::examDate;
    bool hasRendered_ = false;
    QList<PlanHomeContent::Section> sections_;
    PlanHomeContent::Toast shownToast_;
    std::optional<QString> barTaskId_;

    QVBoxLayout* layout_ = nullptr;
    // The screens, one on show at a time; the plan's and the book map's are made once and kept, so
    // the keyboard and the place in them stay from one visit to the next.
    QStackedWidget* screenPages_ = nullptr;
    QPointer<QWidget> planPage_;
    QPointer<QWidget> mapPage_;
    // Where the keyboard was on each kept screen as it went: it is there again when that one comes back.
    QPointer<QWidget> planLeftOn_;
    QPointer<QWidget> mapLeftOn_;
    QWidget* content_ = nullptr;
    QScrollArea* planScroll_ = nullptr;
    // Watched for its height; compared, never called, since it may be going with its scroll area.
    QPointer<QWidget> planViewport_;
    QWidget* column_ = nullptr;
    BuildingPlanStateView* building_ = nullptr;
    PlanNextTaskBar* bar_ = nullptr;
    QWidget* barHost_ = nullptr;
    // The room the plan keeps free under what scrolls, for its toast (and the launcher) to lie over.
    QWidget* toastRoom_ = nullptr;
    // Its height for a toast of `toastHeight`: the toast and 24 points under it, 8 above.
    static int toastRoomFor(int toastHeight) { return toastHeight + 24 + 8; }
    QWidget* toast_ = nullptr;
    DoneTodaySection* doneToday_ = nullptr;
};

} // namespace sorvel
