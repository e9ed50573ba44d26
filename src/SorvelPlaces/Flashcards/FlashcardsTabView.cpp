/*
 * Shows the flashcards place: a shelf at the bottom of a stack, screens pushed over it and sheets
 * over the window. Callbacks change `nav_` and then call `sync`, which compares it with `pushed_`
 * and `sheets_` and makes or removes widgets until they agree. What must wait for a sheet to close
 * is recorded in a field of its own and followed from `sheetGone`; a tab switch that must wait for
 * a reviewer to go is delivered once the shelf is back on screen. The shelf's data comes from the
 * model and is drawn by `renderRoot`, apart from navigation.
 */
#include "SorvelPlaces/Flashcards/FlashcardsTabView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/ChangeFollower.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationRows.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionMadeNotice.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfTutorial.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardTodayBand.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "SorvelPlaces/Support/PushedScreenPage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// The comment is passed as Qt's disambiguation, which is part of the lookup key: the same English
// text with another comment, or none, is a separate entry for translators. Changing either string
// loses the existing translation.
QString localized(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Flashcards", text, comment);
}

// The place as its tab names it, on the back button of a screen pushed over its shelf.
QString placeName() { return localized("Flashcards"); }

ThemedText::FontSource textFont(TextStyle style, Weight weight)
{
    return [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); };
}

// Built twice, for the toolbar and for the header that stands in before a shelf is loaded. Both
// carry the same object name, and `renderRoot` shows one of the two parents according to whether
// there is a shelf. The caller connects the click.
SorvelButton* addCardsButton()
{
    auto* button = new SorvelButton(
        localized("Add cards", "Flashcards tab button and sheet title: every way to add cards"), SorvelSecondaryButtonStyle{});
    button->setSymbol(QStringLiteral("plus"));
    button->setObjectName(QStringLiteral("flashcards.addCards"));
    return button;
}

// A sheet's content in a peek sheet that fills it and offers the close control.
SorvelPeekSheet* peek(const QString& title, QWidget* content, QSize minimum = {})
{
    // A size policy is a value, so it is read, changed and set back; changing the copy alone would
    // have no effect on the widget.
    QSizePolicy fills = content->sizePolicy();
    fills.setVerticalStretch(1);
    content->setSizePolicy(fills);
    auto* sheet = new SorvelPeekSheet(title, std::nullopt, content);
    sheet->requestDetent(SorvelPeekSheet::Detent::large);
    // A default `QSize` is invalid, so leaving the argument out keeps the sheet's own minimum. A
    // given size can raise that minimum but not lower it: 560 by 300 against a sheet minimum of
    // 400 by 480 gives 560 by 480.
    if (minimum.isValid())
        sheet->setMinimumSize(minimum.expandedTo(sheet->minimumSize()));
    return sheet;
}

} // namespace

