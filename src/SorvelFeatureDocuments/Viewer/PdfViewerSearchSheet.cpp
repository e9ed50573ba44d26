#include "SorvelFeatureDocuments/Viewer/PdfViewerSearchSheet.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QScrollArea>

namespace sorvel {

namespace {

QString docText(const char* source, const char* comment = nullptr)
{
    return QCoreApplication::translate("Documents", source, comment);
}

ThemedText::FontSource fontOf(const Theme::Typography::FontToken& token) { return [&token] { return token.font(); }; }

} // namespace

PdfViewerSearchSheet::PdfViewerSearchSheet(PdfViewerViewModel& model,
                                           std::function<void(std::optional<qint64>)> onJump, QWidget* parent)
    : QWidget(parent), model_(model), onJump_(std::move(onJump))
{
    setObjectName(QStringLiteral("pdfViewer.search"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 24, 0, 0);
    column->setSpacing(16);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(24, 0, 24, 0);
    barRow->setSpacing(10);
    auto* symbol = new SymbolView(QStringLiteral("magnifyingglass"), fontOf(Theme::Typography::body()), Theme::Colors::textSecondary(), bar);
    barRow->addWidget(symbol);
    field_ = new QLineEdit(bar);
    field_->setObjectName(QStringLiteral("pdfViewer.search.field"));
    field_->setPlaceholderText(docText("Search this PDF"));
    field_->setText(model_.searchQuery());
    // The last query, opened again, is selected: the first key typed replaces it.
    field_->selectAll();
    barRow->addWidget(sorvelFieldStyle(field_), 1);
    // The learner opened the sheet to type: the field takes the keys from the first one.
    setFocusProxy(field_);
    spinner_ = new ActivityIndicator(ActivityIndicator::Size::small, Theme::Colors::textSecondary(), bar);
    barRow->addWidget(spinner_);
    go_ = new SorvelButton(docText("Go"), SorvelPrimaryButtonStyle{}, bar);
    go_->setObjectName(QStringLiteral("pdfViewer.search.go"));
    barRow->addWidget(go_);
    column->addWidget(bar);

    // The text does not read its own margins: the row around it holds them.
    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(24, 0, 24, 0);
    message_ = new ThemedText(QString(), fontOf(Theme::Typography::footnote()), Theme::Colors::textSecondary(), this);
    message_->setObjectName(QStringLiteral("pdfViewer.search.message"));
    messageRow->addWidget(message_, 1);
    column->addLayout(messageRow);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(24, 0, 24, 24);
    pageColumn->setSpacing(0);
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(10);
    // The hits are one Tab stop, walked with the arrows, however many a word has; with none left,
    // the keyboard on one goes to the field.
    KeyboardConventions::makeRowsOneTabStop(rows_);
    rows_->setEmptyStop(field_);
    pageColumn->addWidget(rows_);
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    // The hits lie on the sheet's surface, under the search bar, not on a page of their own.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    connect(field_, &QLineEdit::textEdited, this, [this](const QString& query) { model_.setSearchQuery(query); });
    connect(field_, &QLineEdit::returnPressed, this, &PdfViewerSearchSheet::search);
    connect(go_, &QAbstractButton::clicked, this, &PdfViewerSearchSheet::search);
    connect(&model_, &PdfViewerViewModel::changed, this, &PdfViewerSearchSheet::refresh);
    refresh();
}

void PdfViewerSearchSheet::search()
{
    // A blank query reaches the model, which ignores it.
    model_.runSearch();
}

QString PdfViewerSearchSheet::pageReference(const SemanticSearchHit& hit)
{
    const auto page = [](qint64 first, qint64 last) {
        return first == last ? docText("p. %1").arg(first) : docText("p. %1-%2").arg(first).arg(last);
    };
    if (hit.pageStart && hit.pageEnd)
        return page(*hit.pageStart, *hit.pageEnd);
    if (hit.pageIndices && !hit.pageIndices->isEmpty()) {
        const auto [low, high] = std::minmax_element(hit.pageIndices->begin(), hit.pageIndices->end());
        return page(*low + 1, *high + 1);
    }
    return docText("p. ?", "Page reference when the page is unknown");
}

std::optional<qint64> PdfViewerSearchSheet::targetPageIndex(const SemanticSearchHit& hit)
{
    if (hit.pageStart)
        return std::max<qint64>(*hit.pageStart - 1, 0);
    if (hit.pageIndices && !hit.pageIndices->isEmpty())
        return std::max<qint64>(*std::min_element(hit.pageIndices->begin(), hit.pageIndices->end()), 0);
    return std::nullopt;
}

QWidget* PdfViewerSearchSheet::hitRow(const Hit& hit)
{
    const auto& [id, heading, trailing, body, pageIndex] = hit;
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* reference = new ThemedText(heading, fontOf(Theme::Typography::caption()), Theme::Colors::textSecondary());
    reference->setObjectName(QStringLiteral("pdfViewer.search.page"));
    top->addWidget(reference);
    top->addStretch(1);
    if (!trailing.isEmpty())
        top->addWidget(new ThemedText(trailing, fontOf(Theme::Typography::caption2()), Theme::Colors::textSecondary()));
    lines->addLayout(top);
    auto* excerpt = new ThemedText(body, fontOf(Theme::Typography::footnote()), Theme::Colors::textPrimary());
    excerpt->setMaximumLines(4);
    lines->addWidget(excerpt);

    auto* row = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.labelColor = Theme::Colors::textPrimary();
        look.fullWidth = true;
        // As narrow as the sheet: the excerpt wraps instead of widening the row past it.
        look.wraps = true;
        look.fill = Theme::Colors::surface();
        look.shape = SorvelShape::roundedRect(16);
        look.padding = QMarginsF(16, 16, 16, 16);
        return look;
    });
    row->setObjectName(QStringLiteral("pdfViewer.search.hit.") + id);
    // As the button's content, the row is measured by what it holds: a layout of its own left the
    // row at an empty label's height and the texts squeezed out of sight.
    row->setContent(content);
    connect(row, &QAbstractButton::clicked, this, [this, page = pageIndex] {
        if (onJump_)
            onJump_(page);
    });
    return row;
}

void PdfViewerSearchSheet::refresh()
{
    const bool searching = model_.isSearching();
    spinner_->setVisible(searching);
    go_->setVisible(!searching);
    go_->setEnabled(!text::isBlank(model_.searchQuery()));
    if (field_->text() != model_.searchQuery())
        field_->setText(model_.searchQuery());
    message_->setVisible(model_.searchMessage().has_value());
    message_->setText(model_.searchMessage().value_or(QString()));

    const bool myCopy = model_.contentMode() == PdfViewerContentMode::ocr;
    // One row per hit, kept while its hit stays: hits that come later join around the rows shown,
    // and the row the keyboard is on stays. My copy's and the file's hits are keyed apart.
    const QString face = QString::number(int(myCopy));
    QList<Hit> hits;
    if (myCopy) {
        for (const OcrSearchHit& hit : model_.ocrSearchHits())
            hits.append({hit.id(), docText("p. %1").arg(hit.pageNumber), QString(), hit.excerpt,
                         std::max<qint64>(hit.pageNumber - 1, 0)});
    } else {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        for (const SemanticSearchHit& hit : model_.searchHits())
            hits.append({hit.id, pageReference(hit), locale.toString(hit.score, 'f', 2), hit.text, targetPageIndex(hit)});
    }
    rows_->setRows(hits, [face](const Hit& hit) -> QString { return face + hit.id; }, [this](const Hit& hit) { return hitRow(hit); });
}

} // namespace sorvel
