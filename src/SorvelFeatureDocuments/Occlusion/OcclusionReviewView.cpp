/*
 * Builds the review column and keeps three parts of it in step with the view model: the page for
 * the session's position, the notes on skipped figures and the make bar. The constructor gives
 * each part a watcher that compares a small value taken from the model and calls the part's render
 * method, and it renders each part once itself. Pages are built on demand under a key of kind and
 * figure, and the boards among them are also tracked in a list, through which keys and Escape's
 * step back reach the visible one.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionReviewView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionMakeBar.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionRailView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionSplitView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionWaitView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Position = OcclusionReviewSession::Position;
using Phase = OcclusionReviewFigure::Phase::Kind;

// A skipped figure's note on a muted rounded card: what became of it, Why (a dropped figure's
// explanation, one open at a time) and Dismiss.
class SkippedNote final : public QWidget {
public:
    // The icon is chosen here from the figure's state at creation, while the texts and the Why
    // button are filled by set(), which has to run before the note can be read.
    SkippedNote(OcclusionFlowViewModel* model, const QString& figureId, bool dropped, std::function<void()> toggleWhy)
    {
        setObjectName(QStringLiteral("occlusion.skipped.") + figureId);
        auto* layout = column(this, 6);
        layout->setContentsMargins(16, 4, 0, 4);
        auto* line = new QWidget;
        auto* lineLayout = row(line, 8);
        lineLayout->addWidget(new SymbolView(dropped ? QStringLiteral("minus.circle") : QStringLiteral("exclamationmark.circle"),
                                             [] { return Theme::Typography::font(TextStyle::footnote); },
                                             Theme::Colors::textSecondary()),
                              0, Qt::AlignVCenter);
        text_ = label({}, TextStyle::footnote, Theme::Colors::textPrimary());
        text_->setObjectName(QStringLiteral("occlusion.skipped.text"));
        lineLayout->addWidget(text_, 1, Qt::AlignVCenter);
        why_ = button(text("Why"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.skipped.why"), std::move(toggleWhy));
        lineLayout->addWidget(why_);
        // The note does not remove itself: dismissing changes the model's list of skipped figures,
        // and renderNotes() then gives the rows without it.
        lineLayout->addWidget(symbolButton(QStringLiteral("xmark"), text("Dismiss"), QStringLiteral("occlusion.skipped.dismiss"),
                                           [model, figureId] { model->dismissNote(figureId); }));
        layout->addWidget(line);
        explanation_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
        explanation_->setObjectName(QStringLiteral("occlusion.skipped.explanation"));
        explanation_->setContentsMargins(0, 0, 16, 8);
        // Hidden until set() opens it, so that a closed note takes only the height of its line.
        explanation_->hide();
        layout->addWidget(explanation_);
    }

    // Brings the note in line with the figure and with whether it is the open one. It can be
    // called any number of times, for a fresh note as well as for one already listed.
    void set(const OcclusionReviewFigure& figure, bool open)
    {
        const bool dropped = figure.phase.kind == Phase::dropped;
        text_->setText(dropped ? OcclusionQueueRules::droppedFigureNote(figure.pageNumber())
                               : text("%1 could not be read.").arg(pageText(figure.pageIndex)));
        why_->setText(open ? text("Hide") : text("Why"));
        why_->setVisible(dropped);
        if (open && dropped)
            explanation_->setText(text("%1 Nothing was made from it.").arg(OcclusionVisibleText::summary(figure.visibleCounts)));
        // Both conditions count: a figure that could not be read has no Why button, so it never
        // shows an explanation either.
        explanation_->setVisible(open && dropped);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 14), Theme::Colors::surfaceMuted().current());
    }

private:
    ThemedText* text_ = nullptr;
    SorvelButton* why_ = nullptr;
    ThemedText* explanation_ = nullptr;
};

// The bar gives way while a label is being fixed or drawn, or a fix target is set. The watcher and
// renderMakeBar() both ask this function, so what triggers a render and what the render decides
// cannot drift apart.
bool makeBarShown(const OcclusionFlowViewModel& model)
{
    const OcclusionBoardState& board = model.board();
    return model.currentFigure() && !board.fixing && !board.drawing && !board.fixTarget;
}

} // namespace

OcclusionReviewView::OcclusionReviewView(OcclusionFlowViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("occlusion.review"));
    auto* rail = new QWidget;
    auto* railLayout = column(rail, 0);
    railLayout->setContentsMargins(24, 10, 24, 10);
    railLayout->addWidget(new OcclusionRailView(viewModel_));

    auto* body = new QWidget;
    auto* bodyLayout = column(body, 16);
    bodyLayout->setContentsMargins(24, 10, 24, 24);
    // A dismissed note hands the keyboard to the next note, else the one before, else (none named)
    // to the board's next step.
    notes_ = new SorvelKeyedBox;
    notes_->setSpacing(16);
    bodyLayout->addWidget(notes_);
    position_ = new Pages;
    bodyLayout->addWidget(position_);
    // Takes up the spare height, so short content stays at the top of the column.
    bodyLayout->addStretch(1);
    scroll_ = scrollArea(body);
    scroll_->setObjectName(QStringLiteral("occlusion.review.scroll"));

    barHolder_ = new QWidget;
    auto* barLayout = column(barHolder_, 0);
    // Starts without a figure and hidden; renderMakeBar() gives it one. It sits outside the scroll
    // area, so it stays in place while the column scrolls.
    makeBar_ = new OcclusionMakeBar(viewModel_, QString());
    makeBar_->hide();
    barLayout->addWidget(makeBar_);
    auto* layout = column(this, 0);
    layout->addWidget(rail);
    layout->addWidget(scroll_, 1);
    layout->addWidget(barHolder_);

    auto* make = new QAction(this);
    make->setObjectName(QStringLiteral("occlusion.makeShortcut"));
    // Qt reports the main Return key and the keypad's Enter as different keys, so both are listed.
    make->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    make->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(make, &QAction::triggered, this, [this] {
        // The action stays enabled while the bar is hidden, so this test is what keeps the
        // shortcut from making anything during a fix or a drawing.
        if (makeBar_->isVisible())
            makeBar_->makeIfEnabled();
    });
    addAction(make);

    onPartChanged(viewModel_, this, [model = viewModel_] { return model->session().position(); },
                  [this] { renderPosition(); });
    onPartChanged(viewModel_, this,
                  [model = viewModel_] { return model->skippedFigures(); },
                  [this] { renderNotes(); });
    onPartChanged(viewModel_, this,
                  [model = viewModel_] {
                      const auto current = model->currentFigure();
                      // The third value is there for the scroll lock. When a drawing gets its
                      // draft, the first two stay (false, same figure) and only the third goes
                      // from true to false; without it the column would stay locked.
                      return std::tuple(makeBarShown(*model), current ? current->id : QString(),
                                        model->board().drawing && !model->board().draft);
                  },
                  [this] { renderMakeBar(); });
    // The make bar must exist by now, because a board page built here is handed it.
    renderPosition();
    renderNotes();
    renderMakeBar();
}

// Qt passes a key the focused child ignored up to its parents, so this sees what the children left
// over. Once a panel takes the key, nothing further is tried.
void OcclusionReviewView::keyPressEvent(QKeyEvent* event)
{
    for (OcclusionQueuePanel* panel : shownPanels())
        if (panel->takeCardKey(event))
            return;
    // The board's undo, for the keyboard on the make bar or the rail.
    if (event->matches(QKeySequence::Undo))
        for (QAction* undo : findChildren<QAction*>(QStringLiteral("occlusion.undoShortcut")))
            if (undo->parentWidget() && undo->parentWidget()->isVisible()) {
                // Boards of other figures may be kept with an undo action of the same name; the
                // visible parent singles out the one on screen.
                undo->trigger();
                return event->accept();
            }
    QWidget::keyPressEvent(event);
}

bool OcclusionReviewView::takeBackOneStep()
{
    // Visibility is tested before the call, so a kept but hidden board never loses a step.
    for (const QPointer<OcclusionBoardView>& board : std::as_const(boards_))
        if (board && board->isVisible() && board->takeBackOneStep())
            return true;
    return false;
}

QList<OcclusionQueuePanel*> OcclusionReviewView::shownPanels() const
{
    QList<OcclusionQueuePanel*> panels;
    // A QPointer turns null once its board is deleted, and a board may have no panel, so both are
    // checked before visibility.
    for (const QPointer<OcclusionBoardView>& board : std::as_const(boards_))
        if (OcclusionQueuePanel* panel = board ? board->queuePanel() : nullptr; panel && panel->isVisible())
            panels << panel;
    return panels;
}

bool OcclusionReviewView::scrolls() const
{
    // Reads the flag that renderMakeBar() sets. It tells whether scrolling is allowed, not whether
    // the content is taller than the view.
    return scroll_->verticalScrollBar()->isEnabled();
}

QWidget* OcclusionReviewView::positionPage(const Position& position)
{
    // The key is the kind's number, a colon and the figure id. renderPosition() takes the id back
    // out of it, so the two must change together.
    return position_->page(QString::number(int(position.kind)) + u':' + position.figureId, [&]() -> QWidget* {
        switch (position.kind) {
        case Position::Kind::wait:
            return new OcclusionWaitView(viewModel_, position.figureId);
        case Position::Kind::split:
            return new OcclusionSplitView(viewModel_, position.figureId);
        case Position::Kind::board: {
            auto* board = new OcclusionBoardView(viewModel_, position.figureId, makeBar_);
            // Clears the entries of deleted boards before adding one, so the list does not grow
            // with dead pointers.
            boards_.removeAll(nullptr);
            boards_ << board;
            return board;
        }
        case Position::Kind::done:
            break;
        }
        // The done position gets a spinner, with a minimum height so the column does not collapse
        // around it.
        auto* page = new QWidget;
        page->setMinimumHeight(160);
        auto* layout = column(page, 0);
        layout->addWidget(new PulsingRingsIndicator, 0, Qt::AlignCenter);
        return page;
    });
}

void OcclusionReviewView::renderPosition()
{
    const Position position = viewModel_->session().position();
    // The pages of figures the session no longer holds (split into others) go.
    position_->dropPages([this](const QString& key) {
        // Everything after the first colon is the id, so an id such as "a:b" survives whole. A key
        // without an id belongs to no figure and its page is kept.
        const QString figureId = key.section(u':', 1);
        return figureId.isEmpty() || viewModel_->session().figure(figureId).has_value();
    });
    // Without this test a board would be built for a figure the session does not hold; a null page
    // is shown instead.
    const bool showsFigure = position.kind != Position::Kind::board || viewModel_->session().figure(position.figureId);
    QWidget* next = showsFigure ? positionPage(position) : nullptr;
    // Another figure: the keyboard on the board or the make bar (a make that moved on) goes on into
    // the next figure's board, not up to the rail or the sheet's Close.
    QWidget* focus = QApplication::focusWidget();
    // Read before the stored id is updated below. The stored id starts empty, so the first figure
    // counts as another one too.
    const bool anotherFigure = position.figureId != positionFigureId_;
    const bool goesOn = anotherFigure && focus
                        && (position_->isAncestorOf(focus) || barHolder_->isAncestorOf(focus) || focus == this);
    // Another figure opens at its top, its title and figure in view, the keyboard landing on its
    // next step below them without scrolling them away (the same figure read, split or decided
    // keeps the place).
    if (anotherFigure) {
        positionFigureId_ = position.figureId;
        KeyboardConventions::holdTopAsItOpens(scroll_, [this] {
            for (OcclusionQueuePanel* panel : shownPanels())
                panel->bringStepIntoView();
        });
    }
    position_->showPage(next);
    // A page with no control yet (a figure still read) is no place for the keyboard: it waits on
    // the review's first control for the board's next step.
    focus = QApplication::focusWidget();
    // Focus that already landed on a control inside the new page is left alone. A widget is not
    // its own ancestor in Qt, so focus on the bare page needs the second test, which applies even
    // when the figure is the same.
    if ((goesOn && !(next && focus && next->isAncestorOf(focus))) || (next && focus == next))
        KeyboardConventions::landIn(this);
}

void OcclusionReviewView::renderNotes()
{
    const QList<OcclusionReviewFigure> skipped = viewModel_->skippedFigures();
    const auto update = [this](SkippedNote& note, const OcclusionReviewFigure& figure) { note.set(figure, openNote_ == figure.id); };
    notes_->setRows(
        skipped, [](const OcclusionReviewFigure& figure) { return figure.id; },
        [this, update](const OcclusionReviewFigure& figure) {
            auto* note = new SkippedNote(viewModel_, figure.id, figure.phase.kind == Phase::dropped, [this, id = figure.id] {
                // One id is stored, so opening a note closes the other: with A open, Why on B
                // stores B, and the render below closes A. Pressing again on B clears it.
                openNote_ = openNote_ == id ? std::nullopt : std::optional(id);
                // The open note is this view's own state, which the model's watcher does not see,
                // so the notes are rendered by hand.
                renderNotes();
            });
            // A new note is filled before it is handed over, so it never appears with empty texts.
            update(*note, figure);
            return note;
        },
        update);
}

void OcclusionReviewView::renderMakeBar()
{
    const OcclusionBoardState& board = viewModel_->board();
    // Dragging out a missed label's box must not scroll the column.
    scroll_->verticalScrollBar()->setEnabled(!(board.drawing && !board.draft));
    const auto current = viewModel_->currentFigure();
    if (!makeBarShown(*viewModel_) || !current) {
        // Away while a label is fixed or drawn, the bar keeps its room: the column does not grow
        // under the board, whose buttons stay where they were.
        barHolder_->setMinimumHeight(current && !makeBar_->isHidden() ? makeBar_->height() : 0);
        makeBar_->hide();
        return;
    }
    // The bar brings its own height again, so the reserved room is released.
    barHolder_->setMinimumHeight(0);
    // Set before the bar is shown, so it does not come up with the previous figure.
    makeBar_->setFigure(current->id);
    makeBar_->show();
}

} // namespace sorvel

#include "moc_OcclusionReviewView.cpp"
