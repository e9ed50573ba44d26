/*
 * Shows one saved exhibit in either of two ways. A markdown exhibit is turned into child widgets
 * once, in the constructor, and does not follow the library afterwards. An image exhibit has no
 * child widgets: refresh() reads the library's state, starts a fetch when the URL is new and sets
 * shown_, which paintEvent then draws. It runs again when the library changes, when the view is
 * shown and when a fetch ends.
 */
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitContentView.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryViewModel.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

using namespace Theme::Typography;

} // namespace

SavedExhibitContentView::SavedExhibitContentView(SavedExhibit exhibit, SavedExhibitsLibraryViewModel& viewModel,
                                                 OcrImageSource images, bool compact, QWidget* parent)
    : QWidget(parent), exhibit_(std::move(exhibit)), viewModel_(viewModel), images_(std::move(images)), compact_(compact)
{
    setObjectName(QStringLiteral("exhibits.content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (exhibit_.kind == SavedExhibitKind::markdown) {
        buildMarkdown();
    } else {
        connect(&viewModel_, &SavedExhibitsLibraryViewModel::changed, this, &SavedExhibitContentView::refresh);
        // The view is not visible yet, so this only picks up what the library already knows; the
        // request to resolve the image waits for showEvent.
        refresh();
    }
}

// The fetch's handlers write into this view, so the fetch is cancelled before the members go.
SavedExhibitContentView::~SavedExhibitContentView() { fetch_.cancel(); }

void SavedExhibitContentView::buildMarkdown()
{
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    const QString markdown = exhibit_.contentMarkdown.value_or(QString());
    // Gives each label its font as a function that reads compact_ through this. The labels must
    // therefore not outlive the view, which holds as they end up among its children.
    const auto face = [this](Weight weight, Design design = Design::default_) {
        return [this, weight, design] { return Theme::Typography::font(compact_ ? TextStyle::caption2 : TextStyle::caption, design, weight); };
    };
    const ThemeColor ink = Theme::Colors::black();
    std::optional<OcrMarkdownTableExhibit> table;
    for (const OcrMarkdownContentSegment& segment : ocrMarkdownSegments(markdown, exhibit_.pageNumber)) {
        if (const auto* found = segment.table()) {
            // Copied, because found points into the segment list, which lives only as long as the
            // loop. Tables after the first are not shown.
            table = found->exhibit;
            break;
        }
    }
    if (table) {
        shown_ = Shown::table;
        auto* grid = new QGridLayout(inner);
        grid->setContentsMargins(8, 8, 8, 8);
        grid->setHorizontalSpacing(compact_ ? 10 : 24);
        grid->setVerticalSpacing(compact_ ? 4 : 8);
        const qsizetype columns = table->headers.size();
        cells_.append(table->headers);
        for (qsizetype c = 0; c < columns; ++c)
            grid->addWidget(new ThemedText(table->headers[c], face(Weight::bold), ink), 0, int(c));
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        // The span is at least one column, so a table without headers still gets a valid span.
        grid->addWidget(divider, 1, 0, 1, int(std::max<qsizetype>(columns, 1)));
        for (qsizetype r = 0; r < table->rows.size(); ++r) {
            // A short row ends in empty cells; a long one loses its extra cells.
            QStringList row;
            for (qsizetype c = 0; c < columns; ++c) {
                // value() returns an empty string past the end of the row, where indexing would be
                // out of range. With three headers, a row of a and b is shown and recorded as a, b
                // and an empty cell.
                const QString cell = table->rows[r].value(c);
                row.append(cell);
                // Grid row 0 holds the headers and row 1 the divider, so data row r goes to r + 2.
                // With three data rows these are 2 to 4, and the stretch goes to the empty row 5,
                // which keeps the table at the top.
                grid->addWidget(new ThemedText(cell, face(Weight::regular), ink), int(r) + 2, int(c));
            }
            cells_.append(row);
        }
        grid->setRowStretch(int(table->rows.size()) + 2, 1);
    } else {
        shown_ = Shown::text;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(8, 8, 8, 8);
        auto* plain = new ThemedText(ocrPlainText(markdown), face(Weight::regular, Design::monospaced), ink);
        plain->setObjectName(QStringLiteral("exhibits.content.text"));
        column->addWidget(plain);
        column->addStretch(1);
    }
    // The scroll area takes ownership of inner. Its layout has to be in place by now, as
    // QScrollArea requires.
    scroll->setWidget(inner);
    layout()->addWidget(scroll);
    markdown_ = scroll;
}

void SavedExhibitContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The library is asked only while the view is visible, so becoming visible is what sets off
    // the first request.
    refresh();
}