// Builds the fixed widgets once and draws the model's present state. It neither loads nor applies
// the payload; both wait until the shelf is first on screen, in `rootAppeared`. `model_` is read
// from the `inputs_` member, since the parameter has been moved from by then, and this needs
// `inputs_` declared before `model_` in the class.
FlashcardsTabView::FlashcardsTabView(FlashcardsTabInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.viewModel)
{
    setObjectName(QStringLiteral("subject.place.flashcards"));
    // The tab becomes the model's owner. Qt deletes children after the destructor's body has run,
    // so the model is still usable there.
    model_->setParent(this);
    root_ = new QWidget;
    root_->setObjectName(QStringLiteral("flashcards.root"));
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a shelf, "Add cards" stays above the scrolling content, where a toolbar button would be.
    toolbar_ = new QWidget;
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(24, 12, 24, 0);
    bar->addStretch(1);
    auto* add = addCardsButton();
    connect(add, &QAbstractButton::clicked, this, [this] {
        nav_.addCards = true;
        sync();
    });
    bar->addWidget(add);
    auto* rootLayout = new QVBoxLayout(root_);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    rootLayout->addWidget(toolbar_);
    rootLayout->addWidget(scroll_, 1);
    // The place's notices lie in a strip of their own under the shelf: coming and going, they move
    // none of its rows and cover none of its controls.
    notices_ = new SorvelToastSlot;
    notices_->setObjectName(QStringLiteral("flashcards.notices"));
    notices_->setMargins(QMargins(24, 0, 24, 12));
    rootLayout->addWidget(notices_);
    stack_ = new QStackedWidget;
    stack_->addWidget(root_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    // Lets the tab itself hold the keyboard, so that `keyPressEvent` gets the refresh key even
    // when no control inside has the focus.
    setFocusPolicy(Qt::StrongFocus);

    // Comes before the connections and the first `renderRoot`, which use the band, header, rows
    // and labels made here without checking them.
    buildRoot();
    connect(model_, &FlashcardsTabViewModel::changed, this, &FlashcardsTabView::modelChanged);
    // The store is optional; without one there are no pending records and the rows stay hidden.
    if (inputs_.pendingStore)
        connect(inputs_.pendingStore, &PendingGenerationsStore::recordsChanged, this, &FlashcardsTabView::renderRoot);
    // A card made, deleted or graded elsewhere (the tutor, another screen) changes the shelf's counts.
    new ChangeFollower(root_, model_->dependencies().events,
                       ChangeFollower::areasOf(SorvelDomainEvent::Area::cards, model_->setId()), [this] { refreshShelf(); });
    // `rendered_` is still empty, so this first call cannot return early and gives each part its
    // starting visibility.
    renderRoot();
}

// The stack and its screens still exist while this body runs, as `QWidget` deletes its children
// afterwards. That is why a reviewer in `pushed_` can still be asked for its phase and its
// ratings.
FlashcardsTabView::~FlashcardsTabView()
{
    // Gone with the place while the learner was rating cards: the review has ended (a rating in its
    // undo window was written as the reviewer went), and the place built next says so.
    if (const auto& left = inputs_.context.leftReview)
        for (const auto& [screen, widget] : pushed_)
            if (const auto* reviewer = qobject_cast<const FlashcardReviewerView*>(widget.data());
                reviewer && reviewer->viewModel()->phase() == FlashcardReviewPhase::reviewing) {
                // `buildRoot` reads both flags back: `ended` shows the notice and `rated` chooses
                // its wording. With no rating given, the notice makes no mention of saved ones.
                left->ended = true;
                left->rated = reviewer->viewModel()->stats().total() > 0;
            }
    // The sheets live over the window, not inside the tab.
    for (auto& [sheet, host] : sheets_)
        if (host)
            delete host.data();
}

QSize FlashcardsTabView::sizeHint() const
{
    // The workspace centres a place in a column as wide as the place asks for: the shelf wants all of it.
    return QSize(1200, 800);
}

QWidget* FlashcardsTabView::currentScreen() const { return stack_->currentWidget(); }

// The shelf is drawn before `sync` because the tutorial depends on the loaded shelf as well as on
// `nav_`: the first load that brings tiles may be what calls for it.
void FlashcardsTabView::modelChanged()
{
    renderRoot();
    sync();
}

// Makes each part of the shelf page once, with empty data. Later changes go through `renderRoot`,
// which fills these widgets and shows or hides them but does not replace them.
void FlashcardsTabView::buildRoot()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("flashcards.root.content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    const QPointer<FlashcardsTabView> self(this);
    // Wraps a change to the tab as a callback without arguments: check that the tab is still
    // there, make the change, bring the screen in line. `self` is used again after the change, so
    // a change passed here must not delete the tab.
    const auto act = [self](auto change) {
        return [self, change] {
            if (!self)
                return;
            change(*self);
            self->sync();
        };
    };

    band_ = new FlashcardTodayBand(
        FlashcardShelf{}, {
                              .onReview = act([](FlashcardsTabView& t) {
                                  // An earlier "Study more" may have left its raised target, which
                                  // would otherwise carry over into today's ordinary review.
                                  t.nav_.studyMoreTarget.reset();
                                  t.nav_.autoStartReview = true;
                              }),
                              .onGenerate = act([](FlashcardsTabView& t) {
                                  // A hash left by a generation started from a tile would
                                  // preselect that file here.
                                  t.nav_.generationFileHash.reset();
                                  t.nav_.generation = true;
                              }),
                              .onImport = act([](FlashcardsTabView& t) { t.nav_.ankiImport = true; }),
                              .onCreate = act([](FlashcardsTabView& t) { t.nav_.newCard = true; }),
                              .onExtraReview = act([](FlashcardsTabView& t) {
                                  const FlashcardShelf shown = t.model_->shelf().value_or(FlashcardShelf{});
                                  // The target includes the cards already learned today: with 20
                                  // learned and a batch of 10 it is 30, not 10.
                                  t.nav_.studyMoreTarget = shown.learnedToday + shown.extraNewBatch;
                                  t.nav_.autoStartReview = true;
                              }),
                              .onBrowseAll = act([](FlashcardsTabView& t) { t.nav_.browseAll = true; }),
                          });
    column->addWidget(band_);

    // Claims kept ratings only when there were some.
    const bool leftRated = inputs_.context.leftReview && inputs_.context.leftReview->rated;
    auto* leftReview = new SorvelToast(leftRated ? localized("Your review ended when you left it. Your ratings are saved.")
                                                 : localized("Your review ended when you left it."));
    leftReview->message()->setObjectName(QStringLiteral("flashcards.leftReview"));
    leftReview_ = leftReview;
    notices_->add(leftReview_);
    // `exchange` clears the flag as it is read, so the notice appears for one build of the place
    // and not again on the next. The check before it covers a context without `leftReview`.
    leftReview_->setVisible(inputs_.context.leftReview && std::exchange(inputs_.context.leftReview->ended, false));

    // Before a shelf is loaded: a Review link and "Add cards".
    header_ = new QWidget;
    auto* header = new QVBoxLayout(header_);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* review = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
    FlashcardStartReviewLabel::apply(review);
    review->setObjectName(QStringLiteral("flashcards.review"));
    KeyboardConventions::markLanding(review);
    connect(review, &QAbstractButton::clicked, this, act([](FlashcardsTabView& t) { t.nav_.headerReview = true; }));
    header->addWidget(review);
    auto* add = addCardsButton();
    connect(add, &QAbstractButton::clicked, this, act([](FlashcardsTabView& t) { t.nav_.addCards = true; }));
    header->addWidget(add);
    column->addWidget(header_);

    pendingRows_ = new SorvelKeyedBox(Qt::Vertical);
    pendingRows_->setObjectName(QStringLiteral("pendingGenerations"));
    pendingRows_->setSpacing(12);
    pendingRows_->hide();
    column->addWidget(pendingRows_);

    loading_ = new QWidget;
    auto* loading = new QHBoxLayout(loading_);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, C::textSecondary()));
    auto* text = new ThemedText(localized("Loading stats..."), [] { return Theme::Typography::footnote().font(); },
                                C::textSecondary());
    text->setObjectName(QStringLiteral("flashcards.loading"));
    loading->addWidget(text, 1);
    column->addWidget(loading_);

    // These callbacks take an argument, which `act` cannot pass on, so each spells out the same
    // steps: check the tab, set the field, sync. The view starts with an empty shelf and gets its
    // data from `renderRoot`.
    shelfView_ = new FlashcardShelfView(FlashcardShelf{},
                                        {
                                            .onStartReview = [self](const FlashcardShelfTile& tile) {
                                                if (!self)
                                                    return;
                                                self->nav_.reviewTile = tile;
                                                self->sync();
                                            },
                                            .onBrowse = [self](const FlashcardShelfTile& tile) {
                                                if (!self)
                                                    return;
                                                self->nav_.drawerTile = tile;
                                                self->sync();
                                            },
                                            .onGenerate = [self](const QString& hash) {
                                                if (!self)
                                                    return;
                                                self->nav_.generationFileHash = hash;
                                                self->nav_.generation = true;
                                                self->sync();
                                            },
                                        },
                                        false);
    column->addWidget(shelfView_);

    error_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); }, C::destructive());
    error_->setObjectName(QStringLiteral("flashcards.error"));
    column->addWidget(error_);
    // Takes up the spare height, so that a short page keeps its parts at the top instead of
    // spreading them out.
    column->addStretch(1);
    // The scroll area takes ownership of the content widget.
    scroll_->setWidget(content);
}

