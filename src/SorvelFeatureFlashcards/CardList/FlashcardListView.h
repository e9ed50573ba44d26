#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"
#include "SorvelDomain/Foundation/RequiredClock.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndo.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRecord.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawer.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListRules.h"

#include <QPointer>
#include <QSet>
#include <QTimeZone>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace sorvel {

class SorvelKeyedBox;
class SorvelKeyedSlot;

class PendingGenerationsStore;

class FlashcardBrowseBar;
class FlashcardBrowseUndoToast;
class FlashcardFileDrawerToolbar;
class FlashcardListViewModel;
class FlashcardRowList;
class SorvelToastSlot;
class MoveTracker;
class SorvelButton;
class ThemedText;
struct FlashcardListItem;

// The card list of a subject ("All Cards"), or of one shelf tile inside the file drawer: search,
// filters, selection, bury / suspend / restore with a 6-second undo, delete, review, create and edit
// cards, share the deck, export an Anki package. Rows are made only near the viewport. Every change
// of the model or of the screen's own state redraws once, after the event that caused it.
class FlashcardListView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        FlashcardsFeatureDependencies dependencies{};
        QString setId{};
        std::optional<FlashcardFileDrawer> drawer{};
        qint64 browseNewCardAllowance = 0;
        QList<FlashcardShelfTile> browseTiles{};
        // The drawer's when absent and a drawer is given.
        std::function<void(const FlashcardShelfTile&)> onStartReview{};
        // Whether the list offers "Create Card".
        bool offersCreateCard = false;
        // Leaves the drawer (its Close button).
        std::function<void()> onClose{};
        // Leads back to the place the list was opened from: a link of that title stands before the
        // list's title, in its row (none without it).
        QString backTitle{};
        std::function<void()> onBack{};
        std::shared_ptr<MoveTracker> moveTracker{};
        RequiredClock clock;
        std::shared_ptr<RandomSource> random{};
        // The study day's zone; the device's when absent.
        std::optional<QTimeZone> timeZone{};
        // The session's running generations, whose rows the subject's list shows; none shows none.
        PendingGenerationsStore* pendingStore = nullptr;
    };

    explicit FlashcardListView(Inputs inputs, QWidget* parent = nullptr);
    ~FlashcardListView() override;

    const Inputs& inputs() const { return inputs_; }
    FlashcardListViewModel* viewModel() const { return model_; }
    FlashcardRowList* rows() const { return rows_; }
    // The back link, with `onBack`.
    SorvelButton* backLink() const { return back_; }
    // What starting a review of `tile` calls: the list's own action, else the drawer's.
    void startReview(const FlashcardShelfTile& tile) const;

    // The screen's own state, for its tests.
    const std::optional<QSet<QString>>& selectedIds() const { return selectedIds_; }
    const std::optional<FlashcardBrowseUndo>& undo() const { return undo_; }
    const std::optional<qint64>& jumpedPage() const { return jumpedPage_; }
    const QList<QString>& pendingDeleteIds() const { return pendingDeleteIds_; }
    QList<FlashcardListItem> targetItems() const;
    QList<QString> selectedCardIds() const;
    qint64 reviewableCount() const;
    QuickStats drawerStats(const FlashcardShelfTile& tile) const;
    std::optional<FlashcardShelfTile> currentTile() const;

    void toggleSelectionMode();
    void applyChange(const FlashcardStateChange& change, const QList<QString>& ids);
    void startReview();
    void selectDrawerTile(const FlashcardShelfTile& tile);
    void jumpToPage(qint64 page);
    void exportVisibleCards();
    void shareDeck();
    void fillOptions(QMenu* menu);
    // Redraws now rather than after the current event.
    void updateNow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleUpdate();
    void rebuild();
    QWidget* makeTopBar();
    void updateTopBar(const std::optional<FlashcardShelfTile>& tile, const QList<FlashcardListItem>& scoped,
                      const QList<FlashcardListItem>& visible);
    QWidget* makeHeader();
    void updateHeader(const QList<FlashcardListItem>& visible, const QList<FlashcardListItem>& scoped);
    void toggleVisibleSelection(bool deselect);
    void openCard(const FlashcardListItem& item, bool editing);
    void openCreateCard();
    void openFilter();
    void pickSuspendDate(const QList<QString>& ids);
    void askDelete(const QList<QString>& ids);
    void showDeleteFailure();
    void undoStateChange();
    void restoreScrollAnchor();

    Inputs inputs_;
    FlashcardListViewModel* model_ = nullptr;
    std::optional<QSet<QString>> selectedIds_;
    std::optional<FlashcardBrowseUndo> undo_;
    std::optional<qint64> jumpedPage_;
    QList<QString> pendingDeleteIds_;
    bool showsAnswers_ = false;
    bool showsTags_ = true;
    bool updateScheduled_ = false;
    bool showingDeleteFailure_ = false;
    bool readOnce_ = false;
    bool allVisibleSelected_ = false;
    QWidget* topBar_ = nullptr;
    SorvelButton* back_ = nullptr;
    FlashcardFileDrawerToolbar* drawerToolbar_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* selectedCount_ = nullptr;
    SorvelButton* selectAll_ = nullptr;
    SorvelButton* select_ = nullptr;
    // The header over the rows and its parts, with what each shows.
    QWidget* header_ = nullptr;
    SorvelKeyedSlot* drawerSummary_ = nullptr;
    std::optional<std::pair<QuickStats, QList<qint64>>> shownSummary_;
    QWidget* loading_ = nullptr;
    SorvelKeyedSlot* errorBox_ = nullptr;
    std::optional<QString> shownError_;
    SorvelKeyedSlot* empty_ = nullptr;
    std::optional<FlashcardListRules::EmptyState> shownEmpty_;
    QVBoxLayout* notes_ = nullptr;
    QWidget* filtered_ = nullptr;
    ThemedText* filteredCount_ = nullptr;
    SorvelKeyedBox* chips_ = nullptr;
    QList<std::pair<QString, QString>> shownChips_;
    // The running generations' rows, one per record.
    SorvelKeyedBox* pendingRows_ = nullptr;
    QList<PendingGenerationRecord> shownPending_;
    QLineEdit* search_ = nullptr;
    FlashcardRowList* rows_ = nullptr;
    SorvelToastSlot* toasts_ = nullptr;
    FlashcardBrowseUndoToast* toast_ = nullptr;
    QVBoxLayout* bottom_ = nullptr;
    QWidget* generateFooter_ = nullptr;
    FlashcardBrowseBar* browseBar_ = nullptr;
};

} // namespace sorvel
