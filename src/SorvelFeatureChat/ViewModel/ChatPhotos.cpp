/*
 * Uploads picked images into the composer's attachments one at a time and keeps the display
 * addresses of images by file hash. addImages claims the single upload slot through
 * uploadingImages_ and hands the selections to uploadNextImage, which calls itself from each
 * upload's callback until none is left and then frees the slot. Both the uploads and loadImageURL
 * fill the same address table, which imageURL reads without starting a load. The attachments
 * themselves live in the state shared through context_.
 */
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

qsizetype imageCount(const QList<ChatAttachment>& attachments)
{
    return std::count_if(attachments.cbegin(), attachments.cend(), [](const ChatAttachment& attachment) {
        return std::holds_alternative<ChatAttachment::Image>(attachment.value);
    });
}

} // namespace

ChatPhotos::ChatPhotos(ChatViewModelContext context, QObject* parent) : QObject(parent), context_(context) {}

ChatPhotos::~ChatPhotos() = default;

void ChatPhotos::setImageSelectionError(const std::optional<QString>& error)
{
    imageSelectionError_ = error;
    emit changed();
}

void ChatPhotos::clearSentences()
{
    if (!imageUploadError_ && !imageSelectionError_)
        return;
    imageUploadError_.reset();
    imageSelectionError_.reset();
    emit changed();
}

// Counts image attachments alone, so an attached file or chapter takes no place from the images.
bool ChatPhotos::canAttachMoreImages() const
{
    return imageCount(context_.state.attachments) < ChatImageSelection::maximumImagesPerMessage;
}

// Empty both for an attachment that is not an image and for an image whose address is not known
// yet; asking for the address is left to loadImageURL.
std::optional<QUrl> ChatPhotos::imageURL(const ChatAttachment& attachment) const
{
    const auto* image = std::get_if<ChatAttachment::Image>(&attachment.value);
    if (!image)
        return std::nullopt;
    const auto found = imageURLByHash_.constFind(image->fileHash);
    return found == imageURLByHash_.cend() ? std::nullopt : std::optional(*found);
}

// A call made while an upload runs drops its selections and finishes at once, because the running
// chain already owns the remaining places. Every path through this method calls done or passes it
// on.
void ChatPhotos::addImages(const QList<ChatImageSelection>& selections, std::function<void()> done)
{
    if (!done)
        done = [] {};
    if (selections.isEmpty() || uploadingImages_) {
        done();
        return;
    }
    imageUploadError_.reset();
    const qsizetype remaining = ChatImageSelection::maximumImagesPerMessage - imageCount(context_.state.attachments);
    const qsizetype limit = ChatImageSelection::maximumImagesPerMessage;
    const QString limitSentence =
        QCoreApplication::translate("Chat", "You can attach up to %Ln images per message.", nullptr, pluralCount(limit));
    if (remaining <= 0) {
        imageUploadError_ = limitSentence;
        emit changed();
        done();
        return;
    }
    // The limit sentence is shown while the images that fit still upload. With a maximum of six,
    // four attached and five picked, remaining is 2: the first two go up and three are left out.
    if (remaining < selections.size())
        imageUploadError_ = limitSentence;
    uploadingImages_ = true;
    emit changed();
    uploadNextImage(selections.first(std::min(remaining, selections.size())), std::move(done));
}

// Starts at most one upload per call and returns; the next call comes from that upload's callback
// with the rest of the list. The loop goes round again only for selections that fail validation,
// so one bad image does not hold up those after it. When nothing is left, the slot is freed before
// done runs, so done may call addImages again.
void ChatPhotos::uploadNextImage(QList<ChatImageSelection> remaining, std::function<void()> done)
{
    while (!remaining.isEmpty()) {
        const ChatImageSelection selection = remaining.takeFirst();
        try {
            selection.validate();
        } catch (const std::exception& error) {
            imageUploadError_ = FeatureLog::userMessage(error);
            emit changed();
            continue;
        }
        // The work captures copies of the repository, set id and selection rather than this, so it
        // does not touch the object's members.
        context_.tasks.add(runTask(
            this,
            [repository = context_.dependencies.chatRepository, setId = context_.scope.repositorySetId(), selection] {
                return repository->uploadImage(setId, selection.data, selection.fileName, selection.contentType);
            },
            [this, selection, remaining, done](const ChatImageUpload& upload) {
                if (const auto url = allowedChatImageURL(upload.downloadURL, context_.services.allowsLoopbackHttp))
                    imageURLByHash_.insert(upload.hash, *url);
                QList<ChatAttachment>& attachments = context_.state.attachments;
                // Checked when the upload ends, since the hash is not known before. A picture
                // picked twice comes back with the same hash and is attached once.
                const bool attached = std::any_of(attachments.cbegin(), attachments.cend(), [&](const auto& a) {
                    const auto* image = std::get_if<ChatAttachment::Image>(&a.value);
                    return image && image->fileHash == upload.hash;
                });
                if (!attached)
                    attachments.append(ChatAttachment{ChatAttachment::Image{upload.hash, selection.fileName}});
                emit changed();
                uploadNextImage(remaining, done);
            },
            [this, remaining, done](const std::exception_ptr& error) {
                // A failed upload costs only its own image: the sentence is set and the chain goes
                // on. A later failure replaces the sentence of an earlier one.
                imageUploadError_ = FeatureLog::userMessage(error);
                emit changed();
                uploadNextImage(remaining, done);
            }));
        return;
    }
    uploadingImages_ = false;
    emit changed();
    done();
}

QList<ChatAttachment> ChatPhotos::uploadImageAttachments(const QList<ChatImageSelection>& selections,
                                                         const QString& setId, ChatRepository& repository)
{
    const QList<ChatImageSelection> kept =
        selections.first(std::min(selections.size(), ChatImageSelection::maximumImagesPerMessage));
    // Every kept selection is checked before the first upload, so an invalid third image throws
    // before the first one is sent.
    for (const ChatImageSelection& selection : kept)
        selection.validate();
    QList<ChatAttachment> attachments;
    QSet<QString> seen;
    for (const ChatImageSelection& selection : kept) {
        const ChatImageUpload upload =
            repository.uploadImage(setId, selection.data, selection.fileName, selection.contentType);
        if (seen.contains(upload.hash))
            continue;
        seen.insert(upload.hash);
        attachments.append(ChatAttachment{ChatAttachment::Image{upload.hash, selection.fileName}});
    }
    return attachments;
}

// Does nothing when the address is known or already being asked for, so repeated calls for one
// hash make one request at a time. A failure, or an address that is not allowed, clears the
// loading mark without storing anything, and a later call asks again.
void ChatPhotos::loadImageURL(const QString& fileHash)
{
    if (imageURLByHash_.contains(fileHash) || loadingImageHashes_.contains(fileHash))
        return;
    loadingImageHashes_.insert(fileHash);
    context_.tasks.add(runTask(
        this,
        [repository = context_.dependencies.chatRepository, setId = context_.scope.repositorySetId(), fileHash] {
            return repository->imageURL(setId, fileHash);
        },
        [this, fileHash](const QString& text) {
            loadingImageHashes_.remove(fileHash);
            if (const auto url = allowedChatImageURL(text, context_.services.allowsLoopbackHttp)) {
                imageURLByHash_.insert(fileHash, *url);
                emit changed();
            }
        },
        [this, fileHash](const std::exception_ptr&) { loadingImageHashes_.remove(fileHash); }));
}

} // namespace sorvel

#include "moc_ChatPhotos.cpp"