void SavedExhibitContentView::refresh()
{
    if (exhibit_.kind != SavedExhibitKind::image)
        return;
    const QString id = exhibit_.id();
    // Asked again after every forced load of the library.
    if (isVisible() && askedGeneration_ != viewModel_.imageResolutionGeneration()) {
        // Recorded before the request, so a refresh that the library sets off while handling it
        // does not ask a second time.
        askedGeneration_ = viewModel_.imageResolutionGeneration();
        viewModel_.resolveImageURL(exhibit_, askedGeneration_);
    }
    const auto url = viewModel_.imageURLs().constFind(id);
    if (url != viewModel_.imageURLs().cend()) {
        // Each new URL is fetched once. A URL that failed also stays in fetched_, so later
        // refreshes do not fetch it over and over.
        if (*url != fetched_)
            fetch(*url);
        // A picture already held wins over the other states, so it stays up while the next URL is
        // being fetched.
        shown_ = !image_.isNull() ? Shown::image : fetchFailed_ ? Shown::unavailable : Shown::resolving;
    } else if (viewModel_.resolvingImageIds().contains(id)) {
        shown_ = Shown::resolving;
    } else {
        shown_ = Shown::unavailable;
    }
    update();
}

void SavedExhibitContentView::fetch(const QUrl& url)
{
    fetched_ = url;
    fetchFailed_ = false;
    // Both fetches would write image_, so the earlier one is cancelled before another starts.
    fetch_.cancel();
    // No refresh is needed on this path: fetch() is called from refresh(), which reads
    // fetchFailed_ straight afterwards.
    if (!images_.fetcher || !images_.accepts(url)) {
        fetchFailed_ = true;
        return;
    }
    // The work has its own copies of the source and the URL and so touches no member of the view;
    // only the two handlers do. A null image counts as a failure, just like an exception.
    fetch_ = runTask(
        this, [source = images_, url] { return source.fetch(url); },
        [this](QImage image) {
            image_ = std::move(image);
            fetchFailed_ = image_.isNull();
            refresh();
        },
        [this](std::exception_ptr) {
            fetchFailed_ = true;
            refresh();
        });
}

void SavedExhibitContentView::paintEvent(QPaintEvent*)
{
    if (exhibit_.kind != SavedExhibitKind::image)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    if (shown_ == Shown::image) {
        // Scales the picture to fit, enlarging small ones too, and centres it. In a view of 212 by
        // 212 the area is 200 by 200, so a 400 by 200 picture is drawn 200 by 100 with its top at
        // 56.
        const QSizeF fitted = QSizeF(image_.size()).scaled(area.size(), Qt::KeepAspectRatio);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(area.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image_);
        return;
    }
    const QColor colour = Theme::Colors::textSecondary().current();
    if (shown_ == Shown::resolving) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (int k = -1; k <= 1; ++k)
            painter.drawEllipse(QPointF(width() / 2.0 + k * 10, height() / 2.0), 2.5, 2.5);
        return;
    }
    painter.fillRect(rect(), Theme::Colors::surface().current());
    const qreal side = 22;
    const bool withText = !compact_;
    // Centres the symbol, together with room for the caption unless compact. At a height of 180
    // the top is (180 - 22 - 20) / 2 = 69 and the caption starts at 95; a compact view 60 high
    // puts the symbol at 19.
    const qreal top = (height() - side - (withText ? 20 : 0)) / 2;
    IconProvider::paint(painter, QRectF((width() - side) / 2, top, side, side), QStringLiteral("photo.badge.exclamationmark"),
                        colour);
    if (withText) {
        painter.setPen(colour);
        painter.setFont(Theme::Typography::caption().font());
        painter.drawText(QRectF(0, top + side + 4, width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                         QCoreApplication::translate("Documents", "Image unavailable"));
    }
}

} // namespace sorvel
