/*
 * Lays out the review of one figure: a header with title, made badge and actions above an area
 * with the figure and the queue panel. The constructor builds the parts once; renderHeader() and
 * renderArea() then set texts, places and visibility from the session and the board, and can run
 * again at any time. Two watchers call them when the values they name change, and crossing the
 * regular width calls both. Buttons change the view model's state instead of the widgets, so a
 * click takes effect here through those watchers.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardView.h"

#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QBoxLayout>
#include <QMenu>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

bool saving(const OcclusionReviewFigure& figure)
{
    return figure.commit.kind == OcclusionReviewFigure::Commit::Kind::saving;
}

} // namespace

OcclusionBoardView::OcclusionBoardView(OcclusionFlowViewModel* viewModel, QString figureId, OcclusionMakeBar* makeBar, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figureId_(std::move(figureId)), makeBar_(makeBar)
{
    setObjectName(QStringLiteral("occlusion.board"));
    auto* layout = column(this, 16);
    buildHeader();
    buildArea();
    layout->addWidget(header_);
    layout->addWidget(area_);
    auto* undo = new QAction(this);
    undo->setObjectName(QStringLiteral("occlusion.undoShortcut"));
    undo->setShortcut(QKeySequence::Undo);
    // Works while the keyboard is in the board or one of its children, so Undo elsewhere in the
    // window is left alone.
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is not tied to the undo button's enabled state, so it asks canUndo() itself and
    // does nothing without a current figure.
    connect(undo, &QAction::triggered, viewModel_, [this] {
        const auto current = viewModel_->currentFigure();
        if (current && viewModel_->session().canUndo(current->id))
            viewModel_->undoBoard();
    });
    addAction(undo);
    // The labels are not among these values, so a decision on a label does not by itself render
    // the header again.
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figureId_] {
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure ? std::optional(std::tuple(figure->title, figure->pageIndex, figure->made,
                                                                          figure->edited, figure->commit))
                                               : std::nullopt,
                                        model->session().canUndo(id), model->board().drawing, model->board().showHidden);
                  },
                  [this] { renderHeader(); });
    // Just what decides visibility and the saving state; the figure widget follows its labels
    // through a watcher of its own.
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figureId_] {
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure.has_value() && saving(*figure), model->board().drawing,
                                        model->board().figureOpen);
                  },
                  [this] { renderArea(); });
    // The builders leave the header's texts empty and the area's parts hidden; these two calls
    // fill them in.
    renderHeader();
    renderArea();
}

// "edited" goes before the count: a figure with 5 cards made and then changed reads "edited", not
// "5 cards made". The text is empty when nothing was made, which is also when renderHeader() hides
// the badge.
QString OcclusionBoardView::madeBadgeText(const OcclusionReviewFigure& figure)
{
    if (!figure.made)
        return {};
    if (figure.edited)
        return text("edited");
    const int count = int(figure.made->count);
    return figure.made->quizId ? counted("%Ln question made", "%Ln questions made", count)
                                : counted("%Ln card made", "%Ln cards made", count);
}

void OcclusionBoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Just crossing regularWidth renders anew; other resizes end at the comparison below. A width
    // equal to regularWidth counts as side by side.
    const bool stacked = width() < regularWidth;
    if (stacked == stacked_)
        return;
    stacked_ = stacked;
    renderHeader();
    renderArea();
}

void OcclusionBoardView::buildHeader()
{
    // Has no parent yet; the constructor's layout takes it over when it is added.
    header_ = new QWidget;
    auto* layout = row(header_, 8);
    auto* titles = new QWidget;
    auto* titleColumn = column(titles, 2);
    title_ = label({}, TextStyle::subheadline, Theme::Colors::textPrimary(), Weight::semibold);
    title_->setMaximumLines(2);
    title_->setObjectName(QStringLiteral("occlusion.boardTitle"));
    titleColumn->addWidget(title_);
    auto* pageLine = new QWidget;
    auto* pageRow = row(pageLine, 6);
    page_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    pageRow->addWidget(page_);
    badge_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption2;
        look.labelColor = Theme::Colors::textPrimary();
        look.padding = {6, 2, 6, 2};
        look.shape = SorvelShape::capsuleShape();
        look.fill = Theme::Colors::surfaceMuted();
        return look;
    });
    badge_->setObjectName(QStringLiteral("occlusion.madeBadge"));
    // The badge is a button for its looks alone, so it takes neither the keyboard nor the mouse.
    badge_->setFocusPolicy(Qt::NoFocus);
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge_->hide();
    pageRow->addWidget(badge_);
    pageRow->addStretch(1);
    titleColumn->addWidget(pageLine);
    layout->addWidget(titles, 1);
    // Drawn muted while it is off: nothing to undo, or the figure saving.
    undo_ = new SorvelButton(QString(), [](const SorvelButton& button) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.labelColor = button.isEnabled() ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary().opacity(0.5);
        return look;
    });
    undo_->setSymbol(QStringLiteral("arrow.uturn.backward"));
    undo_->setAccessibleName(text("Undo"));
    undo_->setObjectName(QStringLiteral("occlusion.undo"));
    // Needs no canUndo() test like the shortcut's, because renderHeader() turns the button off
    // when there is nothing to undo.
    connect(undo_, &SorvelButton::clicked, viewModel_, [model = viewModel_] { model->undoBoard(); });
    layout->addWidget(undo_, 0, Qt::AlignTop);

    // The inline buttons and the menu entries share these two handlers, so both forms of the
    // header do the same.
    const auto toggleDrawing = [model = viewModel_] { model->toggleDrawing(); };
    const auto toggleOther = [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& board) { board.showHidden = !board.showHidden; });
    };
    // From the regular width on, the board's actions stand in the header; below it, in a menu.
    inlineActions_ = new QWidget;
    auto* inlineRow = row(inlineActions_, 6);
    // Created without a title, since the wording depends on the board's state and is set by
    // renderHeader().
    draw_ = button({}, SorvelGhostButtonStyle{}, QStringLiteral("occlusion.missedLabel"), toggleDrawing);
    inlineRow->addWidget(draw_);
    other_ = button({}, SorvelGhostButtonStyle{}, QStringLiteral("occlusion.otherText"), toggleOther);
    inlineRow->addWidget(other_);
    layout->addWidget(inlineActions_, 0, Qt::AlignTop);
    more_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.labelColor = Theme::Colors::textPrimary();
        return look;
    });
    more_->setSymbol(QStringLiteral("ellipsis"));
    more_->setAccessibleName(text("More"));
    more_->setObjectName(QStringLiteral("occlusion.more"));
    auto* menu = new QMenu(more_);
    menu->setObjectName(QStringLiteral("occlusion.moreMenu"));
    drawAction_ = menu->addAction(QString(), viewModel_, toggleDrawing);
    // The menu entries carry the same object names as the inline buttons, so a lookup by name
    // needs the type as well to tell them apart.
    drawAction_->setObjectName(QStringLiteral("occlusion.missedLabel"));
    otherAction_ = menu->addAction(QString(), viewModel_, toggleOther);
    otherAction_->setObjectName(QStringLiteral("occlusion.otherText"));
    connect(more_, &SorvelButton::clicked, menu, [this, menu] { menu->popup(more_->mapToGlobal(QPoint(0, more_->height()))); });
    layout->addWidget(more_, 0, Qt::AlignTop);
}

void OcclusionBoardView::buildArea()
{
    area_ = new QWidget;
    grid_ = new QGridLayout(area_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(24);
    grid_->setVerticalSpacing(16);
    // Column 0 takes the spare width, so side by side the figure grows while the panel keeps its
    // own width.
    grid_->setColumnStretch(0, 1);
    // The session may not have the figure; an empty one is then used to build the widgets, and
    // renderArea() keeps the area hidden.
    const auto figure = viewModel_->session().figure(figureId_);
    const OcclusionReviewFigure shown = figure ? *figure : OcclusionReviewFigure{};
    figure_ = new OcclusionBoardFigure(viewModel_, shown, false);
    collapse_ = button(text("Collapse figure"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.collapseFigure"), [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.figureOpen = false; });
    });
    collapse_->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"));
    // Lets eventFilter() see when the layout moves or resizes the Collapse button.
    collapse_->installEventFilter(this);
    auto* preview = new QWidget;
    auto* previewColumn = column(preview, 6);
    auto* thumbnail = new OcclusionBoardFigure(viewModel_, shown, true);
    thumbnail->setMaximumHeight(150);
    previewColumn->addWidget(thumbnail);
    auto* hint = new SorvelButton(text("Tap to enlarge"), [](const SorvelButton&) {
        ButtonLook look;
        look.textStyle = TextStyle::caption;
        look.weight = Weight::regular;
        look.labelColor = Theme::Colors::textSecondary();
        look.expands = true;
        return look;
    });
    hint->setSymbol(QStringLiteral("arrow.up.left.and.arrow.down.right"));
    // The hint lies inside the enlarge button and lets the mouse through, as the thumbnail does,
    // so a click on either reaches the button around them.
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    previewColumn->addWidget(hint);
    enlarge_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fullWidth = true;
        return look;
    });
    enlarge_->setContent(preview);
    enlarge_->setObjectName(QStringLiteral("occlusion.enlargeFigure"));
    connect(enlarge_, &SorvelButton::clicked, viewModel_, [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& b) { b.figureOpen = true; });
    });
    panel_ = new OcclusionQueuePanel(viewModel_, shown, stacked_, makeBar_);
    // The figure has no parent until renderArea() puts it in the grid; shown before that, it would
    // open as a window of its own.
    for (QWidget* part : {figure_, static_cast<QWidget*>(collapse_), static_cast<QWidget*>(enlarge_), static_cast<QWidget*>(panel_)})
        part->hide();
}

// Undoes the innermost step and tells whether there was one, so the caller can go on with its own
// step on false. The panel goes first; if it has nothing to cancel, an enlarged figure on a
// stacked board collapses. While drawing, the figure shows whatever figureOpen says, so the flag
// is left alone.
bool OcclusionBoardView::takeBackOneStep()
{
    if (panel_->cancel())
        return true;
    const OcclusionBoardState& board = viewModel_->board();
    if (!stacked_ || !board.figureOpen || board.drawing)
        return false;
    viewModel_->changeBoard([](OcclusionBoardState& b) { b.figureOpen = false; });
    return true;
}

void OcclusionBoardView::renderHeader()
{
    const auto figure = viewModel_->session().figure(figureId_);
    if (!figure) {
        header_->hide();
        return;
    }
    title_->setText(figure->title);
    page_->setText(pageText(figure->pageIndex));
    badge_->setText(madeBadgeText(*figure));
    badge_->setVisible(figure->made.has_value());
    const bool canUndo = viewModel_->currentFigure() && viewModel_->session().canUndo(figureId_);
    const bool drawing = viewModel_->board().drawing;
    const QString drawTitle = drawing ? text("Stop adding") : text("Missed label");
    const QString otherTitle = viewModel_->board().showHidden ? text("Hide other text") : text("Show other text");
    // Button and menu entry both get the new title, whichever is shown, so a change of width just
    // has to swap them.
    draw_->setText(drawTitle);
    draw_->setSymbol(drawing ? QStringLiteral("xmark") : QStringLiteral("plus"));
    other_->setText(otherTitle);
    drawAction_->setText(drawTitle);
    otherAction_->setText(otherTitle);
    QWidget* shownActions = stacked_ ? static_cast<QWidget*>(more_) : inlineActions_;
    shownActions->show();
    (stacked_ ? inlineActions_ : static_cast<QWidget*>(more_))->hide();
    setEnabledKeepingKeyboard(undo_, canUndo && !saving(*figure));
    // Disabling a widget disables its children too, so drawing, other text and the menu button are
    // all off until the save ends.
    setEnabledKeepingKeyboard(header_, !saving(*figure));
    header_->show();
}

void OcclusionBoardView::renderArea()
{
    const auto figure = viewModel_->session().figure(figureId_);
    if (!figure) {
        area_->hide();
        return;
    }
    const OcclusionBoardState& board = viewModel_->board();
    // Both are taken before anything is moved or hidden, because Qt passes the focus on when a
    // focused widget is hidden and its former place would then be lost.
    const KeyboardConventions::KeyboardBefore onEnlarge(enlarge_);
    const KeyboardConventions::KeyboardBefore onCollapse(collapse_);
    // Widgets change their grid cells just when the arrangement differs from the last one; other
    // renders only show, hide and enable them.
    if (arrangedStacked_ != stacked_) {
        arrangedStacked_ = stacked_;
        for (QWidget* part : {figure_, static_cast<QWidget*>(collapse_), static_cast<QWidget*>(enlarge_), static_cast<QWidget*>(panel_)})
            grid_->removeWidget(part);
        if (!stacked_) {
            grid_->addWidget(figure_, 0, 0, Qt::AlignTop);
            panel_->setFixedWidth(380);
            grid_->addWidget(panel_, 0, 1, Qt::AlignTop);
        } else {
            grid_->addWidget(figure_, 0, 0);
            grid_->addWidget(collapse_, 1, 0, Qt::AlignLeft);
            grid_->addWidget(enlarge_, 2, 0);
            // setFixedWidth() sets both the minimum and the maximum, so both must be lifted here
            // or the panel would stay 380 wide in the single column.
            panel_->setMinimumWidth(0);
            panel_->setMaximumWidth(QWIDGETSIZE_MAX);
            grid_->addWidget(panel_, 3, 0);
        }
        panel_->setCompact(stacked_);
    }
    // Drawing needs the full figure, so it shows even with figureOpen unset. On a stacked board
    // with neither flag set, the thumbnail button shows instead.
    const bool figureShown = !stacked_ || board.figureOpen || board.drawing;
    const bool collapseShown = stacked_ && figureShown && !board.drawing;
    // Turns on when Collapse replaces a visible Enlarge and stays on while Collapse is shown.
    // Narrowing the window with figureOpen already set leaves it off, as Enlarge was not visible.
    // It has to be worked out before the loops below change what is visible.
    collapseToView_ = collapseShown && (collapseToView_ || enlarge_->isVisible());
    // The keyboard handover below reads entries 1 and 2 by position, so Collapse and Enlarge must
    // keep their places.
    const std::pair<QWidget*, bool> parts[] = {{figure_, figureShown},
                                               {collapse_, stacked_ && figureShown && !board.drawing},
                                               {enlarge_, stacked_ && !figureShown},
                                               {panel_, true}};
    // What comes in the place of what goes shows first; enlarging and collapsing hand the keyboard
    // to each other.
    for (const auto& [part, shown] : parts)
        if (shown)
            part->show();
    if (!parts[2].second && collapse_->isVisible())
        onEnlarge.handTo(collapse_);
    if (!parts[1].second && enlarge_->isVisible())
        onCollapse.handTo(enlarge_);
    for (const auto& [part, shown] : parts)
        if (!shown)
            part->hide();
    // Covers figure and panel together, so neither takes input while the figure is being saved.
    setEnabledKeepingKeyboard(area_, !saving(*figure));
    area_->show();
}

bool OcclusionBoardView::eventFilter(QObject* watched, QEvent* event)
{
    // The enlarged figure pushes its Collapse down as it lays out (and again as its picture comes):
    // each place it gets is brought into view, so the way back is never under the page's edge.
    const auto type = event->type();
    // With collapseToView_ off, the page stays where the learner scrolled it. Without a scroll
    // area around the button nothing happens.
    if (watched == collapse_ && collapseToView_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        if (QScrollArea* page = pageAround(collapse_))
            page->ensureWidgetVisible(collapse_, 0, 12);
    // The filter just watches: the event still goes on to the button, which needs it for its own
    // layout and painting.
    return QWidget::eventFilter(watched, event);
}

} // namespace sorvel

#include "moc_OcclusionBoardView.cpp"
