/*
 * Shows one set's flashcards as a searchable, filterable list, either as a full screen or as a
 * drawer scoped to one tile, and opens the sheets that edit, filter, share, suspend and delete
 * them. The view model holds the cards, search text and filters; the widget keeps view state such
 * as the selection, the two show switches and the last undoable change. A click changes one of the
 * two, scheduleUpdate queues a single pass, and rebuild reads the whole state again and pushes it
 * into widgets that are mostly made once. Callbacks that can arrive late hold a QPointer to the
 * view and do nothing once it is gone.
 */
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureContracts/Moves/MoveTrackerHost.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRows.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureContracts/Stores/TabScrollAnchorStore.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseBar.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseFilterSheet.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardDeckShareSheet.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendDateSheet.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawerViews.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListRules.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QFocusEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// The scroll place is saved and read back under this name together with the set id, so both sides
// must use the same string or the place is not found.
const QString anchorTab = QStringLiteral("flashcards");

// Rows, page pills and jumps all group through this one function, so a pill leads to the group the
// rows really show. A group's page index is optional, because a card need not have a page.
QList<FlashcardPageGroup<FlashcardListItem>> pageGroups(const QList<FlashcardListItem>& visible)
{
    return FlashcardPageGroup<FlashcardListItem>::grouped(visible, [](const FlashcardListItem& item) { return item.pageIndex(); });
}

// A sheet over the list, inside the window (under its scrim, the keyboard kept in it), holding
// what `make` builds with the sheet's own close action.
QWidget* presentSheet(QWidget* parent, const QString& name, const QString& title,
                      const std::function<QWidget*(std::function<void()> close)>& make)
{
    // The close action is needed before its host exists: `make` runs first and the host comes from
    // `present` at the end. The shared holder bridges that gap, and the QPointer in it turns null
    // with the host, so a second or late close does nothing.
    auto holder = std::make_shared<QPointer<SorvelSheetHost>>();
    // Queued: the sheet may be closed from inside a callback of what it holds.
    QWidget* content = make([holder] {
        if (*holder)
            QMetaObject::invokeMethod(holder->data(), &SorvelSheetHost::dismiss, Qt::QueuedConnection);
    });
    // The wrapper carries the object name and accessible title, so the content can keep names of
    // its own.
    auto* sheet = new QWidget;
    sheet->setObjectName(name);
    sheet->setAccessibleName(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    *holder = SorvelSheetHost::present(parent, sheet);
    return sheet;
}

} // namespace

// The order here matters. The model comes first because the search field, the header and the first
// pass all use it; makeHeader needs `search_` and `notes_`; and rebuild comes last because it
// touches nearly every part made before it.
FlashcardListView::FlashcardListView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    // The random source is only handed on to the card editors, so the fallback has to be in place
    // before one can open.
    if (!inputs_.random)
        inputs_.random = RandomSource::system();
    // The caller's own review action wins; the drawer's fills in when there is none. This must
    // come before the first rebuild, which enables the bar's review button by testing this
    // function.
    if (!inputs_.onStartReview && inputs_.drawer)
        inputs_.onStartReview = inputs_.drawer->onStartReview;
    setObjectName(inputs_.drawer ? QStringLiteral("flashcards.drawer") : QStringLiteral("flashcards.list"));
    // A drawer starts on the scope of its initial tile, while the plain list passes no scope.
    // selectDrawerTile changes the scope later on the same model.
    model_ = new FlashcardListViewModel(inputs_.dependencies, inputs_.setId,
                                        inputs_.drawer ? std::optional(inputs_.drawer->initialTile.scope) : std::nullopt,
                                        {.clock = inputs_.clock, .timeZone = inputs_.timeZone}, this);
    // Signals lead to scheduleUpdate and not to rebuild, so a burst of changes in one turn of the
    // event loop costs one pass.
    connect(model_, &FlashcardListViewModel::changed, this, &FlashcardListView::scheduleUpdate);
    if (inputs_.pendingStore)
        connect(inputs_.pendingStore, &PendingGenerationsStore::recordsChanged, this, &FlashcardListView::scheduleUpdate);
    // A card made, changed or rated elsewhere (the tutor, the reviewer over this list): read again
    // once, now when shown, else when next shown.
    new ChangeFollower(this, inputs_.dependencies.events, ChangeFollower::areasOf(SorvelDomainEvent::Area::cards, inputs_.setId),
                       [this] { model_->refresh(); });
    // The list hosts the move sheet and notice; its Move button follows the tracker's switch.
    installMoveTrackerHost(this, inputs_.moveTracker);
    if (inputs_.moveTracker)
        connect(inputs_.moveTracker.get(), &MoveTracker::changed, this, &FlashcardListView::scheduleUpdate);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeTopBar());
    search_ = new QLineEdit(this);
    KeyboardConventions::clearsOnEscape(search_);
    search_->setObjectName(QStringLiteral("flashcards.list.search"));
    search_->setClearButtonEnabled(true);
    // `textEdited` fires for the user's typing but not for setText, so when rebuild writes the
    // model's text back into the field it does not come round to the model again.
    connect(search_, &QLineEdit::textEdited, model_, &FlashcardListViewModel::setSearchText);
    // A search begun (the field clicked into, a query typed) starts the cards' place over: the first
    // Tab from it comes into the rows at their first, not at the card last opened.
    connect(search_, &QLineEdit::textEdited, this, [this] { rows_->setCurrentKey(std::nullopt); });
    // The click into the field has no signal of its own; eventFilter catches it as a focus event.
    search_->installEventFilter(this);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(24, 8, 24, 0);
    searchRow->addWidget(search_);
    column->addLayout(searchRow);
    // What stands between the search and the rows: the filters' count and chips, the generations
    // still running. Not in the rows' header: controls there would make the list no Tab stop of
    // its own, and Tab would pass over its rows.
    notes_ = new QVBoxLayout;
    notes_->setContentsMargins(24, 0, 24, 0);
    notes_->setSpacing(0);
    column->addLayout(notes_);
    rows_ = new FlashcardRowList(this);
    rows_->setObjectName(QStringLiteral("flashcards.list.rows"));
    // The list opens with the keyboard on its cards, where the arrows walk them; a part of the list
    // that goes with the keyboard (a bar, a chip, a note) hands it to them, or with none to the
    // search, never to whatever Qt finds next in the window.
    KeyboardConventions::markLanding(rows_);
    KeyboardConventions::setSuccessor(this, [this]() -> QWidget* {
        return rows_->keys().isEmpty() ? static_cast<QWidget*>(search_) : rows_;
    });
    // The top row's key is stored as the list scrolls, for restoreScrollAnchor to use on a later
    // visit. A drawer is left out: it has the same set id and tab name and would overwrite the
    // full list's place.
    connect(rows_, &FlashcardRowList::topKeyChanged, this, [this](const std::optional<QString>& key) {
        if (!inputs_.drawer)
            TabScrollAnchorStore::shared().setAnchor(key, inputs_.setId, anchorTab);
    });
    column->addWidget(rows_, 1);
    rows_->setHeader(makeHeader());
    bottom_ = new QVBoxLayout;
    bottom_->setSpacing(0);
    // The toasts' own room over the bar, the undo's and a move's notice alike: they cover no
    // control of the bar and move no row.
    toasts_ = new SorvelToastSlot(this);
    auto* toastRow = new QHBoxLayout;
    toastRow->setContentsMargins(16, 0, 16, 6);
    toastRow->addWidget(toasts_);
    bottom_->addLayout(toastRow);
    toast_ = new FlashcardBrowseUndoToast(inputs_.clock);
    toast_->setObjectName(QStringLiteral("flashcards.list.undoToast"));
    toasts_->add(toast_);
    column->addLayout(bottom_);
    // The first pass runs directly, so titles, labels and hidden parts are right before the view
    // is shown; the cards themselves are read from showEvent.
    rebuild();
}

