#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QImage>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class UrlFetching;

// One attachment as a chip: a photo tile for an image (compact 42×42, full 112×84), a line of text
// for everything else ("PDF: …", "Note: …", a chapter with its pages). The chip knows no image
// store: its owner hands in the URL once known, and `loadImage` asks the owner to find it.
class ChatAttachmentPreview final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatAttachment attachment;
        std::optional<QUrl> imageURL{};
        bool compact = true;
        // Called with the image's file hash when the tile comes on screen.
        std::function<void(const QString& fileHash)> loadImage{};
        // Fetches the picture at the URL; without one the tile shows the photo symbol.
        std::shared_ptr<UrlFetching> fetcher{};
    };

    explicit ChatAttachmentPreview(Inputs inputs, QWidget* parent = nullptr);
    ~ChatAttachmentPreview() override;

    // The owner learnt the URL (or not); a new URL loads the picture.
    void setImageURL(const std::optional<QUrl>& url);
    const ChatAttachment& attachment() const { return inputs_.attachment; }

    // The chip's text for a non-image attachment.
    static QString displayText(const ChatAttachment& attachment);

    enum class TilePhase { loading, loaded, failed };
    TilePhase tilePhase() const { return phase_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool isImage() const;
    void fetch();

    Inputs inputs_;
    TilePhase phase_ = TilePhase::loading;
    QImage image_;
    std::optional<QUrl> fetchedURL_;
    bool askedOwner_ = false;
    QWidget* spinner_ = nullptr;
    TaskHandle fetch_;
};

} // namespace sorvel
