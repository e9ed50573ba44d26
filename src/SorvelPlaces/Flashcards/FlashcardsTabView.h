#pragma once

#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerViewModel.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabHost.h"
#include "SorvelPlaces/Flashcards/FlashcardAddCardsSheet.h"
#include "SorvelPlaces/Flashcards/FlashcardsNavigation.h"
#include "SorvelPlaces/Flashcards/FlashcardsTabViewModel.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace sorvel::KeyboardConventions {
class KeyboardBefore;
}

namespace sorvel {

class SorvelKeyedBox;

class FlashcardShelfView;
class FlashcardTodayBand;
class PendingGenerationsStore;
class PreferencesStore;
class SorvelSheetHost;
class UrlFetching;
struct SubjectPlanTask;
class ThemedText;
class SorvelToastSlot;

// What the tab is made from. The tab takes over the view model.
struct FlashcardsTabInputs {
    FlashcardsTabViewModel* viewModel = nullptr;
    PendingGenerationsStore* pendingStore = nullptr;
    std::optional<PlanFeatureDependencies> planDependencies{};
    // Image occlusion is offered only with its repository here.
    std::optional<DocumentsFeatureDependencies> documentsDependencies{};
    SubjectFlashcardsTabContext context{};
    // Holds the shelf tutorial's acknowledgement; without one the tutorial is never shown.
    std::shared_ptr<PreferencesStore> preferences{};
    FlashcardReviewerEnvironment reviewerEnvironment;
    // The occlusion flow's fetches of figure images; none fetches nothing.
    std::shared_ptr<UrlFetching> urlFetcher{};
};

// A subject's flashcards home: the today band (or a Review link and "Add cards" before a shelf is
// loaded), the generations still running, the shelf, and the error of the last load. Where the tab
// is, is one navigation value (`FlashcardsNavigation`): setting a part of it pushes a screen over
// the root on the tab's own stack or presents a sheet, and closing it clears that part. A sheet that leads on records its exit
// and the exit is followed by the sheet's dismissal handler, after the sheet has gone. Tab switches
// go through the workspace's `onSelectTab`; without it they are skipped.
class FlashcardsTabView : public QWidget, public SubjectTabHost {
    Q_OBJECT
public:
    explicit FlashcardsTabView(FlashcardsTabInputs inputs, QWidget* parent = nullptr);
    ~FlashcardsTabView() override;

    FlashcardsTabViewModel* viewModel() const { return model_; }
    // The screen on top of the tab's stack: the root or a pushed screen.
    QWidget* currentScreen() const;
    bool showsShelfTutorial() const;
    bool isShelfOnScreen() const { return shelfOnScreen_; }
    QSize sizeHint() const override;

    // A new payload is applied at once; a grown refresh token reloads the shelf.
    void apply(const SubjectFlashcardsTabContext& context) override;
    void returnToFirstScreen() override;

    // The workspace tab (and its payload) that opens a plan task offered as the next one.
    static std::pair<SubjectTab, std::optional<SubjectTabPayload>> nextTaskSelection(const SubjectPlanTask& task);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Pushed = FlashcardsNavigation::Screen;
    using Sheet = FlashcardsNavigation::Sheet;

    // How the learner left the file drawer and the occlusion flow.
    struct DrawerExit {
        enum class Kind { review, openPdf, generate } kind;
        FlashcardShelfTile tile{};
        QString fileHash{};
        qint64 page = 0;
    };
    struct OcclusionExit {
        enum class Kind { quiz, review, upload } kind;
        std::optional<QString> quizId{};
        // A review of the cards the run made, titled with the file they came from.
        QSet<QString> cards{};
        QString fileName{};
    };

    struct RenderedRoot {
        std::optional<FlashcardShelf> shelf;
        bool loadingWithoutShelf = false;
        std::optional<QString> error;
        QList<PendingGenerationRecord> pending;
        bool operator==(const RenderedRoot&) const = default;
    };

    // The shelf's parts, made once; `renderRoot` sets the model's values on them.
    void buildRoot();
    void renderRoot();
    QWidget* pendingGenerationRow(const PendingGenerationRecord& record) const;
    void modelChanged();

    // Brings the pushed screens and sheets in line with the fields.
    void sync();
    bool wants(Pushed screen) const;
    bool wants(Sheet sheet) const;
    QWidget* makeScreen(Pushed screen);
    QWidget* makeSheet(Sheet sheet);
    void clearField(Pushed screen);
    void sheetGone(Sheet sheet);
    void updateRootPresence();
    // The keyboard was in `gone` (a pushed screen that went, or the root's old content): it goes
    // to `gone`'s opener on the root when that still shows, else to the screen's main control.
    void landAfterPop(QWidget* gone, const KeyboardConventions::KeyboardBefore& keyboard, bool picked);
    void rootAppeared();

    void applyPayload(const std::optional<SubjectTabPayload>& payload);
    void openNextTask(const SubjectPlanTask& task);
    void selectTab(SubjectTab tab, const std::optional<SubjectTabPayload>& payload = std::nullopt);
    void selectTabAfterPop(SubjectTab tab, const std::optional<SubjectTabPayload>& payload);
    void deliverSelectionAfterPop();
    void refreshShelf(std::function<void()> done = {});
    void handleDrawerDismiss();
    void handleAddCardsDismiss();
    void handleOcclusionDismiss();
    // Records the flow's exit while its sheet is up; follows it at once when the sheet has gone.
    void followOcclusionExit(std::optional<OcclusionExit> exit);
    void followRecordedOcclusionExit();
    QWidget* reviewer(Pushed screen);

    FlashcardsTabInputs inputs_;
    FlashcardsTabViewModel* model_;
    QStackedWidget* stack_;
    QWidget* root_;
    QScrollArea* scroll_;
    QWidget* toolbar_;
    QList<std::pair<Pushed, QPointer<QWidget>>> pushed_;
    QList<std::pair<Sheet, QPointer<SorvelSheetHost>>> sheets_;
    bool syncing_ = false;
    bool syncAgain_ = false;
    bool payloadApplied_ = false;
    bool shelfOnScreen_ = false;
    std::optional<RenderedRoot> rendered_;
    FlashcardTodayBand* band_ = nullptr;
    QWidget* header_ = nullptr;
    // The running generations' rows, keyed by job.
    SorvelKeyedBox* pendingRows_ = nullptr;
    QWidget* loading_ = nullptr;
    FlashcardShelfView* shelfView_ = nullptr;
    ThemedText* error_ = nullptr;
    // Said once, in the place built after the learner left a review for another place.
    QWidget* leftReview_ = nullptr;
    SorvelToastSlot* notices_ = nullptr;

    // Where the tab is: what is pushed over the shelf and presented over it.
    FlashcardsNavigation nav_;
    // How the learner left the drawer, the add-cards sheet and the occlusion flow, followed once
    // their sheet has gone; the tab to select once a pushed screen has.
    std::optional<DrawerExit> drawerExit_;
    std::optional<FlashcardAddCardsChoice> addCardsChoice_;
    std::optional<OcclusionExit> occlusionExit_;
    std::optional<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selectionAfterPop_;
};

} // namespace sorvel