// The tracker is held by a shared pointer and can outlive the view. Qt would drop the connection
// only in the QObject base, after this class's own members are destroyed, so it is cut here while
// they still exist.
FlashcardListView::~FlashcardListView()
{
    // Its move host goes with its children; the tracker's changes meanwhile are not for this screen.
    if (inputs_.moveTracker)
        disconnect(inputs_.moveTracker.get(), nullptr, this, nullptr);
}

// Hands the tile to the review action, or does nothing when neither the caller nor the drawer gave
// one.
void FlashcardListView::startReview(const FlashcardShelfTile& tile) const
{
    if (inputs_.onStartReview)
        inputs_.onStartReview(tile);
}

// An empty result outside the drawer is what the other methods rely on: a tile in hand means
// `inputs_.drawer` can be dereferenced. It is asked again at each use, because selectDrawerTile
// can change the scope between a widget's making and its click.
std::optional<FlashcardShelfTile> FlashcardListView::currentTile() const
{
    if (!inputs_.drawer)
        return std::nullopt;
    return inputs_.drawer->currentTile(model_->fileScope());
}

QList<FlashcardListItem> FlashcardListView::targetItems() const
{
    return FlashcardListRules::targetItems(model_->visibleItems(), selectedIds_);
}

// Worked out at the moment of the call. The bar's actions call it on click, so they act on the
// selection as it stands then and not as it was at the last rebuild.
QList<QString> FlashcardListView::selectedCardIds() const
{
    return FlashcardListRules::selectedCardIds(model_->visibleItems(), selectedIds_);
}

// Uses the same rule and the same allowance as the bar in rebuild: the tile's in a drawer, the
// browse allowance in the plain list. Change both together, or the two counts drift apart.
qint64 FlashcardListView::reviewableCount() const
{
    const std::optional<FlashcardShelfTile> tile = currentTile();
    return FlashcardListRules::reviewableCount(targetItems(), tile ? tile->newCardAllowance : inputs_.browseNewCardAllowance);
}

// Until the first load has finished, or while a load runs with no cards in scope yet, the tile's
// own counts stand in. A tile that says 12 cards so shows 12 during its load and not 0, which in
// rebuild would bring up the generate footer of an empty PDF for a moment.
QuickStats FlashcardListView::drawerStats(const FlashcardShelfTile& tile) const
{
    if (!model_->lastLoadCompletedAt() || (model_->isLoading() && model_->scopedItems().isEmpty()))
        return tile.stats;
    // Counted against the current time, so the result can change between two passes although the
    // cards did not.
    return model_->quickStats(inputs_.clock->now());
}

// The flag lets the first call queue a pass and turns later ones away until that pass has run:
// three changes in one turn give one rebuild.
void FlashcardListView::scheduleUpdate()
{
    if (updateScheduled_)
        return;
    updateScheduled_ = true;
    // The timer has the view as its context, so it is dropped if the view is destroyed first. The
    // flag is tested again because updateNow may have done the work in the meantime.
    QTimer::singleShot(0, this, [this] {
        if (updateScheduled_)
            rebuild();
    });
}

// For a caller that needs the rows to match the model at once. It runs the waiting pass early; the
// timer still fires, finds the flag cleared and does nothing.
void FlashcardListView::updateNow()
{
    if (updateScheduled_)
        rebuild();
}

void FlashcardListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Read once, when first shown; then only when the change road says the cards changed.
    if (std::exchange(readOnce_, true))
        return;
    // The load may end after the view is gone, so its callback goes through a guarded pointer.
    const QPointer<FlashcardListView> self(this);
    // The scroll place can be restored only when the cards have arrived, hence in the load's
    // callback and not right here.
    model_->load([self] {
        if (self)
            self->restoreScrollAnchor();
    });
}

// Brings the full list back to the card that was at its top. It runs after the first load only, so
// later refreshes do not pull the list away from where the user has scrolled.
void FlashcardListView::restoreScrollAnchor()
{
    if (inputs_.drawer)
        return;
    const std::optional<QString> anchor = TabScrollAnchorStore::shared().anchor(inputs_.setId, anchorTab);
    if (!anchor)
        return;
    const QList<FlashcardListItem> visible = model_->visibleItems();
    // The remembered card may be deleted or hidden since then; the list then stays where it is.
    if (std::none_of(visible.cbegin(), visible.cend(), [&](const FlashcardListItem& item) { return item.id() == *anchor; }))
        return;
    // The model already has the cards, but their rows may still wait for the queued pass. Without
    // running it now there might be no row to scroll to.
    updateNow();
    rows_->scrollToKey(*anchor);
}