// Collects what the page shows into one snapshot and keeps it in `rendered_` for the next
// comparison. Anything new drawn here must join `RenderedRoot`, or a change in it alone returns
// early and does not reach the screen. Loading counts only while there is no shelf, so a reload
// over a shown shelf does not bring the indicator back.
void FlashcardsTabView::renderRoot()
{
    // A reload that shows what is on screen already changes nothing.
    RenderedRoot rendered{model_->shelf(), model_->isLoading() && !model_->shelf(), model_->errorMessage(), {}};
    if (inputs_.pendingStore)
        rendered.pending = inputs_.pendingStore->records(model_->setId(), PendingGenerationKind::flashcards);
    if (rendered_ && *rendered_ == rendered)
        return;
    // Has to be worked out before `rendered_` is overwritten on the next line, after which the two
    // would compare equal.
    const bool pendingChanged = !rendered_ || rendered_->pending != rendered.pending;
    rendered_ = rendered;

    const std::optional<FlashcardShelf>& shelf = rendered.shelf;
    // What comes shows before what goes, so the keyboard on a part that goes finds the main control
    // of what came.
    toolbar_->setVisible(shelf.has_value());
    if (shelf)
        band_->setShelf(*shelf);
    band_->setVisible(shelf.has_value());
    // Three cases follow from the shelf. Without one, the header shows; with one whose total is 0,
    // the toolbar and band show but no tiles; with a total of 12, say, the tiles show as well.
    const bool showsShelf = shelf && shelf->totals.total != 0;
    if (showsShelf)
        shelfView_->setShelf(*shelf);
    shelfView_->setVisible(showsShelf);
    header_->setVisible(!shelf);
    loading_->setVisible(rendered.loadingWithoutShelf);
    error_->setVisible(rendered.error.has_value());
    error_->setText(rendered.error.value_or(QString()));

    if (pendingChanged) {
        // A row per running generation, kept while it runs (and the keyboard on it); one that ends
        // hands the keyboard to the row in its place. A failure is a row of its own.
        if (!rendered.pending.isEmpty())
            pendingRows_->show();
        // The key decides whether a row is kept or replaced. A record with id "g1" has the key
        // "g1" while it runs and "g1:failed" once it has an error, so failing swaps the row, while
        // an update under the same key keeps it.
        pendingRows_->setRows(
            rendered.pending,
            [](const PendingGenerationRecord& record) -> QString { return record.id + (record.error ? QStringLiteral(":failed") : QString()); },
            [this](const PendingGenerationRecord& record) { return pendingGenerationRow(record); });
        pendingRows_->setVisible(!rendered.pending.isEmpty());
    }
}

// Needs no check for a missing store: without one `renderRoot` has no records, so no row is asked
// for.
QWidget* FlashcardsTabView::pendingGenerationRow(const PendingGenerationRecord& record) const
{
    return makePendingGenerationRow(inputs_.pendingStore, record, localized("Generating flashcards"),
                                    QStringLiteral("pendingGeneration.") + record.id);
}

// Worked out afresh each time from the preference, the shelf and `nav_`, with no field of its own
// to clear. It needs preferences to hold the acknowledgement, tiles to point at and the shelf on
// screen. Opening any other screen or sheet makes the answer false, so the next `sync` takes the
// tutorial down.
bool FlashcardsTabView::showsShelfTutorial() const
{
    if (!inputs_.preferences || inputs_.preferences->boolValue(FlashcardShelfTutorial::acknowledgedKey()))
        return false;
    const std::optional<FlashcardShelf>& shelf = model_->shelf();
    if (!shelf || shelf->totals.total == 0 || shelf->tiles.isEmpty() || !shelfOnScreen_)
        return false;
    return nav_.showsOnlyTheShelf();
}

bool FlashcardsTabView::wants(Pushed screen) const { return nav_.wants(screen); }

bool FlashcardsTabView::wants(Sheet sheet) const { return sheet == Sheet::tutorial ? showsShelfTutorial() : nav_.wants(sheet); }

