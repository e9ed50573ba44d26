#include "SorvelFeatureDocuments/Occlusion/OcclusionPickView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionPdfThumbnails.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using IndexKind = OcclusionFlowViewModel::IndexState::Kind;

// A candidate's picture fitted into its frame on the muted surface, or the photo symbol.
class CandidatePicture final : public QWidget {
public:
    explicit CandidatePicture(QImage image) : image_(std::move(image)) { setFixedSize(88, 60); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipPath(continuousRoundedRect(QRectF(rect()), 10));
        painter.fillRect(rect(), Theme::Colors::surfaceMuted().current());
        if (image_.isNull()) {
            IconProvider::paint(painter, QRectF(QPointF(32, 18), QSizeF(24, 24)), QStringLiteral("photo"),
                                Theme::Colors::textSecondary().current());
            return;
        }
        QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawImage(target, image_);
    }

private:
    QImage image_;
};

QWidget* progress(const QString& title)
{
    auto* box = new QWidget;
    box->setMinimumHeight(160);
    auto* layout = column(box, 8);
    layout->addStretch(1);
    layout->addWidget(new PulsingRingsIndicator, 0, Qt::AlignHCenter);
    auto* caption = label(title, TextStyle::footnote, Theme::Colors::textSecondary());
    caption->setAlignment(Qt::AlignHCenter);
    layout->addWidget(caption);
    layout->addStretch(1);
    return box;
}

} // namespace

OcclusionPickView::OcclusionPickView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("occlusion.pick"));
    OcclusionFlowViewModel* model = inputs_.viewModel;
    thumbnails_ = new OcclusionPdfThumbnails(
        {.uploadsRepository = model->dependencies().uploadsRepository,
         .setId = model->setId(),
         .fileHash = model->fileHash(),
         .cacheDirectory = inputs_.pdfCacheDirectory,
         .clock = inputs_.clock,
         .pixelRatio = devicePixelRatioF()},
        this);

    auto* body = new QWidget;
    auto* bodyLayout = column(body, 16);
    bodyLayout->setContentsMargins(24, 10, 24, 24);
    header_ = label({}, TextStyle::subheadline, Theme::Colors::textSecondary());
    header_->setObjectName(QStringLiteral("occlusion.pickHeader"));
    bodyLayout->addWidget(header_);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("occlusion.search"));
    search_->setPlaceholderText(text("Find a figure by caption, heading or page"));
    connect(search_, &QLineEdit::textEdited, model, [model](const QString& query) { model->setQuery(query); });
    searchArea_ = new SorvelFieldStyle(search_);
    bodyLayout->addWidget(searchArea_);
    auto* stateHolder = new QWidget;
    stateLayout_ = column(stateHolder, 8);
    bodyLayout->addWidget(stateHolder);
    auto* listHolder = new QWidget;
    listLayout_ = column(listHolder, 8);
    bodyLayout->addWidget(listHolder);
    bodyLayout->addStretch(1);

    scroll_ = scrollArea(body);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadVisibleThumbnails(); });

    auto* layout = column(this, 0);
    layout->addWidget(scroll_, 1);
    auto* barHolder = new QWidget;
    barLayout_ = column(barHolder, 0);
    layout->addWidget(barHolder);

    const auto state = [model] {
        return std::tuple(model->indexState(), model->candidates(), model->fileName());
    };
    onPartChanged(model, this, state, [this] { renderState(); });
    onPartChanged(model, this, [model] { return std::tuple(model->indexState(), model->visibleCandidates(), model->picked(), model->query()); },
                  [this] { renderList(); });
    onPartChanged(model, this, [model] { return std::tuple(model->indexState(), model->picked(), model->pickNotice()); },
                  [this] { renderBar(); });
    connect(thumbnails_, &OcclusionPdfThumbnails::changed, this, [this] { renderList(); });
    renderState();
    renderList();
    renderBar();
}