void FlashcardListView::keyPressEvent(QKeyEvent* event)
{
    // The platform's refresh key, such as F5, reads the cards again and stops here; other keys go
    // on to the base class.
    if (event->matches(QKeySequence::Refresh)) {
        model_->refresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

// One full pass from state to widgets: top bar, search text, header, rows, then the bottom part.
// The scoped and visible lists are read once at the start, so those parts work from the same cards
// within a pass.
void FlashcardListView::rebuild()
{
    // Cleared before the work and not after it, so a change that arrives during the pass can queue
    // another one and is not lost.
    updateScheduled_ = false;
    const QList<FlashcardListItem> scoped = model_->scopedItems();
    const QList<FlashcardListItem> visible = model_->visibleItems();
    const std::optional<FlashcardShelfTile> tile = currentTile();

    updateTopBar(tile, scoped, visible);
    // A host's title follows the tile the drawer shows.
    setWindowTitle(tile ? tile->name : flashcardsText("All Cards"));
    search_->setPlaceholderText(tile ? FlashcardFileDrawer::searchPrompt(*tile) : flashcardsText("Search"));
    // Written only when it differs, as after Clear search. Setting the same text on each pass
    // would move the cursor to the end while the user is typing in the middle.
    if (search_->text() != model_->searchText())
        search_->setText(model_->searchText());

    // Rows, grouped by page for a PDF tile.
    QList<FlashcardListItem> flat = visible;
    // Maps the first card of each page group to its page. With cards on pages 0, 0 and 2, the
    // first and the third get an entry. The value is itself optional, for a group of cards without
    // a page.
    QHash<QString, std::optional<qint64>> groupStarts;
    if (tile && tile->kind == FlashcardShelfTile::Kind::pdf) {
        // Grouping can change the order, so for a PDF the flat list is put together again group by
        // group; keys and row indexes below follow this order.
        flat.clear();
        for (const auto& group : pageGroups(visible)) {
            if (!group.items.isEmpty())
                groupStarts.insert(group.items.first().id(), group.pageIndex);
            flat.append(group.items);
        }
    }
    updateHeader(visible, scoped);
    // `keys` and `flat` run in parallel: the index the row list passes back is used directly on
    // `flat`.
    QList<QString> keys;
    keys.reserve(flat.size());
    for (const FlashcardListItem& item : std::as_const(flat))
        keys.append(item.id());
    // Captures copies of the list and the map, because the row list receives functions built on
    // this one and they must not refer to locals of a finished pass. Qt's containers share their
    // data, so the copies are cheap.
    const auto inputsAt = [this, flat, groupStarts](qsizetype index) -> FlashcardBrowseRow::Inputs {
        const FlashcardListItem& item = flat[index];
        const QString id = item.id();
        const auto start = groupStarts.constFind(id);
        // `isSelected` has three states: empty outside selection mode, else true or false.
        // `pageHeader` nests two optionals: outer empty means no header over this row, inner empty
        // means a header for cards without a page. With five rows, indexes 0 to 3 get a divider
        // and 4 does not.
        return {.item = item,
                .isSelected = selectedIds_ ? std::optional(selectedIds_->contains(id)) : std::nullopt,
                .showsAnswer = showsAnswers_,
                .showsTags = showsTags_,
                .showsDivider = index != flat.size() - 1,
                .pageHeader = start == groupStarts.cend() ? std::nullopt
                                                          : std::optional<std::optional<qint64>>(start.value()),
                .deleting = model_->deletingIds().contains(id),
                .now = inputs_.clock->now(),
                .zone = model_->timeZone(),
                .onOpen = [this, item](bool editing) { openCard(item, editing); },
                .onToggle = [this, id] {
                    // Selection mode may have ended since the row was last refreshed; without this
                    // test the next line would use an empty optional.
                    if (!selectedIds_)
                        return;
                    // `remove` reports whether the id was there, so one call both tests and takes
                    // it out; only an id that was missing is inserted.
                    if (!selectedIds_->remove(id))
                        selectedIds_->insert(id);
                    scheduleUpdate();
                },
                .onChange = [this, id](const FlashcardStateChange& change) { applyChange(change, {id}); },
                .onPickSuspendDate = [this, id] { pickSuspendDate({id}); },
                .onDelete = [this, id] { askDelete({id}); }};
    };
    // Rows are keyed by card id. One function makes a row, the other refreshes an existing one,
    // and both take their values from `inputsAt`, so a new row and a refreshed one cannot differ
    // in what they are told.
    rows_->setRows(
        keys, [inputsAt](qsizetype index) { return std::make_unique<FlashcardBrowseRow>(inputsAt(index)); },
        [inputsAt](FlashcardBrowseRow& row, qsizetype index) { return row.refresh(inputsAt(index)); });

    // Bottom: the generate footer of an empty PDF, else the bar while there are cards. Each is made
    // once and shows new counts, the selection and its actions on the same buttons.
    const bool footer = tile && tile->kind == FlashcardShelfTile::Kind::pdf && drawerStats(*tile).total == 0;
    // Tests the cards in scope and not the visible ones. With 40 in scope and a filter that
    // matches none, the bar stays, and with it the button that opens the filters.
    const bool bar = !footer && !scoped.isEmpty();
    if (footer && !generateFooter_) {
        // The footer is made once while the drawer can move to another tile, so the click asks for
        // the tile again. The hash is read only when the scope is a file.
        generateFooter_ = new FlashcardFileDrawerGenerateFooter([this] {
            const std::optional<FlashcardShelfTile> current = currentTile();
            if (current && current->scope.kind() == FlashcardFileScope::Kind::file && inputs_.drawer->onGenerate)
                inputs_.drawer->onGenerate(current->scope.hash());
        }, this);
        bottom_->addWidget(generateFooter_);
    }
    if (bar) {
        const QList<FlashcardListItem> targets = FlashcardListRules::targetItems(visible, selectedIds_);
        const qint64 reviewable = FlashcardListRules::reviewableCount(
            targets, tile ? tile->newCardAllowance : inputs_.browseNewCardAllowance);
        // Stays empty without a tracker or while its switch is off, and the bar then receives no
        // move action. A change of the switch leads here again through the tracker's `changed`
        // signal.
        std::function<void()> move;
        if (inputs_.moveTracker && inputs_.moveTracker->enabled()) {
            move = [this] {
                const std::optional<FlashcardShelfTile> current = currentTile();
                inputs_.moveTracker->presentMoveSheet(
                    {SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds(selectedCardIds())), inputs_.setId,
                     current ? current->name : flashcardsText("All Cards")});
            };
        }
        // The counts are a snapshot of this pass, but the callbacks read the selection when
        // clicked. Review needs both a handler and at least one reviewable card.
        FlashcardBrowseBar::Inputs barInputs{
            .selectedCount = selectedIds_ ? std::optional<qint64>(targets.size()) : std::nullopt,
            .reviewCount = reviewable,
            .canReview = bool(inputs_.onStartReview) && reviewable > 0,
            .filterCount = FlashcardListRules::filterCount(*model_),
            .selection = targets,
            .now = inputs_.clock->now(),
            .zone = model_->timeZone(),
            .onFilter = [this] { openFilter(); },
            .onReview = [this] { startReview(); },
            .onChange = [this](const FlashcardStateChange& change) { applyChange(change, selectedCardIds()); },
            .onPickSuspendDate = [this] { pickSuspendDate(selectedCardIds()); },
            .onDelete = [this] { askDelete(selectedCardIds()); },
            .onMoveSelection = move,
            .options = [this](QMenu* menu) { fillOptions(menu); }};
        // Later passes set new values on the same bar, so its buttons and the keyboard focus on
        // them are not thrown away by an update.
        if (browseBar_) {
            browseBar_->setInputs(std::move(barInputs));
        } else {
            browseBar_ = new FlashcardBrowseBar(std::move(barInputs), this);
            bottom_->addWidget(browseBar_);
        }
    }
    // What shows first, so the keyboard on the part that hides is handed on with the other there.
    const auto place = [](QWidget* part, bool shows) {
        if (part && shows)
            part->show();
    };
    const auto retire = [this](QWidget* part, bool shows) {
        // `isVisibleTo` asks whether the part would show if this view did. Plain `isVisible` is
        // false for all parts while the view itself is not on screen, and a pass at that time
        // would then fail to hide the old part.
        if (part && !shows && part->isVisibleTo(this))
            part->hide();
    };
    place(generateFooter_, footer);
    place(browseBar_, bar);
    retire(generateFooter_, footer);
    retire(browseBar_, bar);
    // The failure stays in the model until the alert is closed, so the passes in between would see
    // it again; the flag keeps them from stacking a second alert.
    if (model_->deleteFailure() && !showingDeleteFailure_)
        showDeleteFailure();
}

// Which widgets exist depends on the mode: a drawer has `drawerToolbar_`, the plain list has
// `title_` and perhaps `back_`. Code that uses them later has to test for null. Changing texts and
// visibility are left to updateTopBar.
QWidget* FlashcardListView::makeTopBar()
{
    // Made once: the drawer's bar or the title, the selection's count and Select all while
    // selecting, Select / Done and Create Card. Selecting fills this row, so no row moves.
    topBar_ = new QWidget(this);
    topBar_->setObjectName(QStringLiteral("flashcards.list.topBar"));
    auto* bar = new QHBoxLayout(topBar_);
    bar->setContentsMargins(inputs_.drawer ? 0 : 24, 8, 24, 0);
    bar->setSpacing(10);
    if (inputs_.drawer) {
        drawerToolbar_ = new FlashcardFileDrawerToolbar(
            *inputs_.drawer, [this](const FlashcardShelfTile& next) { selectDrawerTile(next); },
            [this] {
                if (inputs_.onClose)
                    inputs_.onClose();
            },
            topBar_);
        bar->addWidget(drawerToolbar_, 1);
    } else {
        // The link is made only when there is somewhere to go back to, which is why its click
        // calls `onBack` without a test.
        if (inputs_.onBack) {
            // The way back stands in the title's row: one link, not a second row over the title.
            back_ = new SorvelButton(inputs_.backTitle, SorvelTextButtonStyle{}, topBar_);
            back_->setSymbol(QStringLiteral("chevron.left"));
            back_->setObjectName(QStringLiteral("flashcards.back"));
            KeyboardConventions::markNavigation(back_);
            back_->setAccessibleName(flashcardsText("Back to %1").arg(inputs_.backTitle));
            connect(back_, &QAbstractButton::clicked, this, [this] { inputs_.onBack(); });
            bar->addWidget(back_);
        }
        title_ = new ThemedText(flashcardsText("All Cards"), flashcardsFont(TextStyle::title2, Weight::bold), C::textPrimary(), topBar_);
        title_->setObjectName(QStringLiteral("flashcards.list.title"));
        bar->addWidget(title_, 1);
    }
    selectedCount_ = new ThemedText(QString(), flashcardsFont(TextStyle::footnote, Weight::semibold), C::textSecondary(), topBar_);
    selectedCount_->setObjectName(QStringLiteral("flashcards.list.selectedCount"));
    selectedCount_->setWrap(false);
    bar->addWidget(selectedCount_);
    selectAll_ = new SorvelButton(flashcardsText("Select all"), SorvelTextButtonStyle{}, topBar_);
    selectAll_->setObjectName(QStringLiteral("flashcards.list.selectAll"));
    // Reads the flag at click time. updateTopBar sets it together with the label, so the button
    // does what it says: true takes the visible cards out, false puts them in.
    connect(selectAll_, &QAbstractButton::clicked, this, [this] { toggleVisibleSelection(allVisibleSelected_); });
    bar->addWidget(selectAll_);
    select_ = new SorvelButton(flashcardsText("Select"), SorvelTextButtonStyle{}, topBar_);
    select_->setObjectName(QStringLiteral("flashcards.browse.select"));
    connect(select_, &QAbstractButton::clicked, this, &FlashcardListView::toggleSelectionMode);
    bar->addWidget(select_);
    if (inputs_.offersCreateCard) {
        auto* create = new SorvelButton(flashcardsText("Create Card"), SorvelTextButtonStyle{}, topBar_);
        create->setObjectName(QStringLiteral("flashcards.list.createCard"));
        create->setSymbol(QStringLiteral("plus"));
        connect(create, &QAbstractButton::clicked, this, &FlashcardListView::openCreateCard);
        bar->addWidget(create);
    }
    return topBar_;
}

// Gives the row its values for this pass and must run after any change to the selection, since
// `allVisibleSelected_`, which the Select all click depends on, is set here.
void FlashcardListView::updateTopBar(const std::optional<FlashcardShelfTile>& tile, const QList<FlashcardListItem>& scoped,
                                     const QList<FlashcardListItem>& visible)
{
    if (drawerToolbar_ && tile)
        drawerToolbar_->showTile(*tile, drawerStats(*tile).total);
    const bool selecting = selectedIds_.has_value();
    // Counted with the same rule that picks the cards for the bar's actions, so the number shown
    // is the number acted on.
    const qsizetype selected = FlashcardListRules::targetItems(visible, selectedIds_).size();
    // With 12 visible cards, 12 selected turns the button to Deselect all, while 11 leaves it at
    // Select all.
    allVisibleSelected_ = selecting && visible.size() == selected;
    selectedCount_->setText(QCoreApplication::translate("Flashcards", "%Ln selected", nullptr, pluralCount(selected)));
    selectedCount_->setVisible(selecting);
    selectAll_->setText(allVisibleSelected_ ? flashcardsText("Deselect all") : flashcardsText("Select all"));
    selectAll_->setVisible(selecting);
    select_->setText(selecting ? flashcardsText("Done") : flashcardsText("Select"));
    // Select shows while there are cards; Done stays while selecting.
    select_->setVisible(!scoped.isEmpty() || selecting);
}

// Changes only the ids of cards now visible. If a and x are selected and a filter hides x,
// deselecting takes out a and leaves x in the set. Because the result is assigned back, the view
// is in selection mode afterwards even if it was not before.
void FlashcardListView::toggleVisibleSelection(bool deselect)
{
    QSet<QString> next = selectedIds_.value_or(QSet<QString>());
    for (const FlashcardListItem& item : model_->visibleItems()) {
        if (deselect)
            next.remove(item.id());
        else
            next.insert(item.id());
    }
    selectedIds_ = next;
    scheduleUpdate();
}

namespace {

// Shows `shown` in `slot` as its one part, keyed `key` and made by `make`; none empties and hides
// the slot. The parts have no setters: set only when what they show changed, each is made again
// in its place then (its update refuses), the keyboard on it going to the part that comes.
template <class Value, class Make>
void showPart(SorvelKeyedSlot* slot, const std::optional<Value>& shown, const QString& key, Make make)
{
    // The slot is shown before its part goes in, so a new part that inherits the keyboard is
    // already able to take it; an empty slot is hidden only after the old part is out.
    if (shown)
        slot->show();
    slot->setPart(shown, [key](const Value&) { return key; }, std::move(make), [](QWidget&, const Value&) { return false; });
    slot->setVisible(shown.has_value());
}

} // namespace

// Only the summary, loading, error and empty parts stand in the header itself. The filter count,
// the chips and the pending rows are made here as well but go into `notes_`, above the rows, so
// that layout must exist first.
QWidget* FlashcardListView::makeHeader()
{
    // Made once; each part shows, hides or changes its values as the list does. A part whose
    // make-up changed (another empty state, another summary) is made again on its own in its slot,
    // the keyboard on it going to the one in its place; the chips are keyed by filter.
    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("flashcards.list.header"));
    auto* column = new QVBoxLayout(header_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A slot starts empty, and so hidden; showPart shows it when there is something to put in.
    const auto slot = [column] {
        auto* part = new SorvelKeyedSlot;
        part->hide();
        column->addWidget(part);
        return part;
    };
    drawerSummary_ = slot();

    // The margins belong to this wrapper, so hiding it takes the space above and below the
    // indicator away too.
    loading_ = new QWidget(header_);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->setContentsMargins(0, 32, 0, 32);
    auto* loading = new SorvelLoadState(SorvelLoadState::Phase::loading(flashcardsText("Loading cards...")),
                                        QStringLiteral("exclamationmark.triangle"));
    loading->setObjectName(QStringLiteral("flashcards.list.loading"));
    loading->setAccessibleName(flashcardsText("Loading cards..."));
    loadingColumn->addWidget(loading);
    column->addWidget(loading_);
    loading_->hide();

    errorBox_ = slot();
    empty_ = slot();

    filtered_ = new QWidget(this);
    auto* summary = new QHBoxLayout(filtered_);
    summary->setContentsMargins(0, 8, 0, 6);
    summary->setSpacing(10);
    filteredCount_ = new ThemedText(QString(), flashcardsFont(TextStyle::footnote, Weight::semibold), C::textSecondary(), filtered_);
    filteredCount_->setObjectName(QStringLiteral("flashcards.list.filteredCount"));
    summary->addWidget(filteredCount_);
    summary->addStretch();
    auto* clear = new SorvelButton(flashcardsText("Clear filters"), SorvelTextButtonStyle{}, filtered_);
    clear->setObjectName(QStringLiteral("flashcards.list.clearFilters"));
    connect(clear, &QAbstractButton::clicked, model_, &FlashcardListViewModel::clearFilters);
    summary->addWidget(clear);
    notes_->addWidget(filtered_);
    filtered_->hide();
    auto* chipsLine = new QHBoxLayout;
    chipsLine->setContentsMargins(0, 0, 0, 0);
    chips_ = new SorvelKeyedBox(Qt::Horizontal);
    chips_->setSpacing(8);
    chips_->setContentsMargins(0, 0, 0, 10);
    // The last chip taken off hands the keyboard to the search.
    chips_->setEmptyStop(search_);
    chips_->hide();
    chipsLine->addWidget(chips_);
    chipsLine->addStretch();
    notes_->addLayout(chipsLine);
    pendingRows_ = new SorvelKeyedBox(Qt::Vertical);
    pendingRows_->setSpacing(10);
    pendingRows_->setContentsMargins(0, 0, 0, 10);
    pendingRows_->hide();
    notes_->addWidget(pendingRows_);
    return header_;
}

// Parts made through showPart cannot be updated, so each new value is compared with the `shown…`
// copy of the last one and set only when it differs. Without those comparisons each pass would
// build the summary, the error and the empty state again. A value added to a part must therefore
// take part in its comparison.
void FlashcardListView::updateHeader(const QList<FlashcardListItem>& visible, const QList<FlashcardListItem>& scoped)
{
    const std::optional<FlashcardShelfTile> tile = currentTile();

    // The drawer's counts and page pills.
    std::optional<std::pair<QuickStats, QList<qint64>>> summary;
    // Stays empty outside the drawer and for a tile with no cards, which hides the summary.
    if (tile) {
        const QuickStats stats = drawerStats(*tile);
        if (stats.total >= 1) {
            QList<qint64> pages;
            // The pills come from the visible cards, so a search narrows them as well. Visible
            // cards on pages 0, 0 and 2 give the pills 0 and 2; a group without a page gives none.
            if (tile->kind == FlashcardShelfTile::Kind::pdf) {
                for (const auto& group : pageGroups(visible)) {
                    if (group.pageIndex)
                        pages.append(*group.pageIndex);
                }
            }
            summary = std::pair{stats, pages};
        }
    }
    if (summary != shownSummary_) {
        shownSummary_ = summary;
        showPart(drawerSummary_, summary, QStringLiteral("summary"), [this](const std::pair<QuickStats, QList<qint64>>& shown) {
            return new FlashcardFileDrawerSummary(shown.first, shown.second, [this](qint64 page) { jumpToPage(page); });
        });
    }

    // Shown only while there is nothing else to look at: a refresh with rows on screen leaves them
    // standing.
    loading_->setVisible(model_->isLoading() && visible.isEmpty());

    const std::optional<QString>& error = model_->errorMessage();
    if (error != shownError_) {
        shownError_ = error;
        showPart(errorBox_, error, QStringLiteral("error"), [](const QString& message) {
            auto* box = new QWidget;
            auto* boxColumn = new QVBoxLayout(box);
            boxColumn->setContentsMargins(0, 0, 0, 10);
            auto* callout = new SorvelCallout(message, std::nullopt, std::nullopt, SorvelCalloutTone::critical);
            callout->setObjectName(QStringLiteral("flashcards.list.error"));
            boxColumn->addWidget(callout);
            return box;
        });
    }

    std::optional<FlashcardListRules::EmptyState> empty;
    // Nothing is said about emptiness while cards are still loading or after an error, since the
    // loading or error part then explains the missing rows.
    if (!model_->isLoading() && visible.isEmpty() && !error)
        empty = FlashcardListRules::emptyState(model_->searchText(), model_->hasActiveFilters(), tile);
    if (empty != shownEmpty_) {
        shownEmpty_ = empty;
        showPart(empty_, empty, QStringLiteral("empty"), [this](const FlashcardListRules::EmptyState& shown) {
            QList<QWidget*> actions;
            if (shown.offersClearSearch) {
                auto* clear = new SorvelButton(flashcardsText("Clear search"), SorvelSecondaryButtonStyle{});
                clear->setObjectName(QStringLiteral("flashcards.list.clearSearch"));
                connect(clear, &QAbstractButton::clicked, this, [this] { model_->setSearchText(QString()); });
                actions.append(clear);
            }
            // An empty message is passed on as no message at all.
            auto* state = new SorvelEmptyState(shown.title, shown.message.isEmpty() ? std::nullopt : std::optional(shown.message),
                                               shown.symbol, actions);
            state->setObjectName(QStringLiteral("flashcards.list.empty"));
            return state;
        });
    }

    // The filters' count stays while selecting (the selection's is in the bar above), so Select
    // moves no row; the chips are for browsing only.
    const bool filtered = model_->hasActiveFilters();
    const bool browsingFiltered = filtered && !selectedIds_;
    // With 7 visible cards out of 40 in scope this reads "7 of 40 cards".
    filteredCount_->setText(flashcardsText("%1 of %2 cards").arg(visible.size()).arg(scoped.size()));
    filtered_->setVisible(filtered);

    // The filter chips, while browsing: (name, label) of each, in order.
    QList<std::pair<QString, QString>> chips;
    // While selecting, the list of chips stays empty, so the chips go away and come back when
    // selection ends.
    if (browsingFiltered) {
        // The filter holds just a scope, and its readable name comes from the browse tile with the
        // same scope. If no tile matches, no chip is made.
        if (const auto& file = model_->fileFilter()) {
            for (const FlashcardShelfTile& each : inputs_.browseTiles) {
                if (each.scope == *file) {
                    chips.append({QStringLiteral("file"), each.name});
                    break;
                }
            }
        }
        // The key's prefix tells the click handlers below what the chip removes. Tags get "tag:"
        // in front, so even a tag called "file" becomes "tag:file" and is not taken for the file
        // filter.
        for (const FlashcardBucketStyle style : FlashcardListRules::statusChips(model_->statusFilter()))
            chips.append({QStringLiteral("status.%1").arg(int(style)), flashcardBucketTitle(style)});
        for (const auto& entry : FlashcardListRules::tagChips(model_->tagFilter()))
            chips.append({QStringLiteral("tag:") + entry.first, entry.second});
    }
    if (chips != shownChips_) {
        shownChips_ = chips;
        // A chip per filter, keyed by it: the one taken off hands the keyboard to the chip in its
        // place, and the others stay as they are.
        if (!chips.isEmpty())
            chips_->show();
        chips_->setRows(
            chips, [](const std::pair<QString, QString>& chip) { return chip.first; },
            [this](const std::pair<QString, QString>& chip) {
                const auto& [id, label] = chip;
                auto* button = new SorvelButton(label, SorvelSecondaryButtonStyle{});
                button->setSymbol(QStringLiteral("xmark"));
                button->setAccessibleName(flashcardsText("Remove filter %1").arg(label));
                if (id == QLatin1String("file")) {
                    button->setObjectName(QStringLiteral("flashcards.list.chip.file"));
                    connect(button, &QAbstractButton::clicked, this, [this] { model_->setFileFilter(std::nullopt); });
                } else if (id.startsWith(QLatin1String("status."))) {
                    button->setObjectName(QStringLiteral("flashcards.list.chip.status"));
                    // "status." has 7 characters, so "status.2" leaves "2", which is cast back to
                    // the bucket style. Prefix and number must change together.
                    connect(button, &QAbstractButton::clicked, this, [this, style = FlashcardBucketStyle(id.mid(7).toInt())] {
                        // Starts from the filter as it is at the click, not as it was when the
                        // chip was made, so other statuses chosen since are kept.
                        QSet<FlashcardBucketStyle> next = model_->statusFilter();
                        next.remove(style);
                        model_->setStatusFilter(next);
                    });
                } else {
                    button->setObjectName(QStringLiteral("flashcards.list.chip.tag"));
                    // "tag:" has 4 characters; what follows is the tag's own key as the filter
                    // stores it.
                    connect(button, &QAbstractButton::clicked, this, [this, tag = id.mid(4)] {
                        QSet<QString> next = model_->tagFilter();
                        next.remove(tag);
                        model_->setTagFilter(next);
                    });
                }
                return button;
            },
            [](SorvelButton& button, const std::pair<QString, QString>& chip) {
                // For an unchanged key only the label can differ. The click handler was built from
                // the key alone and stays right.
                button.setText(chip.second);
                button.setAccessibleName(flashcardsText("Remove filter %1").arg(chip.second));
            });
        chips_->setVisible(!chips.isEmpty());
    }

    // The flashcard generations still running for this subject, each its own row.
    QList<PendingGenerationRecord> pending;
    PendingGenerationsStore* store = inputs_.pendingStore;
    // Generations are listed only in the full list and only when a store was given; otherwise the
    // list stays empty and the rows are hidden.
    if (!inputs_.drawer && store)
        pending = store->records(inputs_.setId, PendingGenerationKind::flashcards);
    if (pending != shownPending_) {
        shownPending_ = pending;
        // A row per running generation, kept while it runs (and the keyboard on it).
        if (!pending.isEmpty())
            pendingRows_->show();
        // Failure is part of the key: a record "a" that gets an error becomes "a:failed", so its
        // row is made again in the failed form and not kept as a running one.
        pendingRows_->setRows(
            pending, [](const PendingGenerationRecord& record) -> QString { return record.id + (record.error ? QStringLiteral(":failed") : QString()); },
            [store](const PendingGenerationRecord& record) {
                return makePendingGenerationRow(store, record, flashcardsText("Generating flashcards"),
                                                QStringLiteral("flashcards.list.generating"));
            });
        pendingRows_->setVisible(!pending.isEmpty());
    }
}

// An empty optional means not selecting, while an empty set means selecting with nothing chosen
// yet. The whole view relies on this difference, so ending the mode must reset the optional and
// not merely clear the set.
void FlashcardListView::toggleSelectionMode()
{
    if (selectedIds_)
        selectedIds_.reset();
    else
        selectedIds_ = QSet<QString>();
    scheduleUpdate();
}

// Sends a state change for the given cards and, once it has succeeded, offers to undo it. Rows,
// bar and suspend sheet all come through here, so they share one undo record and one toast.
void FlashcardListView::applyChange(const FlashcardStateChange& change, const QList<QString>& ids)
{
    // The reduced list is both what is sent and what the undo record keeps, so undoing reaches
    // just the cards that were changed. If nothing is left, no request is made and no toast
    // appears.
    const QList<QString> kept = FlashcardListRules::applicableIds(change, model_->cards(), ids);
    if (kept.isEmpty())
        return;
    const QPointer<FlashcardListView> self(this);
    model_->changeCardState(change, kept, [self, change, kept](bool ok) {
        // On failure the selection stays as it was, so the user can try again with the same cards.
        if (!self || !ok)
            return;
        // The chosen cards are dropped, but selection mode stays on.
        if (self->selectedIds_)
            self->selectedIds_ = QSet<QString>();
        const FlashcardBrowseUndo record{change, kept};
        // One change can be undone at a time; a newer one replaces the record of the one before.
        self->undo_ = record;
        self->toast_->show(
            record, [self] {
                if (self)
                    self->undoStateChange();
            },
            [self, record] {
                // When a toast ends it clears the record only if that is still its own, so the end
                // of an older toast cannot take away the undo of a newer change.
                if (self && self->undo_ == record)
                    self->undo_.reset();
            });
        self->scheduleUpdate();
    });
}

// Sends the inverse of the last change for the same cards. It calls the model directly and not
// applyChange, so no toast offers to undo the undo.
void FlashcardListView::undoStateChange()
{
    if (!undo_)
        return;
    // The record is taken out before anything else happens. A second press finds nothing to undo,
    // and the toast's end callback has no record left to clear.
    const FlashcardBrowseUndo record = *std::exchange(undo_, std::nullopt);
    toast_->dismiss();
    model_->changeCardState(inverseStateChange(record.change), record.cardIds);
    scheduleUpdate();
}

// Builds the tile to review from the cards now targeted and passes it to the overload that calls
// the handler. The plain list has no tile, so an empty one and a null drawer pointer stand in.
void FlashcardListView::startReview()
{
    const std::optional<FlashcardShelfTile> tile = currentTile();
    const FlashcardShelfTile chosen = FlashcardListRules::reviewTile(
        targetItems(), inputs_.drawer ? &*inputs_.drawer : nullptr, tile.value_or(FlashcardShelfTile{}), selectedIds_.has_value(),
        model_->hasActiveFilters(), tile ? tile->newCardAllowance : inputs_.browseNewCardAllowance, inputs_.clock->now(),
        model_->timeZone());
    startReview(chosen);
}

void FlashcardListView::selectDrawerTile(const FlashcardShelfTile& tile)
{
    // The page belonged to the tile being left; kept, it would influence the page at which Open
    // PDF opens the next document.
    jumpedPage_.reset();
    // The chosen ids are of the old tile's cards, so they are dropped, while selection mode itself
    // goes on.
    if (selectedIds_)
        selectedIds_ = QSet<QString>();
    // The scope is set before the load, so the load is started for the new tile.
    model_->setFileScope(tile.scope);
    model_->load();
}

void FlashcardListView::jumpToPage(qint64 page)
{
    // Remembered for Open PDF even if no visible card is on that page and the list does not move.
    jumpedPage_ = page;
    for (const auto& group : pageGroups(model_->visibleItems())) {
        // An empty page index is not equal to any number, so the group without a page is passed
        // over.
        if (group.pageIndex == page) {
            if (!group.items.isEmpty())
                rows_->scrollToKey(group.items.first().id());
            return;
        }
    }
}

// Only a mouse click into the search resets the rows' current card. Arriving by Tab keeps it, so
// tabbing to the field and back returns to the same card. The event is passed on, so the field
// still takes the focus.
bool FlashcardListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == search_ && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
        rows_->setCurrentKey(std::nullopt);
    return QWidget::eventFilter(watched, event);
}

