#include "SorvelFeatureDocuments/Occlusion/OcclusionReviewView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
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

// The muted rounded card of a skipped figure's note.
class NoteCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 14), Theme::Colors::surfaceMuted().current());
    }
};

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
    notesHolder_ = new QWidget;
    auto* notesColumn = column(notesHolder_, 0);
    auto* notes = new QWidget;
    notesLayout_ = column(notes, 16);
    notesColumn->addWidget(notes);
    // A dismissed note hands the keyboard to the next note, else the one before, else (none named)
    // to the board's next step.
    KeyboardConventions::setSuccessor(notesHolder_, [this]() -> QWidget* { return noteSuccessor_; });
    bodyLayout->addWidget(notesHolder_);
    position_ = new Pages;
    bodyLayout->addWidget(position_);
    bodyLayout->addStretch(1);
    scroll_ = scrollArea(body);
    scroll_->setObjectName(QStringLiteral("occlusion.review.scroll"));

    barHolder_ = new QWidget;
    auto* barLayout = column(barHolder_, 0);
    makeBar_ = new OcclusionMakeBar(viewModel_, QString());
    makeBar_->hide();
    barLayout->addWidget(makeBar_);
    auto* layout = column(this, 0);
    layout->addWidget(rail);
    layout->addWidget(scroll_, 1);
    layout->addWidget(barHolder_);

    auto* make = new QAction(this);
    make->setObjectName(QStringLiteral("occlusion.makeShortcut"));
    make->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    make->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(make, &QAction::triggered, this, [this] {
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
                      return std::tuple(makeBarShown(*model), current ? current->id : QString(),
                                        model->board().drawing && !model->board().draft);
                  },
                  [this] { renderMakeBar(); });
    renderPosition();
    renderNotes();
    renderMakeBar();
}

void OcclusionReviewView::keyPressEvent(QKeyEvent* event)
{
    for (OcclusionQueuePanel* panel : findChildren<OcclusionQueuePanel*>())
        if (panel->isVisible() && panel->takeCardKey(event))
            return;
    // The board's undo, for the keyboard on the make bar or the rail.
    if (event->matches(QKeySequence::Undo))
        for (QAction* undo : findChildren<QAction*>(QStringLiteral("occlusion.undoShortcut")))
            if (undo->parentWidget() && undo->parentWidget()->isVisible()) {
                undo->trigger();
                return event->accept();
            }
    QWidget::keyPressEvent(event);
}

OcclusionMakeBar* OcclusionReviewView::makeBar() const
{
    return makeBar_;
}

bool OcclusionReviewView::scrolls() const
{
    return scroll_->verticalScrollBar()->isEnabled();
}

QWidget* OcclusionReviewView::positionPage(const Position& position)
{
    const QString key = QString::number(int(position.kind)) + u':' + position.figureId;
    if (QWidget* page = positionPages_.value(key))
        return page;
    QWidget* page = nullptr;
    switch (position.kind) {
    case Position::Kind::wait:
        page = new OcclusionWaitView(viewModel_, position.figureId);
        break;
    case Position::Kind::split:
        page = new OcclusionSplitView(viewModel_, position.figureId);
        break;
    case Position::Kind::board:
        page = new OcclusionBoardView(viewModel_, position.figureId);
        break;
    case Position::Kind::done: {
        page = new QWidget;
        page->setMinimumHeight(160);
        auto* layout = column(page, 0);
        layout->addWidget(new PulsingRingsIndicator, 0, Qt::AlignCenter);
        break;
    }
    }
    positionPages_.insert(key, page);
    position_->add(page);
    return page;
}

void OcclusionReviewView::renderPosition()
{
    const Position position = viewModel_->session().position();
    // The pages of figures the session no longer holds (split into others) go.
    for (auto it = positionPages_.begin(); it != positionPages_.end();) {
        const QString figureId = it.key().section(u':', 1);
        if (!figureId.isEmpty() && !viewModel_->session().figure(figureId) && it.value() != position_->current()) {
            retire(it.value());
            it = positionPages_.erase(it);
        } else {
            ++it;
        }
    }
    const bool showsFigure = position.kind != Position::Kind::board || viewModel_->session().figure(position.figureId);
    QWidget* next = showsFigure ? positionPage(position) : nullptr;
    // Another figure: the keyboard on the board or the make bar (a make that moved on) goes on into
    // the next figure's board, not up to the rail or the sheet's Close.
    QWidget* focus = QApplication::focusWidget();
    const bool anotherFigure = position.figureId != positionFigureId_;
    const bool goesOn = anotherFigure && focus
                        && (position_->isAncestorOf(focus) || barHolder_->isAncestorOf(focus) || focus == this);
    position_->showPage(next);
    // A page with no control yet (a figure still read) is no place for the keyboard: it waits on
    // the review's first control for the board's next step.
    focus = QApplication::focusWidget();
    if ((goesOn && !(next && focus && next->isAncestorOf(focus))) || (next && focus == next))
        KeyboardConventions::landIn(this);
    // Another figure: back to the top (the same figure read, split or decided keeps the place).
    if (anotherFigure) {
        positionFigureId_ = position.figureId;
        scroll_->verticalScrollBar()->setValue(0);
    }
}