OcclusionPickView::~OcclusionPickView() = default;

void OcclusionPickView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { loadVisibleThumbnails(); });
}

void OcclusionPickView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    loadVisibleThumbnails();
}

void OcclusionPickView::renderState()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const auto& state = model->indexState();
    const bool noStoredPdf = state.kind == IndexKind::noStoredPdf;
    header_->setVisible(!noStoredPdf);
    header_->setText(counted("%1 · %Ln figure found. It is read on its own, in about %2 s. You start deciding as soon as "
                             "it is read.",
                             "%1 · %Ln figures found. Each figure is read on its own, about %2 s, one after another. You "
                             "start deciding as soon as the first one is read.",
                             model->candidates().size())
                         .arg(model->fileName())
                         .arg(OcclusionQueueRules::secondsPerFigure));
    searchArea_->setVisible(state.kind == IndexKind::loaded && !model->candidates().isEmpty());
    QWidget* next = nullptr;
    switch (state.kind) {
    case IndexKind::loading:
        next = progress(text("Finding figures…"));
        break;
    case IndexKind::failed: {
        next = new QWidget;
        auto* box = column(next, 10);
        auto* message = label(state.message, TextStyle::footnote, Theme::Colors::dangerText());
        message->setObjectName(QStringLiteral("occlusion.indexError"));
        box->addWidget(message);
        box->addWidget(button(text("Try again"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.tryAgain"),
                              [model] { model->loadIndex(); }),
                       0, Qt::AlignLeft);
        break;
    }
    case IndexKind::noStoredPdf: {
        next = new QWidget;
        auto* box = column(next, 10);
        auto* message = label(text("This PDF was uploaded before figure cards existed. Re-upload it to make figure "
                                   "cards."),
                              TextStyle::subheadline, Theme::Colors::textPrimary());
        message->setObjectName(QStringLiteral("occlusion.noStoredPdf"));
        box->addWidget(message);
        if (inputs_.onReupload) {
            auto* reupload = button(text("Re-upload"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.reupload"),
                                    inputs_.onReupload);
            reupload->setSymbol(QStringLiteral("arrow.up.doc"));
            box->addWidget(reupload, 0, Qt::AlignLeft);
        }
        break;
    }
    case IndexKind::loaded:
        if (model->candidates().isEmpty()) {
            next = label(text("No figures were found in this PDF."), TextStyle::footnote,
                         Theme::Colors::textSecondary());
            next->setObjectName(QStringLiteral("occlusion.noFigures"));
        }
        break;
    }
    replace(stateLayout_, state_, next);
}

void OcclusionPickView::renderList()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    if (model->indexState().kind != IndexKind::loaded || model->candidates().isEmpty()) {
        replace(listLayout_, list_, nullptr);
        return;
    }
    auto* list = new QWidget;
    auto* rows = column(list, 8);
    const QList<OcclusionFigureCandidate> visible = model->visibleCandidates();
    if (visible.isEmpty()) {
        auto* none = label(text("Nothing matches “%1”.").arg(model->query()), TextStyle::footnote,
                           Theme::Colors::textSecondary());
        none->setObjectName(QStringLiteral("occlusion.noMatch"));
        rows->addWidget(none);
    }
    for (qsizetype i = 0; i < visible.size(); ++i)
        rows->addWidget(candidateRow(i));
    replace(listLayout_, list_, list);
    QTimer::singleShot(0, this, [this] { loadVisibleThumbnails(); });
}