void FlashcardListView::exportVisibleCards()
{
    const std::optional<QList<QString>> ids =
        FlashcardListRules::exportIds(model_->hasActiveFilters(), inputs_.drawer.has_value(), model_->visibleItems());
    // The callback captures nothing of the view, so it may run after the view has closed. Without
    // a result nothing is opened, and strict parsing makes a malformed address an invalid URL
    // where tolerant parsing would try to correct it.
    model_->exportApkg(ids, [](const std::optional<FlashcardApkgExport>& exported) {
        if (exported)
            openServerUrl(QUrl(exported->url, QUrl::StrictMode), "flashcards.export.openRefused");
    });
}

// The sheet is put up before the request starts, so it is already there, with the model in hand,
// while the share is being made.
void FlashcardListView::shareDeck()
{
    presentSheet(this, QStringLiteral("flashcards.list.shareSheet"), flashcardsText("Share deck"),
                 [this](std::function<void()> close) { return new FlashcardDeckShareSheet(model_, std::move(close)); });
    model_->createShare(false);
}

// Fills the menu from the state at the time of the call, so labels, counts and disabled entries
// are those of that moment. The actions belong to the menu and go with it.
void FlashcardListView::fillOptions(QMenu* menu)
{
    QAction* answers = menu->addAction(flashcardsText("Show answers"));
    answers->setObjectName(QStringLiteral("flashcards.list.showAnswers"));
    answers->setIcon(IconProvider::icon(QStringLiteral("text.bubble")));
    answers->setCheckable(true);
    answers->setChecked(showsAnswers_);
    // Connected after `setChecked`, so giving the action its initial tick does not run the handler
    // and queue a needless pass.
    connect(answers, &QAction::toggled, this, [this](bool on) {
        showsAnswers_ = on;
        scheduleUpdate();
    });
    QAction* tags = menu->addAction(flashcardsText("Show tags"));
    tags->setObjectName(QStringLiteral("flashcards.list.showTags"));
    tags->setIcon(IconProvider::icon(QStringLiteral("tag")));
    tags->setCheckable(true);
    tags->setChecked(showsTags_);
    connect(tags, &QAction::toggled, this, [this](bool on) {
        showsTags_ = on;
        scheduleUpdate();
    });
    menu->addSeparator();
    const std::optional<FlashcardShelfTile> tile = currentTile();
    const FlashcardListRules::Options options =
        FlashcardListRules::options(inputs_.drawer ? &*inputs_.drawer : nullptr, tile.value_or(FlashcardShelfTile{}));
    if (options.openPdf) {
        QAction* open = menu->addAction(flashcardsText("Open PDF"));
        open->setObjectName(QStringLiteral("flashcards.list.openPdf"));
        open->setIcon(IconProvider::icon(QStringLiteral("arrow.up.forward.square")));
        connect(open, &QAction::triggered, this, [this] {
            const std::optional<FlashcardShelfTile> current = currentTile();
            // The drawer may be dereferenced here because a current tile exists only in a drawer.
            // The page is chosen from the last page jumped to and the cards in scope.
            if (current && inputs_.drawer->onOpenPdf)
                inputs_.drawer->onOpenPdf(current->scope.hash(), FlashcardListRules::openPdfPage(jumpedPage_, model_->scopedItems()));
        });
    }
    if (options.generate) {
        QAction* generate = menu->addAction(flashcardsText("Generate cards"));
        generate->setObjectName(QStringLiteral("flashcards.list.generate"));
        generate->setIcon(IconProvider::icon(QStringLiteral("sparkles")));
        connect(generate, &QAction::triggered, this, [this] {
            const std::optional<FlashcardShelfTile> current = currentTile();
            if (current && inputs_.drawer->onGenerate)
                inputs_.drawer->onGenerate(current->scope.hash());
        });
    }
    if (options.share) {
        QAction* share = menu->addAction(flashcardsText("Share deck"));
        share->setObjectName(QStringLiteral("flashcards.list.share"));
        share->setIcon(IconProvider::icon(QStringLiteral("square.and.arrow.up")));
        share->setEnabled(!model_->isSharing());
        connect(share, &QAction::triggered, this, &FlashcardListView::shareDeck);
    }
    const QList<FlashcardListItem> visible = model_->visibleItems();
    QAction* exportAction = menu->addAction(flashcardsCounted("Export %Ln card to Anki", "Export %Ln cards to Anki", visible.size()));
    exportAction->setObjectName(QStringLiteral("flashcards.list.export"));
    exportAction->setIcon(IconProvider::icon(QStringLiteral("square.and.arrow.down")));
    // Off while an export runs, so a second cannot be started from here, and off when no card is
    // visible.
    exportAction->setEnabled(!model_->isExporting() && !visible.isEmpty());
    connect(exportAction, &QAction::triggered, this, &FlashcardListView::exportVisibleCards);
    if (inputs_.moveTracker) {
        const MoveMenuEntries entries = FlashcardListRules::moveEntries(
            *inputs_.moveTracker, inputs_.setId, inputs_.drawer ? &*inputs_.drawer : nullptr, tile.value_or(FlashcardShelfTile{}),
            visible, model_->hasActiveFilters());
        if (!entries.isEmpty()) {
            menu->addSeparator();
            // The actions hold their own shared pointer to the tracker and a copy of the request.
            // A click so moves the cards the menu was filled for, even if the list changes while
            // the menu is open.
            const std::shared_ptr<MoveTracker> tracker = inputs_.moveTracker;
            if (entries.cards) {
                QAction* move = menu->addAction(flashcardsCounted("Move %Ln card to…", "Move %Ln cards to…", visible.size()));
                move->setObjectName(QStringLiteral("flashcards.list.moveCards"));
                move->setIcon(IconProvider::icon(QStringLiteral("rectangle.portrait.and.arrow.right")));
                connect(move, &QAction::triggered, this, [tracker, request = *entries.cards] { tracker->presentMoveSheet(request); });
            }
            if (entries.deck) {
                QAction* move = menu->addAction(flashcardsText("Move deck to subject…"));
                move->setObjectName(QStringLiteral("flashcards.list.moveDeck"));
                move->setIcon(IconProvider::icon(QStringLiteral("folder")));
                connect(move, &QAction::triggered, this, [tracker, request = *entries.deck] { tracker->presentMoveSheet(request); });
            }
            if (entries.undo) {
                QAction* undo = menu->addAction(flashcardsText("Undo move"));
                undo->setObjectName(QStringLiteral("flashcards.list.undoMove"));
                undo->setIcon(IconProvider::icon(QStringLiteral("arrow.uturn.backward")));
                connect(undo, &QAction::triggered, this, [tracker, proposal = entries.undo->card] { tracker->undo(proposal); });
            }
        }
    }
}

