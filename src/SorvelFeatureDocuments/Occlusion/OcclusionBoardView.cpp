#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QAction>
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

OcclusionBoardView::OcclusionBoardView(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figureId_(std::move(figureId))
{
    setObjectName(QStringLiteral("occlusion.board"));
    layout_ = column(this, 16);
    auto* undo = new QAction(this);
    undo->setObjectName(QStringLiteral("occlusion.undoShortcut"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QAction::triggered, viewModel_, [this] {
        const auto current = viewModel_->currentFigure();
        if (current && viewModel_->session().canUndo(current->id))
            viewModel_->undoBoard();
    });
    addAction(undo);
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figureId_] {
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure ? std::optional(std::tuple(figure->title, figure->pageIndex, figure->made,
                                                                          figure->edited, figure->commit))
                                               : std::nullopt,
                                        model->session().canUndo(id), model->board().drawing, model->board().showHidden);
                  },
                  [this] { renderHeader(); });
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figureId_] {
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure.has_value() && saving(*figure), model->board().drawing,
                                        model->board().figureOpen);
                  },
                  [this] { renderArea(); });
    renderHeader();
    renderArea();
}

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
    const bool stacked = width() < regularWidth;
    if (stacked == stacked_)
        return;
    stacked_ = stacked;
    renderHeader();
    renderArea();
}

