#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QMenu;

namespace sorvel {

class SorvelButton;

// The plus button at the start of a composer and its menu: exactly the actions it is given, in a
// fixed order ("Add to context", then an "Add content" section with the photo and upload items).
class ChatComposerPlusMenu final : public QWidget {
    Q_OBJECT
public:
    enum class Item { addContext, addPhoto, takePhoto, uploadFile };

    struct Inputs {
        bool isEnabled = true;
        // Photo items stay listed but cannot be chosen when false.
        bool canAddImage = true;
        std::function<void()> onAddContext{};
        std::function<void()> onAddImage{};
        // No camera on this platform; kept so a composer that had one could offer it.
        std::function<void()> onTakePhoto{};
        std::function<void()> onUploadFile{};
    };

    explicit ChatComposerPlusMenu(Inputs inputs, QWidget* parent = nullptr);

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    // The items whose action is present, in menu order.
    QList<Item> items() const;
    QMenu* menu() const { return menu_; }
    SorvelButton* button() const { return button_; }

private:
    QPoint menuPosition() const;
    void rebuild();

    Inputs inputs_;
    SorvelButton* button_;
    QMenu* menu_;
};

} // namespace sorvel