void FlashcardListView::openCard(const FlashcardListItem& item, bool editing)
{
    const QPointer<FlashcardListView> self(this);
    // A saved card is put straight into the list's model, so its row follows without reading all
    // cards again. The save may end after this view is gone, hence the guarded pointer.
    auto* editor = new FlashcardDetailViewModel({inputs_.dependencies, inputs_.setId, item.card(),
                                                 [self](const Flashcard& saved) {
                                                     if (self)
                                                         self->model_->upsert(saved);
                                                 }},
                                                {inputs_.clock, inputs_.random});
    // Done before the sheet is built, so the detail view finds the editor already in its editing
    // state.
    if (editing)
        editor->beginEditing();
    presentSheet(this, QStringLiteral("flashcards.list.cardSheet"), flashcardsText("Card"), [editor](std::function<void()> close) {
        return new FlashcardDetailView(editor, {.dismiss = std::move(close)});
    });
}

// Opens the same detail view as openCard, but with no card given. Here a save also closes the
// sheet, while openCard leaves it open.
void FlashcardListView::openCreateCard()
{
    const QPointer<FlashcardListView> self(this);
    presentSheet(
        this, QStringLiteral("flashcards.list.createCardSheet"), flashcardsText("New card"), [this, self](std::function<void()> close) {
            return new FlashcardDetailView({inputs_.dependencies, inputs_.setId, std::nullopt,
                                            [self, close](const Flashcard& saved) {
                                                // Closing comes first and does not depend on the
                                                // list. It is only queued, so this callback finishes
                                                // before the sheet that holds it is dismissed.
                                                close();
                                                if (!self)
                                                    return;
                                                self->model_->upsert(saved);
                                            }},
                                           {inputs_.clock, inputs_.random}, {.dismiss = close});
        });
}