QWidget* OcclusionPickView::candidateRow(qsizetype index)
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    const OcclusionFigureCandidate candidate = model->visibleCandidates().at(index);
    const QString key = OcclusionFlowViewModel::pickKey(candidate);
    const bool picked = model->picked().contains(key);

    auto* content = new QWidget;
    auto* layout = row(content, 12);
    layout->addWidget(new SymbolView(picked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                     [] { return Theme::Typography::font(TextStyle::title3); },
                                     picked ? Theme::Colors::tint() : Theme::Colors::borderStrong()),
                      0, Qt::AlignVCenter);
    layout->addWidget(new CandidatePicture(thumbnails_->images().value(key)));
    auto* texts = new QWidget;
    auto* textColumn = column(texts, 4);
    auto* title = label(OcclusionQueueRules::pageText(candidate), TextStyle::subheadline, Theme::Colors::textPrimary(),
                        Weight::semibold);
    title->setMaximumLines(2);
    textColumn->addWidget(title);
    textColumn->addWidget(label(pageText(candidate.pageIndex), TextStyle::caption, Theme::Colors::textSecondary()));
    layout->addWidget(texts, 1, Qt::AlignVCenter);

    auto* rowButton = new SorvelButton(QString(), [picked](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fullWidth = true;
        look.padding = {8, 8, 8, 8};
        look.minimumSize = {0, 44};
        look.shape = SorvelShape::roundedRect(14);
        look.fill = picked ? Theme::Colors::accentTint() : Theme::Colors::surface();
        look.outline = picked ? Theme::Colors::tint().opacity(0.5) : Theme::Colors::border();
        return look;
    });
    rowButton->setContent(content);
    rowButton->setCheckable(true);
    rowButton->setChecked(picked);
    rowButton->setAccessibleName(OcclusionQueueRules::pageText(candidate));
    rowButton->setObjectName(QStringLiteral("occlusion.pick.%1").arg(candidate.pageIndex + 1));
    rowButton->setProperty("occlusion.pickKey", key);
    connect(rowButton, &SorvelButton::clicked, model, [model, candidate] { model->togglePick(candidate); });
    return rowButton;
}

void OcclusionPickView::renderBar()
{
    OcclusionFlowViewModel* model = inputs_.viewModel;
    if (model->indexState().kind == IndexKind::noStoredPdf) {
        replace(barLayout_, bar_, nullptr);
        return;
    }
    const int picked = int(model->picked().size());
    auto* content = new QWidget;
    auto* layout = column(content, 8);
    if (const auto& notice = model->pickNotice()) {
        auto* warning = label(*notice, TextStyle::caption, Theme::Colors::warningText());
        warning->setObjectName(QStringLiteral("occlusion.pickNotice"));
        layout->addWidget(warning);
    }
    auto* summary = label(picked > 0 ? counted("%Ln figure picked · %1", "%Ln figures picked · %1", picked).arg(OcclusionQueueRules::readingNote(picked))
                                     : text("Pick the figures you want cards for."),
                          TextStyle::caption, Theme::Colors::textSecondary());
    summary->setObjectName(QStringLiteral("occlusion.pickSummary"));
    layout->addWidget(summary);
    auto* start = button(picked > 0 ? counted("Start with %Ln figure", "Start with %Ln figures", picked) : text("Pick figures to start"),
                         SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.start"), [model] { model->start(); });
    start->setEnabled(picked > 0);
    layout->addWidget(start);
    replace(barLayout_, bar_, glassBar(content));
}

void OcclusionPickView::loadVisibleThumbnails()
{
    if (!list_ || !isVisible())
        return;
    const QRect viewport = scroll_->viewport()->rect().adjusted(0, -200, 0, 200);
    for (auto* rowButton : list_->findChildren<SorvelButton*>()) {
        const QVariant key = rowButton->property("occlusion.pickKey");
        if (!key.isValid())
            continue;
        const QRect area(rowButton->mapTo(scroll_->viewport(), QPoint(0, 0)), rowButton->size());
        if (!viewport.intersects(area))
            continue;
        for (const OcclusionFigureCandidate& candidate : inputs_.viewModel->candidates())
            if (OcclusionFlowViewModel::pickKey(candidate) == key.toString())
                thumbnails_->load(candidate, key.toString());
    }
}

} // namespace sorvel

#include "moc_OcclusionPickView.cpp"
