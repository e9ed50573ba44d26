#pragma once

#include "SorvelDesignSystem/Support/PastedImage.h"
#include "SorvelFeatureChat/Images/ChatImageSelection.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace sorvel {

// One photo the learner chose; its bytes are read (and may fail to be) when the pick is handled.
struct ChatPhotoItem {
    std::function<QByteArray()> load;
};

// Shows a way to choose photos over `parent` and calls `done` with what was chosen (possibly
// nothing). `maxCount` is how many more the owner takes; a chooser that cannot limit the count
// hands over everything and the owner keeps what fits.
using ChatPhotoChooser = std::function<void(QWidget* parent, int maxCount, std::function<void(QList<ChatPhotoItem>)> done)>;

// Where a composer's photos come from: the image file dialog (there is no camera here) and images
// pasted into the field. Each pick is read item by item in pick order: an item that yields no bytes
// or is not PNG, JPEG, WebP or GIF reports one message and is left out, the others are named
// "Image <position>.<ext>" by their place in the pick. `onError` first hears nothing (clearing the
// last pick's message), then each failure; `onPick` then hears every image read, even none. Both
// are called after the composer has gone, too. Where `refusal` says why photos are not read here,
// neither the chooser nor a paste is taken: `onError` hears nothing, then that sentence, at once.
class ChatPhotoSources final : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        ChatPhotoChooser chooser;
        std::function<void(const QList<ChatImageSelection>&)> onPick;
        std::function<void(const std::optional<QString>&)> onError;
        // Why the chat reads no photos (the chat repository's `photoRefusal`); none takes them.
        std::function<std::optional<QString>()> refusal{};
    };

    explicit ChatPhotoSources(Inputs inputs, QObject* parent = nullptr);

    // Opens the chooser, unless photos are refused; the dialog allows at least one photo.
    void presentLibrary(QWidget* parent, int maxCount);
    // A photo pasted into the field: its bytes as they came when the chat takes their format, else
    // as PNG.
    void pastedImage(const PastedImage& image);
    void handlePick(QList<ChatPhotoItem> items);

    // The images read from a pick and the messages of the items that failed, in pick order. Blocks.
    struct Reading {
        QList<ChatImageSelection> selections;
        QStringList errors;
    };
    static Reading read(const QList<ChatPhotoItem>& items);

    // The file dialog for images (any picture file; the bytes decide what is taken).
    static ChatPhotoChooser fileDialogChooser();

private:
    // Says the refusal, when there is one: whether it did.
    bool refused();

    Inputs inputs_;
};

} // namespace sorvel