void FlashcardListView::openFilter()
{
    presentSheet(this, QStringLiteral("flashcards.list.filterSheet"), flashcardsText("Filter"), [this](std::function<void()> close) {
        // The sheet gets a getter and a setter for each filter and so works on the model itself,
        // with no second copy here to bring in line. In a drawer the file choice is left empty,
        // because the tile already fixes the scope.
        return new FlashcardBrowseFilterSheet(
        {.items = model_->searchedItems(),
         .files = inputs_.drawer ? QList<FlashcardShelfTile>() : inputs_.browseTiles,
         .file = {[this] { return model_->fileFilter(); }, [this](const auto& value) { model_->setFileFilter(value); }},
         .statuses = {[this] { return model_->statusFilter(); }, [this](const auto& value) { model_->setStatusFilter(value); }},
         .tags = {[this] { return model_->tagFilter(); }, [this](const auto& value) { model_->setTagFilter(value); }},
         .dismiss = std::move(close)});
    });
}

void FlashcardListView::pickSuspendDate(const QList<QString>& ids)
{
    const QPointer<FlashcardListView> self(this);
    // The ids are copied when the sheet opens, so the date applies to those cards even if the
    // selection changes meanwhile. Going through applyChange gives the suspension its undo toast
    // as well.
    FlashcardSuspendDateSheet::present(this, {.onSuspend = [self, ids](const QDateTime& until) {
                                                  if (self)
                                                      self->applyChange(FlashcardStateChange::suspend(until), ids);
                                              },
                                              .clock = inputs_.clock,
                                              .zone = model_->timeZone(),
                                              .startingDay = std::nullopt,
                                              .dismiss = {}});
}

