#pragma once

#include "SorvelFeatureChat/Images/ChatImageSelection.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>
#include <optional>

namespace sorvel {

class ChatRepository;

// The chat's photos: uploads of picked images into the composer (six at most per message) and the
// display addresses of the photos the thread shows. A part of the chat's model, on the GUI thread;
// changed() follows every change of its values and of the composer's attachments it makes.
class ChatPhotos final : public QObject {
    Q_OBJECT
public:
    ChatPhotos(ChatViewModelContext context, QObject* parent);
    ~ChatPhotos() override;

    bool isUploadingImages() const { return uploadingImages_; }
    const std::optional<QString>& imageUploadError() const { return imageUploadError_; }
    const std::optional<QString>& imageSelectionError() const { return imageSelectionError_; }
    void setImageSelectionError(const std::optional<QString>& error);
    // Drops both sentences; a send does it as it starts.
    void clearSentences();
    const QHash<QString, QUrl>& imageURLByHash() const { return imageURLByHash_; }
    bool canAttachMoreImages() const;
    void addImages(const QList<ChatImageSelection>& selections, std::function<void()> done = {});
    std::optional<QUrl> imageURL(const ChatAttachment& attachment) const;
    void loadImageURL(const QString& fileHash);
    // For a screen without a chat of its own: checks every selection (the first six), then uploads
    // them one after another under `setId`; the first failure is thrown and nothing is kept. Equal
    // bytes give one attachment. Blocks.
    static QList<ChatAttachment> uploadImageAttachments(const QList<ChatImageSelection>& selections,
                                                        const QString& setId, ChatRepository& repository);

signals:
    void changed();

private:
    void uploadNextImage(QList<ChatImageSelection> remaining, std::function<void()> done);

    const ChatViewModelContext context_;
    bool uploadingImages_ = false;
    std::optional<QString> imageUploadError_;
    std::optional<QString> imageSelectionError_;
    QHash<QString, QUrl> imageURLByHash_;
    QSet<QString> loadingImageHashes_;
};

} // namespace sorvel