// Brings the stack and the sheets in line with `nav_`. The work can call back into this method, as
// `updateRootPresence` does whenever the shelf comes or goes, so a nested call just sets
// `syncAgain_` and the outer loop makes another pass. When the last reviewer is popped, for
// example, the first pass uncovers the shelf and the second, seeing it on screen, may present the
// tutorial. The loop ends with a pass during which nobody asked for another.
void FlashcardsTabView::sync()
{
    if (syncing_) {
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    // The keyboard in a pushed screen that goes (a review left, the list closed) goes back to what
    // opened it, else to the shelf's main control: never to the workspace's tabs or Back.
    QWidget* shownBefore = stack_->currentWidget();
    // Taken before anything is removed, because hiding or switching a screen moves the focus and
    // the answer would be lost.
    const KeyboardConventions::KeyboardBefore keyboard(shownBefore);
    const bool keyboardOnTop = keyboard.held() && shownBefore != root_;
    do {
        syncAgain_ = false;
        // Pushed screens: drop those whose field went, keep the order of the rest, push the new ones
        // in attachment order. A tile reviewer is one per tile.
        for (qsizetype i = pushed_.size() - 1; i >= 0; --i) {
            auto& [screen, widget] = pushed_[i];
            // `wants` says only that some tile is under review, not which. The hash stored when
            // the reviewer was made tells them apart: if tile A is showing and `nav_` now names B,
            // the entry is dropped here and the loop below makes a new reviewer. A screen that has
            // already been deleted counts as missing and is dropped too.
            const bool stale = screen == Pushed::tileReviewer && widget && nav_.reviewTile
                && widget->property("sorvel.tile") != QVariant::fromValue(qHash(*nav_.reviewTile));
            if (!wants(screen) || stale || !widget) {
                if (widget) {
                    // The stack gives up the widget without deleting it, so it is hidden by hand.
                    // Deletion is deferred because this may be running inside a signal from that
                    // very screen, such as its Back button, and because `landAfterPop` still reads
                    // a property from it below.
                    stack_->removeWidget(widget);
                    widget->hide();
                    widget->deleteLater();
                }
                // The loop runs from the end, so removing an entry does not shift those still to
                // be visited.
                pushed_.removeAt(i);
            }
        }
        for (const Pushed screen : FlashcardsNavigation::screens()) {
            // `pushed_` keeps the order of arrival, and a new screen goes on top of those already
            // up. A tile's review started from the list of all cards therefore covers the list,
            // and closing it uncovers the list again.
            const bool present = std::any_of(pushed_.cbegin(), pushed_.cend(), [screen](const auto& p) { return p.first == screen; });
            if (wants(screen) && !present) {
                QWidget* widget = makeScreen(screen);
                // Must be read before the stack switches, which moves the focus. It is kept as a
                // guarded pointer since the control may be deleted while the screen is up, and a
                // control outside this tab is not recorded.
                QWidget* opener = QApplication::focusWidget();
                if (opener && isAncestorOf(opener))
                    widget->setProperty("sorvel.opener", QVariant::fromValue(QPointer<QWidget>(opener)));
                stack_->addWidget(widget);
                pushed_.append({screen, widget});
            }
        }
        stack_->setCurrentWidget(pushed_.isEmpty() ? root_ : pushed_.last().second.data());
        // Called inside the loop so that a shelf just uncovered can reload, deliver a waiting tab
        // switch and ask for another pass before `sync` returns.
        updateRootPresence();

        // Sheets, in attachment order.
        for (qsizetype i = sheets_.size() - 1; i >= 0; --i) {
            // Copied rather than bound by reference, because the entry is removed from the list
            // while `host` is still needed.
            auto [sheet, host] = sheets_[i];
            const bool stale = sheet == Sheet::drawer && host && nav_.drawerTile
                && host->property("sorvel.tile") != QVariant::fromValue(qHash(*nav_.drawerTile));
            if (!wants(sheet) || stale || !host) {
                // Taken out before `dismiss`, so that a callback arriving during it finds the list
                // already up to date and not halfway through a change.
                sheets_.removeAt(i);
                if (host)
                    host->dismiss();
            }
        }
        for (const Sheet sheet : FlashcardsNavigation::sheets()) {
            const bool present = std::any_of(sheets_.cbegin(), sheets_.cend(), [sheet](const auto& s) { return s.first == sheet; });
            // Nothing is presented over a window that is not visible. `nav_` keeps the wish, so a
            // later `sync` with the window showing presents the sheet.
            if (wants(sheet) && !present && window()->isVisible()) {
                const QPointer<FlashcardsTabView> self(this);
                SorvelSheetHost* host = SorvelSheetHost::present(this, makeSheet(sheet), [self, sheet] {
                    if (self)
                        self->sheetGone(sheet);
                });
                // Marks the drawer with its tile for the stale check above.
                if (sheet == Sheet::drawer)
                    host->setProperty("sorvel.tile", QVariant::fromValue(qHash(*nav_.drawerTile)));
                sheets_.append({sheet, host});
            }
        }
    } while (syncAgain_);
    // Reset before the keyboard is moved, so that a `sync` set off by the focus change runs in
    // full instead of only setting a flag that no loop reads any more.
    syncing_ = false;
    if (keyboardOnTop && stack_->currentWidget() != shownBefore)
        landAfterPop(shownBefore, keyboard, false);
    // A screen pushed from the shelf (All Cards, a review): Qt's stack hands the keyboard to its
    // first control, which is its way back; it lands where the screen starts, ringed, as the
    // program put it there.
    else if (keyboard.held() && shownBefore == root_ && stack_->currentWidget() != root_)
        landAfterPop(nullptr, keyboard, true);
}

// Chooses where the keyboard goes after the top screen has changed. `gone` is the screen that was
// popped, or null when one was pushed. On the shelf the first choice is the control that opened
// the screen, then the landing stop of what is shown, and last the screen itself.
void FlashcardsTabView::landAfterPop(QWidget* gone, const KeyboardConventions::KeyboardBefore& keyboard, bool picked)
{
    QWidget* shown = stack_->currentWidget();
    QWidget* next = nullptr;
    if (shown == root_ && gone) {
        // The shelf may have changed while it was covered, so the opener counts only if it still
        // exists, still sits in the shelf and can take the keyboard. When another pushed screen is
        // uncovered instead, its own landing stop is used.
        const auto opener = gone->property("sorvel.opener").value<QPointer<QWidget>>();
        if (opener && root_->isAncestorOf(opener) && opener->isVisible() && opener->isEnabled())
            next = opener;
    }
    if (!next)
        next = KeyboardConventions::landingStopIn(shown);
    if (!next) {
        KeyboardConventions::landIn(shown, shown);
        return;
    }
    keyboard.handTo(next, picked);
}

// The field is cleared first, then the recorded exit is followed, and `sync` comes last. Without
// the clearing, a sheet closed by the learner would be presented again at once. Following the exit
// here makes sheets come one after another: picking a new card in the add-cards sheet sets
// `newCard` only now, and the final `sync` opens the editor.
void FlashcardsTabView::sheetGone(Sheet sheet)
{
    // Runs after the sheet has gone, whoever closed it: the learner, or a cleared field.
    sheets_.removeIf([sheet](const auto& s) { return s.first == sheet; });
    switch (sheet) {
    case Sheet::drawer:
        nav_.drawerTile.reset();
        handleDrawerDismiss();
        break;
    case Sheet::newCard:
        nav_.newCard = false;
        break;
    case Sheet::tutorial:
        break;
    case Sheet::generation:
        nav_.generation = false;
        break;
    case Sheet::addCards:
        nav_.addCards = false;
        handleAddCardsDismiss();
        break;
    case Sheet::occlusion:
        // Has to be empty before the exit is followed: `followOcclusionExit` takes a set file to
        // mean that the sheet is still up.
        nav_.occlusionFile.reset();
        handleOcclusionDismiss();
        break;
    }
    sync();
}

void FlashcardsTabView::clearField(Pushed screen)
{
    nav_.clear(screen);
    sync();
}

// Builds the reviewer for each of the review screens, which differ in what they cover, whether
// they ask to start at once and where their exits lead. The plan, link and today's reviews leave
// `nav_` as they hand over to another tab; the header's review stays in it.
QWidget* FlashcardsTabView::reviewer(Pushed screen)
{
    // A new review: the word on the one left before has served.
    leftReview_->hide();
    const QPointer<FlashcardsTabView> self(this);
    FlashcardReviewerInputs reviewerInputs{
        .dependencies = model_->dependencies(), .setId = model_->setId(), .planDependencies = inputs_.planDependencies};
    FlashcardReviewerView::Options options{.environment = inputs_.reviewerEnvironment};
    options.title = localized("Review", "Flashcard review screen title (noun)");
    options.dismiss = [self, screen] {
        if (self)
            self->clearField(screen);
    };
    // The tab switch waits until the reviewer has been popped and the shelf is showing, so the
    // place is back at its shelf when the learner leaves for home.
    const auto backHomeAfterPop = [self] {
        if (self)
            self->selectTabAfterPop(SubjectTab::home, std::nullopt);
    };
    switch (screen) {
    case Pushed::planOrLinkReviewer:
        reviewerInputs.planTaskId = nav_.planTaskId;
        reviewerInputs.observedProgressResetGeneration = nav_.observedGeneration;
        // A review from a link has no task id, so automatic start is not asked for.
        options.autoStartFromPlan = nav_.planTaskId.has_value();
        options.onOpenNextTask = [self](const SubjectPlanTask& task) {
            if (!self)
                return;
            // Cleared before the hand-over, not after it: choosing a tab may bring a new payload
            // back through `apply`, and clearing afterwards would wipe what that payload had just
            // set.
            self->nav_.planTaskId.reset();
            self->nav_.reviewFromLink = false;
            self->openNextTask(task);
            self->sync();
        };
        options.onBackHome = backHomeAfterPop;
        break;
    case Pushed::autoStartReviewer:
        // Empty for today's ordinary review, and set when it was started through "Study more".
        reviewerInputs.newCardTargetOverride = nav_.studyMoreTarget;
        options.autoStartFromPlan = true;
        options.onOpenNextTask = [self](const SubjectPlanTask& task) {
            if (!self)
                return;
            self->nav_.autoStartReview = false;
            self->openNextTask(task);
            self->sync();
        };
        options.onBackHome = backHomeAfterPop;
        break;
    case Pushed::tileReviewer:
        // A tile's review covers that tile's scope and runs without the plan, so it gets no
        // handlers for a next task or for home and leaves through `dismiss`. The tile can be
        // dereferenced because this screen is made only while `nav_.reviewTile` is set.
        reviewerInputs.planDependencies.reset();
        reviewerInputs.fileScope = nav_.reviewTile->scope;
        options.title = nav_.reviewTile->name;
        options.autoStartFromPlan = true;
        break;
    default:
        options.onOpenNextTask = [self](const SubjectPlanTask& task) {
            if (self)
                self->openNextTask(task);
        };
        options.onBackHome = [self] {
            if (self)
                self->selectTab(SubjectTab::home);
        };
        break;
    }
    return new FlashcardReviewerView(std::move(reviewerInputs), std::move(options));
}

// Called from `sync` for a screen that `wants` has just confirmed, so the optional behind it holds
// a value. The stack takes the widget, and `sync` later removes it by clearing or replacing its
// entry in `pushed_`.
QWidget* FlashcardsTabView::makeScreen(Pushed screen)
{
    const QPointer<FlashcardsTabView> self(this);
    const auto back = [self, screen] {
        if (self)
            self->clearField(screen);
    };
    switch (screen) {
    case Pushed::planOrLinkReviewer:
    case Pushed::autoStartReviewer:
    case Pushed::headerReviewer:
        return reviewer(screen);
    case Pushed::tileReviewer: {
        QWidget* widget = reviewer(screen);
        // Read back by the stale check in `sync`; without it a request for another tile could not
        // be told from the present one.
        widget->setProperty("sorvel.tile", QVariant::fromValue(qHash(*nav_.reviewTile)));
        return widget;
    }
    case Pushed::browseAll: {
        // The list is given the allowance and tiles as they stand when it opens; if no shelf is
        // loaded yet, it gets an allowance of 0 and no tiles.
        const std::optional<FlashcardShelf>& shelf = model_->shelf();
        auto* list = new FlashcardListView({
            .dependencies = model_->dependencies(),
            .setId = model_->setId(),
            .drawer = std::nullopt,
            .browseNewCardAllowance = shelf ? shelf->newCardAllowance : 0,
            .browseTiles = shelf ? shelf->tiles : QList<FlashcardShelfTile>{},
            .onStartReview = [self](const FlashcardShelfTile& tile) {
                if (!self)
                    return;
                // `browseAll` stays set, so the reviewer goes over the list and its Back leads to
                // the list, not to the shelf.
                self->nav_.reviewTile = tile;
                self->sync();
            },
            .offersCreateCard = true,
            .backTitle = placeName(),
            .onBack = back,
            .moveTracker = model_->dependencies().moveTracker,
            .clock = inputs_.reviewerEnvironment.clock,
            .random = inputs_.reviewerEnvironment.random,
            .timeZone = inputs_.reviewerEnvironment.timeZone,
            .pendingStore = inputs_.pendingStore,
        });
        // The list brings its own way back, in its title's row.
        auto* page = new QWidget;
        page->setObjectName(list->objectName() + QStringLiteral(".page"));
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(16, 12, 16, 0);
        column->addWidget(list, 1);
        KeyboardConventions::escapeGoesBack(page, list->backLink());
        return page;
    }
    case Pushed::ankiImport:
        return pushedScreenPage(new UploadView(model_->uploadViewModel(), UploadSourceKind::ankiDeck), QStringLiteral("flashcards.back"), placeName(), back);
    case Pushed::pdfUpload: {
        // Left empty when the place has no way to select a tab, so the upload view is not given a
        // callback that could do nothing.
        std::function<void(const QString&)> warmup;
        if (inputs_.context.onSelectTab)
            warmup = [self](const QString& quizId) {
                if (!self)
                    return;
                // The upload is closed before the switch to quizzes, so that coming back to this
                // tab does not find it still open.
                self->nav_.pdfUpload = false;
                self->sync();
                SubjectTabPayload payload;
                payload.quizId = quizId;
                self->selectTab(SubjectTab::quizzes, payload);
            };
        return pushedScreenPage(new UploadView(model_->uploadViewModel(), UploadSourceKind::pdf, std::move(warmup)), QStringLiteral("flashcards.back"), placeName(), back);
    }
    }
    return nullptr;
}

// Makes the content for a sheet that `sync` is about to present. Buttons in a sheet do not open
// the next thing themselves: they record an exit or a choice, clear the sheet's field and sync,
// and the handler for that sheet follows the record once it has gone.
QWidget* FlashcardsTabView::makeSheet(Sheet sheet)
{
    const QPointer<FlashcardsTabView> self(this);
    switch (sheet) {
    case Sheet::drawer: {
        const std::optional<FlashcardShelf>& shelf = model_->shelf();
        // Without a loaded shelf the drawer can still open, on a list holding just the tapped
        // tile.
        FlashcardFileDrawer drawer{
            .tiles = shelf ? shelf->tiles : QList<FlashcardShelfTile>{*nav_.drawerTile},
            .initialTile = *nav_.drawerTile,
            .onStartReview = [self](const FlashcardShelfTile& tile) {
                if (!self)
                    return;
                // Starting a review shows the path: the exit is stored, clearing `drawerTile`
                // makes `sync` dismiss the drawer, `sheetGone` calls `handleDrawerDismiss`, and
                // only there is `reviewTile` set, so the reviewer does not appear behind an open
                // drawer.
                self->drawerExit_ = DrawerExit{.kind = DrawerExit::Kind::review, .tile = tile};
                self->nav_.drawerTile.reset();
                self->sync();
            },
            .onOpenPdf = {},
            .onGenerate = [self](const QString& hash) {
                if (!self)
                    return;
                self->drawerExit_ = DrawerExit{.kind = DrawerExit::Kind::generate, .fileHash = hash};
                self->nav_.drawerTile.reset();
                self->sync();
            },
        };
        if (inputs_.context.onSelectTab)
            drawer.onOpenPdf = [self](const QString& hash, qint64 page) {
                if (!self)
                    return;
                self->drawerExit_ = DrawerExit{.kind = DrawerExit::Kind::openPdf, .fileHash = hash, .page = page};
                self->nav_.drawerTile.reset();
                self->sync();
            };
        auto* list = new FlashcardListView({
            .dependencies = model_->dependencies(),
            .setId = model_->setId(),
            .drawer = std::move(drawer),
            .onClose = [self] {
                if (!self)
                    return;
                // Closes without recording an exit, which `handleDrawerDismiss` takes as the sign
                // to reload the shelf.
                self->nav_.drawerTile.reset();
                self->sync();
            },
            .moveTracker = model_->dependencies().moveTracker,
            .clock = inputs_.reviewerEnvironment.clock,
            .random = inputs_.reviewerEnvironment.random,
            .timeZone = inputs_.reviewerEnvironment.timeZone,
            .pendingStore = inputs_.pendingStore,
        });
        // The drawer's own bar carries its title, its steps and Close: the sheet adds no second one.
        QSizePolicy fills = list->sizePolicy();
        fills.setVerticalPolicy(QSizePolicy::Expanding);
        fills.setVerticalStretch(1);
        list->setSizePolicy(fills);
        list->setMinimumSize(560, 480);
        // The accessible name starts as the tile's name and then follows the list's window title,
        // so it stays right when the title changes with the drawer still open.
        list->setAccessibleName(nav_.drawerTile->name);
        connect(list, &QWidget::windowTitleChanged, list, &QWidget::setAccessibleName);
        return list;
    }
    case Sheet::newCard: {
        FlashcardDetailInputs detail{model_->dependencies(), model_->setId(), std::nullopt, [self](const Flashcard&) {
                                         if (!self)
                                             return;
                                         self->nav_.newCard = false;
                                         self->sync();
                                         // A card has been added, so the counts are read again;
                                         // the editor's plain dismissal below skips this step.
                                         self->refreshShelf();
                                     }};
        FlashcardDetailEnvironment environment{inputs_.reviewerEnvironment.clock, inputs_.reviewerEnvironment.random};
        auto* editor = new FlashcardDetailView(std::move(detail), std::move(environment), {.dismiss = [self] {
                                                   if (!self)
                                                       return;
                                                   self->nav_.newCard = false;
                                                   self->sync();
                                               }});
        // The editor brings its own bar (its title, Cancel and Save): the sheet adds no second one.
        editor->setAccessibleName(localized("New Card"));
        editor->setMinimumSize(560, 480);
        return editor;
    }
    case Sheet::tutorial:
        return new FlashcardShelfTutorial([self] {
            if (!self || !self->inputs_.preferences)
                return;
            // Once the preference is stored `showsShelfTutorial` answers false, and it is the
            // `sync` that follows which takes the tutorial down.
            self->inputs_.preferences->setBool(FlashcardShelfTutorial::acknowledgedKey(), true);
            self->sync();
        });
    case Sheet::generation: {
        auto* flowModel = new GenerationFlowViewModel({
            .dependencies = model_->generationDependencies(),
            .setId = model_->setId(),
            .preselectedFileHash = nav_.generationFileHash,
            .importQuestions = false,
            .prefilledRequest = std::nullopt,
            .pendingStore = inputs_.pendingStore,
        });
        GenerationFlowView::Options options{.tool = GenerationFlowView::Tool::flashcards};
        if (inputs_.context.onSelectTab)
            options.onOpenDocuments = [self] {
                if (self)
                    self->selectTab(SubjectTab::documents);
            };
        auto* view = new GenerationFlowView(flowModel, std::move(options));
        // The view and its sheet need each other: the sheet is built around the view, and only
        // then can the view be told which sheet holds it.
        SorvelPeekSheet* sheet = peek(view->sheetTitle(), view);
        view->setPeekSheet(sheet);
        return sheet;
    }
    case Sheet::addCards: {
        // The PDFs are picked from the model's files when the sheet opens. The choice goes into
        // `addCardsChoice_` and is acted on in `handleAddCardsDismiss`.
        auto* content = new FlashcardAddCardsSheet(
            FlashcardAddCardsSheet::occlusionFiles(model_->files(), inputs_.documentsDependencies, model_->setId()),
            [self](const FlashcardAddCardsChoice& choice) {
                if (!self)
                    return;
                self->addCardsChoice_ = choice;
                self->nav_.addCards = false;
                self->sync();
            });
        return new SorvelPeekSheet(localized("Add cards", "Flashcards tab button and sheet title: every way to add cards"),
                                   std::nullopt, content);
    }
    case Sheet::occlusion: {
        const auto& documents = inputs_.documentsDependencies;
        // The add-cards sheet offers no files without this repository, but the field could still
        // be set. An empty sheet with the file's name is returned then, since `sync` passes the
        // result on without a null check.
        if (!documents || !documents->imageOcclusionRepository)
            return peek(nav_.occlusionFile->fileName, new QWidget);
        // The flow runs its exits after it has gone: recorded while the sheet is up, followed
        // at once after.
        OcclusionFlowView::Inputs flow{
            .repository = documents->imageOcclusionRepository,
            .dependencies = *documents,
            .setId = model_->setId(),
            .fileHash = nav_.occlusionFile->id,
            .fileName = nav_.occlusionFile->fileName,
            .onReupload = [self] {
                if (self)
                    self->followOcclusionExit(OcclusionExit{.kind = OcclusionExit::Kind::upload});
            },
            .onOpenFlashcards = [self, fileName = nav_.occlusionFile->fileName](bool review, const QSet<QString>& made) {
                // Without a review to start, an empty exit is passed: the flow closes and the
                // shelf shows. Otherwise the set of new cards goes along, to be reviewed on their
                // own.
                if (self)
                    self->followOcclusionExit(review ? std::optional(OcclusionExit{.kind = OcclusionExit::Kind::review,
                                                                                   .cards = made,
                                                                                   .fileName = fileName})
                                                     : std::nullopt);
            },
            .onOpenQuiz = {},
            .clock = inputs_.reviewerEnvironment.clock,
            .random = inputs_.reviewerEnvironment.random,
            .preferences = inputs_.preferences,
            .urlFetcher = inputs_.urlFetcher,
        };
        if (inputs_.context.onSelectTab)
            flow.onOpenQuiz = [self](const std::optional<QString>& quizId) {
                if (self)
                    self->followOcclusionExit(OcclusionExit{.kind = OcclusionExit::Kind::quiz, .quizId = quizId});
            };
        // The notice goes into the tab's own strip under the shelf, which is still there after the
        // flow's sheet has gone.
        flow.onMadeAndLeft = [self, clock = inputs_.reviewerEnvironment.clock](const QString& made) {
            if (self)
                self->notices_->add(new OcclusionMadeNotice(made, clock));
        };
        // Its own title bar and Close: a peek sheet's close would skip the guarded leave.
        auto* view = new OcclusionFlowView(std::move(flow));
        view->setMinimumSize(560, 560);
        return view;
    }
    }
    return nullptr;
}

// Drops the cached card metas and then follows the exit the drawer recorded, if there is one.
// `exchange` empties the record, so a later plain close does not repeat an old exit.
void FlashcardsTabView::handleDrawerDismiss()
{
    const auto exit = std::exchange(drawerExit_, std::nullopt);
    // Cards may have changed in the drawer: the cached metas go, and a plain close reloads.
    const QPointer<FlashcardsTabView> self(this);
    // With an exit there is no reload from here: a review covers the shelf, for instance, and
    // `rootAppeared` loads again when it is uncovered.
    const bool reloads = !exit;
    // The work holds the repository and set id by value and does not touch the tab, which may be
    // gone before it ends; the completion step checks for that. The load comes after the drop so
    // that it cannot draw on the old metas.
    runTask(
        this, [repository = model_->dependencies().flashcardsRepository, setId = model_->setId()] {
            repository->dropCachedCardMetas(setId);
        },
        [self, reloads] {
            if (self && reloads)
                self->model_->load();
        },
        "flashcards.place.dropCachedMetas");
    if (!exit)
        return;
    switch (exit->kind) {
    case DrawerExit::Kind::review:
        nav_.reviewTile = exit->tile;
        break;
    case DrawerExit::Kind::openPdf: {
        SubjectTabPayload payload;
        payload.fileHash = exit->fileHash;
        payload.page = exit->page;
        payload.open = SubjectOpenTarget::pdf;
        selectTab(SubjectTab::documents, payload);
        break;
    }
    case DrawerExit::Kind::generate:
        nav_.generationFileHash = exit->fileHash;
        nav_.generation = true;
        break;
    }
}

// Turns the pick into the field for the next sheet or screen; the `sync` at the end of `sheetGone`
// opens it. Closing the sheet without a pick leaves the choice empty and nothing follows.
void FlashcardsTabView::handleAddCardsDismiss()
{
    const auto choice = std::exchange(addCardsChoice_, std::nullopt);
    if (!choice)
        return;
    switch (choice->kind()) {
    case FlashcardAddCardsChoice::Kind::newCard:
        nav_.newCard = true;
        break;
    case FlashcardAddCardsChoice::Kind::generate:
        nav_.generationFileHash.reset();
        nav_.generation = true;
        break;
    case FlashcardAddCardsChoice::Kind::importAnki:
        nav_.ankiImport = true;
        break;
    case FlashcardAddCardsChoice::Kind::occlusion:
        // An occlusion choice can be made only from a file, so the optional copied here holds one
        // and `wants` will ask for the sheet.
        nav_.occlusionFile = choice->file();
        break;
    }
}

void FlashcardsTabView::handleOcclusionDismiss()
{
    refreshShelf();
    followRecordedOcclusionExit();
}

// Handles an exit that may arrive before or after the flow's sheet has gone. While `occlusionFile`
// is set the exit is just stored, and `handleOcclusionDismiss` follows it; afterwards it is
// followed here, which then needs its own `sync`. An empty exit replaces any stored one, so
// nothing is followed.
void FlashcardsTabView::followOcclusionExit(std::optional<OcclusionExit> exit)
{
    occlusionExit_ = std::move(exit);
    if (nav_.occlusionFile)
        return; // followed once the sheet has gone
    followRecordedOcclusionExit();
    sync();
}

void FlashcardsTabView::followRecordedOcclusionExit()
{
    // Emptied as it is read, so that the two callers cannot follow the same exit twice.
    const auto exit = std::exchange(occlusionExit_, std::nullopt);
    if (!exit)
        return;
    switch (exit->kind) {
    case OcclusionExit::Kind::upload:
        nav_.pdfUpload = true;
        break;
    // With two new cards, the made-up tile limits the review to those two and bears the file's
    // name as its title. With an empty set there is nothing to limit it to, and the general review
    // opens, as from a link.
    case OcclusionExit::Kind::review:
        // The cards just made, first and alone: not the subject's other cards due before them.
        if (!exit->cards.isEmpty())
            nav_.reviewTile = FlashcardShelfTile{.scope = FlashcardFileScope::cards(exit->cards),
                                                 .name = exit->fileName,
                                                 .kind = FlashcardShelfTile::Kind::pdf};
        else
            nav_.reviewFromLink = true;
        break;
    case OcclusionExit::Kind::quiz: {
        // Without a quiz id the payload stays absent, and the quizzes tab opens without a
        // particular quiz.
        std::optional<SubjectTabPayload> payload;
        if (exit->quizId) {
            payload.emplace();
            payload->quizId = exit->quizId;
        }
        selectTab(SubjectTab::quizzes, payload);
        break;
    }
    }
}

// Drops the cached card metas before loading, so that counts come from current data. The load also
// runs if dropping them fails, so a failure there does not keep the shelf from reloading. `done`
// is handed on to the model's load and is not called if the tab has gone by then.
void FlashcardsTabView::refreshShelf(std::function<void()> done)
{
    const QPointer<FlashcardsTabView> self(this);
    const auto reload = [self, done] {
        if (self)
            self->model_->load(done);
    };
    runTask(
        this, [repository = model_->dependencies().flashcardsRepository, setId = model_->setId()] {
            repository->dropCachedCardMetas(setId);
        },
        reload, [reload](const std::exception_ptr&) { reload(); });
}

// Turns showing, hiding, pushing and popping into one event: the shelf came on screen or left it.
// Calls that change nothing return early, which also ends the recursion, since `sync` calls this
// method and this method calls `sync`.
void FlashcardsTabView::updateRootPresence()
{
    const bool onScreen = isVisible() && stack_->currentWidget() == root_;
    if (onScreen == shelfOnScreen_)
        return;
    // Stored before the calls below, which read it: `showsShelfTutorial` needs the new value, and
    // a nested call must find nothing left to do.
    shelfOnScreen_ = onScreen;
    if (onScreen)
        rootAppeared();
    // The tutorial follows the root's presence.
    sync();
}

// Runs each time the shelf comes back into view, so counts are fresh after a review. A tab switch
// left by a reviewer is delivered here, while the payload the place was opened with is applied the
// first time only.
void FlashcardsTabView::rootAppeared()
{
    model_->load();
    deliverSelectionAfterPop();
    if (!payloadApplied_) {
        // Set before the payload is applied, because applying it tells the consumer and syncs, and
        // either can lead back here or into `apply`.
        payloadApplied_ = true;
        applyPayload(inputs_.context.payload);
    }
}

void FlashcardsTabView::returnToFirstScreen()
{
    // The list and the uploads give way; a review under way stays (it leaves by its own buttons).
    if (nav_.returnToFirstScreen())
        sync();
}

// Takes in a new context for a place that already exists. Both comparisons need the old context,
// so they come before it is replaced, and `applyPayload` uses the new context's callbacks, so it
// comes after. A payload equal to the last one is not applied again, but the same payload after an
// empty one counts as new.
void FlashcardsTabView::apply(const SubjectFlashcardsTabContext& context)
{
    const bool reload = context.refreshToken != inputs_.context.refreshToken;
    const bool newPayload = context.payload && context.payload != inputs_.context.payload;
    inputs_.context = context;
    if (reload)
        model_->load();
    // Before the root first appeared, its appearance applies the payload.
    if (newPayload && payloadApplied_)
        applyPayload(context.payload);
}

void FlashcardsTabView::showEvent(QShowEvent* event)
{
    // The base class goes first here and in `hideEvent`; the presence is then worked out from the
    // widget's visibility and the current screen, not from the event.
    QWidget::showEvent(event);
    updateRootPresence();
}

void FlashcardsTabView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateRootPresence();
}

