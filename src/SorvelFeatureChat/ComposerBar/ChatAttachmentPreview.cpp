/*
 * Shows one attachment as a picture tile or as a line of text, decided by the type its variant
 * holds. For a picture, the first show asks the owner for the URL, and the answer comes back
 * through setImageURL, which starts a fetch when the URL differs from the last one taken up. The
 * fetch moves the tile from loading to loaded or failed, and paintEvent draws from that phase and
 * the stored picture. Text chips never fetch and have no spinner, so the image-only code sits
 * behind isImage.
 */
#include "SorvelFeatureChat/ComposerBar/ChatAttachmentPreview.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

QString prefixed(const char* text, const QString& label) { return QCoreApplication::translate("Chat", text).arg(label); }

// Both ends are shown even when equal: "Cells" with 14 and 20 gives "Cells (14-20)", with 5 and 5
// "Cells (5-5)".
QString pageRange(const QString& label, qint64 start, qint64 end)
{
    return label + QStringLiteral(" (") + QString::number(start) + u'-' + QString::number(end) + u')';
}

} // namespace

QString ChatAttachmentPreview::displayText(const ChatAttachment& attachment)
{
    // The visit needs a case for each type the variant can hold, so a new attachment type without
    // a text here does not compile.
    return std::visit(
        Overloaded{
            [](const ChatAttachment::Image& image) { return image.label; },
            [](const ChatAttachment::Corpus& corpus) { return corpus.label; },
            [](const ChatAttachment::Pdf& pdf) { return prefixed("PDF: %1", pdf.label); },
            [](const ChatAttachment::StudyDoc& doc) { return prefixed("Doc: %1", doc.label); },
            [](const ChatAttachment::SetDocument& doc) { return prefixed("Note: %1", doc.label); },
            [](const ChatAttachment::PdfChapter& chapter) { return pageRange(chapter.label, chapter.startPage, chapter.endPage); },
            [](const ChatAttachment::PdfPages& pages) { return pageRange(pages.label, pages.startPage, pages.endPage); },
            [](const ChatAttachment::Subjects& subjects) {
                return subjects.scope.label.value_or(
                    QCoreApplication::translate("Chat", "All subjects", "chatHome.scope.allSubjects"));
            },
        },
        attachment.value);
}

ChatAttachmentPreview::ChatAttachmentPreview(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.attachment"));
    auto* layout = new QHBoxLayout(this);
    if (isImage()) {
        const auto& image = std::get<ChatAttachment::Image>(inputs_.attachment.value);
        setAccessibleName(QCoreApplication::translate("Chat", "Attached image: %1").arg(image.label));
        setFixedSize(inputs_.compact ? QSize(42, 42) : QSize(112, 84));
        layout->setContentsMargins(0, 0, 0, 0);
        auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary(), this);
        spinner_ = spinner;
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        // Comes after spinner_ is set, because a known URL starts the fetch at once and that shows
        // the spinner. Without a URL nothing differs from the initial state, and the tile stays in
        // its loading phase.
        setImageURL(inputs_.imageURL);
        return;
    }
    const QString text = displayText(inputs_.attachment);
    setAccessibleName(text);
    layout->setContentsMargins(inputs_.compact ? QMargins() : QMargins(10, 6, 10, 6));
    auto* label = chatText(text, TextStyle::caption, Weight::regular, Colors::textPrimary(), this);
    label->setWrap(false);
    label->setObjectName(QStringLiteral("chat.attachment.text"));
    layout->addWidget(label);
}

// The fetch's callbacks write to this tile, so it is cancelled as the tile goes.
ChatAttachmentPreview::~ChatAttachmentPreview() { fetch_.cancel(); }

bool ChatAttachmentPreview::isImage() const { return std::holds_alternative<ChatAttachment::Image>(inputs_.attachment.value); }

QSize ChatAttachmentPreview::sizeHint() const { return QWidget::sizeHint(); }

void ChatAttachmentPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!isImage() || askedOwner_)
        return;
    // Asked once per tile, even if it is hidden and shown again, and also when a URL was already
    // given.
    askedOwner_ = true;
    if (inputs_.loadImage)
        inputs_.loadImage(std::get<ChatAttachment::Image>(inputs_.attachment.value).fileHash);
}

void ChatAttachmentPreview::setImageURL(const std::optional<QUrl>& url)
{
    inputs_.imageURL = url;
    // The owner may pass the same URL on each refresh without restarting the load. A URL whose
    // load failed counts as taken up too, so passing it again does not retry.
    if (!isImage() || url == fetchedURL_)
        return;
    fetch();
}

void ChatAttachmentPreview::fetch()
{
    // The earlier load is cancelled first, so that its picture does not land on a tile that now
    // stands for another URL.
    fetch_.cancel();
    fetchedURL_ = inputs_.imageURL;
    image_ = QImage();
    phase_ = TilePhase::loading;
    if (!inputs_.imageURL) {
        spinner_->show();
        update();
        return;
    }
    if (!inputs_.fetcher) {
        phase_ = TilePhase::failed;
        spinner_->hide();
        update();
        return;
    }
    spinner_->show();
    fetch_ = runTask(
        this,
        [fetcher = inputs_.fetcher, url = *inputs_.imageURL] {
            const UrlFetching::Reply reply = fetcher->get(url);
            return reply.statusCode >= 200 && reply.statusCode < 300 ? QImage::fromData(reply.body) : QImage();
        },
        [this](const QImage& image) {
            image_ = image;
            phase_ = image.isNull() ? TilePhase::failed : TilePhase::loaded;
            spinner_->hide();
            update();
        },
        [this](const std::exception_ptr&) {
            phase_ = TilePhase::failed;
            spinner_->hide();
            update();
        });
}

void ChatAttachmentPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so a one-pixel outline centred on this edge stays inside the
    // widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (!isImage()) {
        // A compact text chip paints no ground of its own; in the composer bar the panel around it
        // does.
        if (!inputs_.compact)
            painter.fillPath(capsule(frame), Colors::surfaceMuted().current());
        return;
    }
    const QPainterPath shape = continuousRoundedRect(frame, 12);
    painter.fillPath(shape, Colors::surfaceMuted().current());
    if (phase_ == TilePhase::loaded) {
        painter.save();
        painter.setClipPath(shape);
        // Fills the frame and lets the excess be clipped. In a 42×42 tile the frame is 41×41, so
        // an 800×600 picture becomes about 54.7×41 and loses some 6.8 points on the left and on
        // the right.
        const QSizeF scaled = QSizeF(image_.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.drawImage(target, image_);
        painter.restore();
    } else if (phase_ == TilePhase::failed) {
        const QRectF glyph(frame.center() - QPointF(10, 10), QSizeF(20, 20));
        IconProvider::paint(painter, glyph, QStringLiteral("photo"), Colors::textSecondary().current());
    }
    // Drawn last and outside the clip, so the outline lies over the picture's edge.
    painter.setPen(outlinePen(Colors::border().current()));
    painter.drawPath(shape);
}

} // namespace sorvel

#include "moc_ChatAttachmentPreview.cpp"
