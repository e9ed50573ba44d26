/*
 * Turns picked files and pasted pictures into image selections and hands them to the owner's
 * callbacks. Both ways meet in handlePick(), which has runTask() run read() and then reports the
 * errors before the selections. Items carry a load function instead of bytes, so reading, decoding
 * and PNG encoding wait for that task. presentLibrary() and pastedImage() ask refused() first;
 * handlePick() does not.
 */
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"

#include "SorvelDesignSystem/Support/FileDialogs.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Materials/PickedFileContent.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

namespace sorvel {

namespace {

QString extensionFor(const QString& type)
{
    if (type == u"image/png")
        return QStringLiteral("png");
    if (type == u"image/jpeg")
        return QStringLiteral("jpg");
    if (type == u"image/webp")
        return QStringLiteral("webp");
    // Relies on the type coming from detectMimeType(), which returns four types only. A fifth type
    // added there would be named gif until it gets a case here.
    return QStringLiteral("gif");
}

} // namespace

ChatPhotoSources::ChatPhotoSources(Inputs inputs, QObject* parent) : QObject(parent), inputs_(std::move(inputs)) {}

bool ChatPhotoSources::refused()
{
    // Without a refusal function nothing is refused.
    const std::optional<QString> refusal = inputs_.refusal ? inputs_.refusal() : std::nullopt;
    if (!refusal)
        return false;
    inputs_.onError(std::nullopt);
    inputs_.onError(*refusal);
    return true;
}

void ChatPhotoSources::presentLibrary(QWidget* parent, int maxCount)
{
    // Said before a dialog opens: a photo chosen there would only meet the same refusal.
    if (!inputs_.chooser || refused())
        return;
    // The dialog may outlive this object, and a choice made after that is dropped. A reading
    // already begun is different: it still reports.
    const QPointer<ChatPhotoSources> self(this);
    inputs_.chooser(parent, std::max(1, maxCount), [self](QList<ChatPhotoItem> items) {
        if (self)
            self->handlePick(std::move(items));
    });
}

void ChatPhotoSources::pastedImage(const PastedImage& image)
{
    if (refused())
        return;
    // Decoded and encoded with the pick's reading, on the worker pool: a large picture takes a
    // second or more.
    handlePick({ChatPhotoItem{[image] {
        // Bytes in an accepted format go on untouched, so an animated GIF keeps its frames.
        if (ChatImageSelection::detectMimeType(image.encoded))
            return image.encoded;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A picture that cannot be decoded leaves png empty, which read() reports as an image that
        // could not be read.
        if (const QImage decoded = image.decoded(); !decoded.isNull())
            decoded.save(&buffer, "PNG");
        return png;
    }}});
}

void ChatPhotoSources::handlePick(QList<ChatPhotoItem> items)
{
    // An empty pick ends here, so it neither clears the last message nor calls onPick.
    if (items.isEmpty())
        return;
    // The reading outlives the composer, so its results still reach the chat.
    runTask(
        QCoreApplication::instance(), [items = std::move(items)] { return read(items); },
        [onPick = inputs_.onPick, onError = inputs_.onError](const Reading& reading) {
            // The task holds copies of both callbacks, as this object may be gone by now. If the
            // second of three items fails, the owner hears nothing, one error, then two images.
            onError(std::nullopt);
            for (const QString& error : reading.errors)
                onError(error);
            onPick(reading.selections);
        },
        [onError = inputs_.onError](const std::exception_ptr& error) { onError(FeatureLog::userMessage(error)); });
}

ChatPhotoSources::Reading ChatPhotoSources::read(const QList<ChatPhotoItem>& items)
{
    Reading reading;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each item has its own try, so one bad photo does not stop those after it.
        try {
            const QByteArray data = items[i].load();
            if (data.isEmpty())
                throw SorvelError::validation(chatTr("The selected image could not be read."));
            const std::optional<QString> type = ChatImageSelection::detectMimeType(data);
            if (!type)
                throw SorvelError::validation(chatTr("Use a PNG, JPEG, WebP, or GIF image."));
            // The name follows the position and the detected type: JPEG bytes at i = 2 become
            // "Image 3.jpg", whatever the file was called and even if item 2 failed. Size is not
            // tested here; validate() does that.
            reading.selections.append(ChatImageSelection{
                data, QStringLiteral("Image %1.%2").arg(i + 1).arg(extensionFor(*type)), *type});
        } catch (const std::exception& failure) {
            reading.errors.append(FeatureLog::userMessage(failure));
        }
    }
    return reading;
}

ChatPhotoChooser ChatPhotoSources::fileDialogChooser()
{
    return [](QWidget* parent, int, std::function<void(QList<ChatPhotoItem>)> done) {
        auto* dialog = new QFileDialog(parent, chatTr("Add a photo"));
        dialog->setObjectName(QStringLiteral("chat.photoPicker"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // Wider than what read() accepts: a BMP file can be chosen and then gets the message
        // naming the accepted formats.
        dialog->setNameFilter(chatTr("Images (*.png *.jpg *.jpeg *.webp *.gif *.heic *.tif *.tiff *.bmp)"));
        openFileDialog(dialog, [done](const QList<QUrl>& files) {
            QList<ChatPhotoItem> items;
            for (const QUrl& picked : files) {
                // Only the path is captured, and the file is opened when load runs. At most
                // 10,485,761 bytes are read, one more than validate() allows.
                items.append(ChatPhotoItem{[path = picked.toLocalFile()] {
                    // A named pipe or a device is no photo: it would hold the reading for good.
                    const std::unique_ptr<QFile> file = openPickedFile(path);
                    if (!file)
                        return QByteArray();
                    // One byte past the limit is enough for the chat to refuse a larger photo.
                    return file->read(ChatImageSelection::maximumBytes + 1);
                }});
            }
            done(items);
        });
    };
}

} // namespace sorvel

#include "moc_ChatPhotoSources.cpp"