QWidget* OcclusionBoardView::boardActions()
{
    const bool drawing = viewModel_->board().drawing;
    const QString drawTitle = drawing ? text("Stop adding") : text("Missed label");
    const QString drawSymbol = drawing ? QStringLiteral("xmark") : QStringLiteral("plus");
    const QString otherTitle = viewModel_->board().showHidden ? text("Hide other text") : text("Show other text");
    const auto toggleDrawing = [model = viewModel_] { model->toggleDrawing(); };
    const auto toggleOther = [model = viewModel_] {
        model->changeBoard([](OcclusionBoardState& board) { board.showHidden = !board.showHidden; });
    };
    if (!stacked_) {
        auto* inline_ = new QWidget;
        auto* layout = row(inline_, 6);
        auto* draw = button(drawTitle, SorvelGhostButtonStyle{}, QStringLiteral("occlusion.missedLabel"), toggleDrawing);
        draw->setSymbol(drawSymbol);
        layout->addWidget(draw);
        layout->addWidget(button(otherTitle, SorvelGhostButtonStyle{}, QStringLiteral("occlusion.otherText"), toggleOther));
        return inline_;
    }
    auto* more = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.labelColor = Theme::Colors::textPrimary();
        return look;
    });
    more->setSymbol(QStringLiteral("ellipsis"));
    more->setAccessibleName(text("More"));
    more->setObjectName(QStringLiteral("occlusion.more"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("occlusion.moreMenu"));
    QAction* draw = menu->addAction(drawTitle, viewModel_, toggleDrawing);
    draw->setObjectName(QStringLiteral("occlusion.missedLabel"));
    QAction* other = menu->addAction(otherTitle, viewModel_, toggleOther);
    other->setObjectName(QStringLiteral("occlusion.otherText"));
    connect(more, &SorvelButton::clicked, menu, [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    return more;
}

void OcclusionBoardView::renderHeader()
{
    const auto figure = viewModel_->session().figure(figureId_);
    if (!figure) {
        replace(layout_, header_, nullptr);
        return;
    }
    auto* header = new QWidget;
    auto* layout = row(header, 8);
    auto* titles = new QWidget;
    auto* titleColumn = column(titles, 2);
    auto* title = label(figure->title, TextStyle::subheadline, Theme::Colors::textPrimary(), Weight::semibold);
    title->setMaximumLines(2);
    title->setObjectName(QStringLiteral("occlusion.boardTitle"));
    titleColumn->addWidget(title);
    auto* pageLine = new QWidget;
    auto* pageRow = row(pageLine, 6);
    pageRow->addWidget(label(pageText(figure->pageIndex), TextStyle::caption, Theme::Colors::textSecondary()));
    if (figure->made) {
        auto* badge = new SorvelButton(madeBadgeText(*figure), [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = TextStyle::caption2;
            look.labelColor = Theme::Colors::textPrimary();
            look.padding = {6, 2, 6, 2};
            look.shape = SorvelShape::capsuleShape();
            look.fill = Theme::Colors::surfaceMuted();
            return look;
        });
        badge->setObjectName(QStringLiteral("occlusion.madeBadge"));
        badge->setFocusPolicy(Qt::NoFocus);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        pageRow->addWidget(badge);
    }
    pageRow->addStretch(1);
    titleColumn->addWidget(pageLine);
    layout->addWidget(titles, 1);
    const bool canUndo = viewModel_->currentFigure() && viewModel_->session().canUndo(figureId_);
    auto* undo = new SorvelButton(QString(), [canUndo](const SorvelButton&) {
        ButtonLook look;
        look.fixedSize = QSizeF(44, 44);
        look.labelColor = canUndo ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary().opacity(0.5);
        return look;
    });
    undo->setSymbol(QStringLiteral("arrow.uturn.backward"));
    undo->setAccessibleName(text("Undo"));
    undo->setObjectName(QStringLiteral("occlusion.undo"));
    undo->setEnabled(canUndo && !saving(*figure));
    connect(undo, &SorvelButton::clicked, viewModel_, [model = viewModel_] { model->undoBoard(); });
    layout->addWidget(undo, 0, Qt::AlignTop);
    layout->addWidget(boardActions(), 0, Qt::AlignTop);
    header->setEnabled(!saving(*figure));
    replace(layout_, header_, header);
    layout_->setStretch(0, 0);
}

void OcclusionBoardView::renderArea()
{
    const auto figure = viewModel_->session().figure(figureId_);
    if (!figure) {
        replace(layout_, area_, nullptr);
        return;
    }
    const OcclusionBoardState& board = viewModel_->board();
    auto* area = new QWidget;
    if (!stacked_) {
        auto* layout = row(area, 24);
        layout->addWidget(new OcclusionBoardFigure(viewModel_, *figure, false), 1, Qt::AlignTop);
        auto* panel = new OcclusionQueuePanel(viewModel_, *figure, false);
        panel->setFixedWidth(380);
        layout->addWidget(panel, 0, Qt::AlignTop);
    } else {
        auto* layout = column(area, 16);
        if (board.figureOpen || board.drawing) {
            layout->addWidget(new OcclusionBoardFigure(viewModel_, *figure, false));
            if (!board.drawing) {
                auto* collapse = button(text("Collapse figure"), SorvelGhostButtonStyle{},
                                        QStringLiteral("occlusion.collapseFigure"), [model = viewModel_] {
                                            model->changeBoard([](OcclusionBoardState& b) { b.figureOpen = false; });
                                        });
                collapse->setSymbol(QStringLiteral("arrow.down.right.and.arrow.up.left"));
                layout->addWidget(collapse, 0, Qt::AlignLeft);
            }
        } else {
            auto* preview = new QWidget;
            auto* previewColumn = column(preview, 6);
            auto* thumbnail = new OcclusionBoardFigure(viewModel_, *figure, true);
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
            hint->setAttribute(Qt::WA_TransparentForMouseEvents);
            previewColumn->addWidget(hint);
            auto* enlarge = new SorvelButton(QString(), [](const SorvelButton&) {
                ButtonLook look;
                look.setsFont = false;
                look.fullWidth = true;
                return look;
            });
            enlarge->setContent(preview);
            enlarge->setObjectName(QStringLiteral("occlusion.enlargeFigure"));
            connect(enlarge, &SorvelButton::clicked, viewModel_, [model = viewModel_] {
                model->changeBoard([](OcclusionBoardState& b) { b.figureOpen = true; });
            });
            layout->addWidget(enlarge);
        }
        layout->addWidget(new OcclusionQueuePanel(viewModel_, *figure, true));
    }
    area->setEnabled(!saving(*figure));
    replace(layout_, area_, area);
}

} // namespace sorvel

#include "moc_OcclusionBoardView.cpp"