// Keys arrive here when the tab has the focus or a focused control inside it passed them on.
// Refresh works on the shelf alone; over a pushed screen the key goes on to the base class.
void FlashcardsTabView::keyPressEvent(QKeyEvent* event)
{
    // Pull to refresh.
    if (event->matches(QKeySequence::Refresh) && stack_->currentWidget() == root_) {
        refreshShelf();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Turns a payload into navigation fields. A review link wins over a plan task if both are present.
// The task id is trimmed, so " t7 " opens "t7", while a blank one leaves the payload unconsumed
// and the screen as it was.
void FlashcardsTabView::applyPayload(const std::optional<SubjectTabPayload>& payload)
{
    if (!payload)
        return;
    if (payload->review.value_or(false)) {
        nav_.reviewFromLink = true;
    } else {
        const QString taskId = payload->planTaskId.value_or(QString()).trimmed();
        if (taskId.isEmpty())
            return;
        nav_.planTaskId = taskId;
        nav_.observedGeneration = payload->observedProgressResetGeneration;
    }
    // The argument may refer to the payload inside `inputs_.context`, which this callback can lead
    // to being replaced. Everything needed has been copied into `nav_` by now, and `payload` must
    // not be read after this line.
    if (inputs_.context.onConsumePayload)
        inputs_.context.onConsumePayload();
    sync();
}

// Chooses the tab and payload for a plan's next task. The checks run in order and the first match
// wins: a reading task goes home whatever its launcher says, and a quiz task whose launcher is
// "open_document" goes to the documents, not the quizzes. Without a launcher the intent is empty
// and matches nothing, so the kind decides.
std::pair<SubjectTab, std::optional<SubjectTabPayload>> FlashcardsTabView::nextTaskSelection(const SubjectPlanTask& task)
{
    const QString intent = task.launcher ? task.launcher->kind : QString();
    const std::optional<qint64> startPage = task.startPage();
    SubjectTabPayload planned;
    planned.planTaskId = task.id;
    planned.observedProgressResetGeneration = task.observedProgressResetGeneration;
    planned.fileHash = task.primaryFileHash();
    // Moves the start page up by one and keeps it at 1 or above: 0 becomes 1, 4 becomes 5, and -3
    // gives 1. A task without a start page leaves the payload's page unset.
    if (startPage)
        planned.page = std::max<qint64>(1, *startPage + 1);
    const PlanTaskKindCase kind = task.kind.value;
    if (kind == PlanTaskKindCase::read_section)
        return {SubjectTab::home, planned};
    if (intent == QLatin1String("open_document")) {
        // Carries the file, the page and the target alone; the task's id and generation are left
        // out.
        SubjectTabPayload document;
        document.fileHash = planned.fileHash;
        document.page = planned.page;
        document.open = SubjectOpenTarget::pdf;
        return {SubjectTab::documents, document};
    }
    if (intent == QLatin1String("generate_quiz") || kind == PlanTaskKindCase::quiz
        || kind == PlanTaskKindCase::understanding_check || kind == PlanTaskKindCase::thinking_check)
        return {SubjectTab::quizzes, planned};
    if (intent == QLatin1String("open_review_queue") || kind == PlanTaskKindCase::review_flashcards)
        return {SubjectTab::flashcards, planned};
    if (intent == QLatin1String("chat") || intent == QLatin1String("open_pelorn_prompt")
        || kind == PlanTaskKindCase::chat_reflection)
        return {SubjectTab::chat, planned};
    // No rule matched, so home opens without a payload that would point it at this task.
    return {SubjectTab::home, std::nullopt};
}

void FlashcardsTabView::openNextTask(const SubjectPlanTask& task)
{
    const auto [tab, payload] = nextTaskSelection(task);
    selectTab(tab, payload);
}

// Does nothing when the context offers no way to select a tab, so callers need not check.
void FlashcardsTabView::selectTab(SubjectTab tab, const std::optional<SubjectTabPayload>& payload)
{
    if (inputs_.context.onSelectTab)
        inputs_.context.onSelectTab(tab, payload);
}

// Stores the selection before clearing the fields, because `sync` may uncover the shelf and
// deliver it within the same call. If another pushed screen is still up underneath, the selection
// waits until the shelf itself is showing.
void FlashcardsTabView::selectTabAfterPop(SubjectTab tab, const std::optional<SubjectTabPayload>& payload)
{
    selectionAfterPop_ = std::pair{tab, payload};
    nav_.planTaskId.reset();
    nav_.reviewFromLink = false;
    nav_.autoStartReview = false;
    sync();
}

void FlashcardsTabView::deliverSelectionAfterPop()
{
    // Emptied before it is used: selecting a tab can hide and show this place again, and a
    // selection still stored would then send the learner away a second time.
    const auto selection = std::exchange(selectionAfterPop_, std::nullopt);
    if (selection)
        selectTab(selection->first, selection->second);
}

} // namespace sorvel

#include "moc_FlashcardsTabView.cpp"