void FlashcardListView::askDelete(const QList<QString>& ids)
{
    // With nothing selected there is no question to ask.
    if (ids.isEmpty())
        return;
    // The batch is fixed when the question is asked, so the count in the title and the cards
    // deleted agree whatever happens to the selection before the answer.
    pendingDeleteIds_ = ids;
    askToConfirm(this,
                 SorvelConfirmation{.objectName = QStringLiteral("flashcards.list.deleteConfirm"),
                                    .title = FlashcardListRules::deleteTitle(ids.size()),
                                    .message = flashcardsText("This can't be undone."),
                                    .action = flashcardsText("Delete"),
                                    .cancel = flashcardsText("Cancel"),
                                    .confirmName = QStringLiteral("flashcards.list.deleteConfirm.delete")},
                 [this] {
                     // Takes the batch and empties the field in one step, so the same ids cannot
                     // be sent twice.
                     const QList<QString> batch = std::exchange(pendingDeleteIds_, {});
                     if (selectedIds_)
                         selectedIds_ = QSet<QString>();
                     // No undo record is made, in line with the message above. A failure comes
                     // back through the model and is shown by a later rebuild.
                     model_->deleteCards(batch);
                     scheduleUpdate();
                 },
                 [this] { pendingDeleteIds_.clear(); });
}

void FlashcardListView::showDeleteFailure()
{
    showingDeleteFailure_ = true;
    showSorvelAlert(this, QStringLiteral("flashcards.list.deleteFailure"), model_->deleteFailure().value_or(QString()), [this] {
        // Both are reset when the alert closes, so a later failed delete brings up an alert of its
        // own.
        showingDeleteFailure_ = false;
        model_->clearDeleteFailure();
    });
}

} // namespace sorvel

#include "moc_FlashcardListView.cpp"