void OcclusionReviewView::renderNotes()
{
    QList<QString> order;
    for (const OcclusionReviewFigure& figure : viewModel_->skippedFigures())
        order.append(figure.id);
    // The note holding the keyboard names its successor before it goes: the next note that stays,
    // else the one before.
    noteSuccessor_ = nullptr;
    QWidget* focus = QApplication::focusWidget();
    for (qsizetype i = 0; i < noteOrder_.size(); ++i) {
        const Note& note = notes_[noteOrder_[i]];
        if (!focus || !note.card->isAncestorOf(focus) || order.contains(noteOrder_[i]))
            continue;
        const auto dismissOf = [this](const QString& id) { return notes_[id].dismiss; };
        for (qsizetype after = i + 1; after < noteOrder_.size() && !noteSuccessor_; ++after)
            if (order.contains(noteOrder_[after]))
                noteSuccessor_ = dismissOf(noteOrder_[after]);
        for (qsizetype before = i - 1; before >= 0 && !noteSuccessor_; --before)
            if (order.contains(noteOrder_[before]))
                noteSuccessor_ = dismissOf(noteOrder_[before]);
    }
    for (const QString& id : std::as_const(noteOrder_))
        if (!order.contains(id))
            retire(notes_.take(id).card);
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QString& id = order[i];
        if (!notes_.contains(id))
            notes_.insert(id, noteCard(id));
        const Note& note = notes_[id];
        if (notesLayout_->indexOf(note.card) != i) {
            notesLayout_->removeWidget(note.card);
            notesLayout_->insertWidget(int(i), note.card);
        }
        refreshNote(id, note);
        note.card->show();
    }
    noteOrder_ = order;
    noteSuccessor_ = nullptr;
}

OcclusionReviewView::Note OcclusionReviewView::noteCard(const QString& figureId)
{
    Note made;
    auto* card = new NoteCard;
    made.card = card;
    card->setObjectName(QStringLiteral("occlusion.skipped.") + figureId);
    auto* layout = column(card, 6);
    layout->setContentsMargins(16, 4, 0, 4);
    auto* line = new QWidget;
    auto* lineLayout = row(line, 8);
    const auto figure = viewModel_->session().figure(figureId);
    const bool dropped = figure && figure->phase.kind == Phase::dropped;
    lineLayout->addWidget(new SymbolView(dropped ? QStringLiteral("minus.circle") : QStringLiteral("exclamationmark.circle"),
                                         [] { return Theme::Typography::font(TextStyle::footnote); },
                                         Theme::Colors::textSecondary()),
                          0, Qt::AlignVCenter);
    made.text = label({}, TextStyle::footnote, Theme::Colors::textPrimary());
    made.text->setObjectName(QStringLiteral("occlusion.skipped.text"));
    lineLayout->addWidget(made.text, 1, Qt::AlignVCenter);
    made.why = button(text("Why"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.skipped.why"), [this, figureId] {
        openNote_ = openNote_ == figureId ? std::nullopt : std::optional(figureId);
        renderNotes();
    });
    lineLayout->addWidget(made.why);
    made.dismiss = symbolButton(QStringLiteral("xmark"), text("Dismiss"), QStringLiteral("occlusion.skipped.dismiss"),
                                [model = viewModel_, figureId] { model->dismissNote(figureId); });
    lineLayout->addWidget(made.dismiss);
    layout->addWidget(line);
    made.explanation = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    made.explanation->setObjectName(QStringLiteral("occlusion.skipped.explanation"));
    made.explanation->setContentsMargins(0, 0, 16, 8);
    made.explanation->hide();
    layout->addWidget(made.explanation);
    return made;
}

void OcclusionReviewView::refreshNote(const QString& figureId, const Note& note)
{
    const auto figure = viewModel_->session().figure(figureId);
    if (!figure)
        return;
    const bool dropped = figure->phase.kind == Phase::dropped;
    const bool open = openNote_ == figureId;
    note.text->setText(dropped ? OcclusionQueueRules::droppedFigureNote(figure->pageNumber())
                               : text("%1 could not be read.").arg(pageText(figure->pageIndex)));
    note.why->setText(open ? text("Hide") : text("Why"));
    note.why->setVisible(dropped);
    if (open && dropped)
        note.explanation->setText(text("%1 Nothing was made from it.").arg(OcclusionVisibleText::summary(figure->visibleCounts)));
    note.explanation->setVisible(open && dropped);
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
        hideKeepingKeyboard(makeBar_);
        return;
    }
    barHolder_->setMinimumHeight(0);
    makeBar_->setFigure(current->id);
    makeBar_->show();
}

} // namespace sorvel

#include "moc_OcclusionReviewView.cpp"
