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

#include <QAction>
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
    auto* notesHolder = new QWidget;
    notesLayout_ = column(notesHolder, 16);
    bodyLayout->addWidget(notesHolder);
    auto* positionHolder = new QWidget;
    positionLayout_ = column(positionHolder, 0);
    bodyLayout->addWidget(positionHolder);
    bodyLayout->addStretch(1);
    scroll_ = scrollArea(body);
    scroll_->setObjectName(QStringLiteral("occlusion.review.scroll"));

    barHolder_ = new QWidget;
    barLayout_ = column(barHolder_, 0);
    auto* layout = column(this, 0);
    layout->addWidget(rail);
    layout->addWidget(scroll_, 1);
    layout->addWidget(barHolder_);

    auto* make = new QAction(this);
    make->setObjectName(QStringLiteral("occlusion.makeShortcut"));
    make->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    make->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(make, &QAction::triggered, this, [this] {
        if (makeBar_)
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

void OcclusionReviewView::renderPosition()
{
    const Position position = viewModel_->session().position();
    QWidget* next = nullptr;
    switch (position.kind) {
    case Position::Kind::wait:
        next = new OcclusionWaitView(viewModel_, position.figureId);
        break;
    case Position::Kind::split:
        next = new OcclusionSplitView(viewModel_, position.figureId);
        break;
    case Position::Kind::board:
        if (viewModel_->session().figure(position.figureId))
            next = new OcclusionBoardView(viewModel_, position.figureId);
        break;
    case Position::Kind::done: {
        next = new QWidget;
        next->setMinimumHeight(160);
        auto* layout = column(next, 0);
        layout->addWidget(new PulsingRingsIndicator, 0, Qt::AlignCenter);
        break;
    }
    }
    replace(positionLayout_, position_, next);
    // Another figure: back to the top (the same figure read, split or decided keeps the place).
    if (position.figureId != positionFigureId_) {
        positionFigureId_ = position.figureId;
        scroll_->verticalScrollBar()->setValue(0);
    }
}

void OcclusionReviewView::renderNotes()
{
    auto* notes = new QWidget;
    auto* layout = column(notes, 16);
    for (const OcclusionReviewFigure& figure : viewModel_->skippedFigures())
        layout->addWidget(noteCard(figure.id));
    replace(notesLayout_, notes_, notes);
}

QWidget* OcclusionReviewView::noteCard(const QString& figureId)
{
    const auto figure = viewModel_->session().figure(figureId);
    const bool dropped = figure->phase.kind == Phase::dropped;
    const bool open = openNote_ == figureId;
    auto* card = new NoteCard;
    card->setObjectName(QStringLiteral("occlusion.skipped.") + figureId);
    auto* layout = column(card, 6);
    layout->setContentsMargins(16, 4, 0, 4);
    auto* line = new QWidget;
    auto* lineLayout = row(line, 8);
    lineLayout->addWidget(new SymbolView(dropped ? QStringLiteral("minus.circle") : QStringLiteral("exclamationmark.circle"),
                                         [] { return Theme::Typography::font(TextStyle::footnote); },
                                         Theme::Colors::textSecondary()),
                          0, Qt::AlignVCenter);
    auto* note = label(dropped ? OcclusionQueueRules::droppedFigureNote(figure->pageNumber())
                               : text("%1 could not be read.").arg(pageText(figure->pageIndex)),
                       TextStyle::footnote, Theme::Colors::textPrimary());
    note->setObjectName(QStringLiteral("occlusion.skipped.text"));
    lineLayout->addWidget(note, 1, Qt::AlignVCenter);
    if (dropped)
        lineLayout->addWidget(button(open ? text("Hide") : text("Why"), SorvelGhostButtonStyle{},
                                     QStringLiteral("occlusion.skipped.why"), [this, figureId, open] {
                                         openNote_ = open ? std::nullopt : std::optional(figureId);
                                         renderNotes();
                                     }));
    lineLayout->addWidget(symbolButton(QStringLiteral("xmark"), text("Dismiss"), QStringLiteral("occlusion.skipped.dismiss"),
                                       [model = viewModel_, figureId] { model->dismissNote(figureId); }));
    layout->addWidget(line);
    if (open && dropped) {
        auto* why = label(text("%1 Nothing was made from it.").arg(OcclusionVisibleText::summary(figure->visibleCounts)),
                          TextStyle::caption, Theme::Colors::textSecondary());
        why->setObjectName(QStringLiteral("occlusion.skipped.explanation"));
        why->setContentsMargins(0, 0, 16, 8);
        layout->addWidget(why);
    }
    return card;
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
        barHolder_->setMinimumHeight(current && bar_ ? bar_->height() : 0);
        makeBar_ = nullptr;
        replace(barLayout_, bar_, nullptr);
        return;
    }
    barHolder_->setMinimumHeight(0);
    auto* bar = new OcclusionMakeBar(viewModel_, current->id);
    makeBar_ = bar;
    replace(barLayout_, bar_, bar);
}

} // namespace sorvel

#include "moc_OcclusionReviewView.cpp"
