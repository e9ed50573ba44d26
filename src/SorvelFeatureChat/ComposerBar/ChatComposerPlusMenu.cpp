/*
 * Offers a composer's extra actions behind a plus button, listing an action only while its
 * callback is set. The constructor makes the button and a single menu that are kept for the
 * widget's life; rebuild() empties and refills that menu, and setInputs() calls it only when the
 * visible shape changes. A chosen action looks its callback up in inputs_ at that moment, so
 * inputs replaced without a rebuild still take effect. A click asks menuPosition() for the place
 * and pops the menu up there.
 */
#include "SorvelFeatureChat/ComposerBar/ChatComposerPlusMenu.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <tuple>

namespace sorvel {

ChatComposerPlusMenu::ChatComposerPlusMenu(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.labelColor = Theme::Colors::textSecondary();
        look.textStyle = Theme::Typography::TextStyle::subheadline;
        look.weight = Theme::Typography::Weight::semibold;
        look.fixedSize = QSizeF(38, 38);
        // A radius of half the 38 side turns the square into a circle.
        look.shape = SorvelShape::roundedRect(19);
        look.fillsWhilePressedOnly = true;
        look.fill = Theme::Colors::hoverOverlay();
        return look;
    }, this);
    button_->setSymbol(QStringLiteral("plus"));
    button_->setObjectName(QStringLiteral("chat.plus"));
    button_->setAccessibleName(chatTr("More options"));
    layout->addWidget(button_);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("chat.plus.menu"));
    connect(button_, &QAbstractButton::clicked, this, [this] { menu_->popup(menuPosition()); });
    // Comes last because it fills menu_ and sets the state of button_, so both must exist.
    rebuild();
}

// The composer sits at the foot of its window, so the menu opens upwards when it would run past the
// window's bottom edge below the button.
QPoint ChatComposerPlusMenu::menuPosition() const
{
    // The size hint is known before the menu has been shown. With the window's bottom at 900, the
    // button's at 880 and a menu 150 high, 1030 is past 900, so the menu's top goes 150 above the
    // button's top.
    const int height = menu_->sizeHint().height();
    const QPoint below = button_->mapToGlobal(QPoint(0, button_->height()));
    const QWidget* window = button_->window();
    const int windowBottom = window->mapToGlobal(QPoint(0, window->height())).y();
    if (below.y() + height <= windowBottom)
        return below;
    return button_->mapToGlobal(QPoint(0, -height));
}

void ChatComposerPlusMenu::setInputs(Inputs inputs)
{
    // The owner hands its inputs on every change of its chat; the menu is rebuilt only when what
    // it shows changes, so an open menu stays as it is.
    const auto shape = [](const Inputs& i) {
        // Callbacks cannot be compared with each other, so each counts only as set or not set. A
        // new closure in place of an old one gives an equal tuple; a callback that comes or goes,
        // or a changed flag, does not.
        return std::tuple(i.isEnabled, i.canAddImage, bool(i.onAddContext), bool(i.onAddImage), bool(i.onTakePhoto),
                          bool(i.onUploadFile));
    };
    // Worked out before the assignment, which overwrites the old inputs.
    const bool same = shape(inputs) == shape(inputs_);
    inputs_ = std::move(inputs);
    if (!same)
        rebuild();
}

QList<ChatComposerPlusMenu::Item> ChatComposerPlusMenu::items() const
{
    // Keep this order in step with rebuild(). An empty list makes ChatComposerView hide the whole
    // widget.
    QList<Item> items;
    if (inputs_.onAddContext)
        items << Item::addContext;
    if (inputs_.onAddImage)
        items << Item::addPhoto;
    if (inputs_.onTakePhoto)
        items << Item::takePhoto;
    if (inputs_.onUploadFile)
        items << Item::uploadFile;
    return items;
}

void ChatComposerPlusMenu::rebuild()
{
    // The menu owns the actions it made, so clearing deletes them and their connections go too; no
    // handler of an earlier build is left.
    menu_->clear();
    const auto add = [this](const QString& text, const QString& symbol, const QString& name, Item which, bool enabled) {
        QAction* item = menu_->addAction(IconProvider::icon(symbol), text);
        item->setObjectName(name);
        item->setEnabled(enabled);
        // The action of the inputs in force when chosen.
        connect(item, &QAction::triggered, this, [this, which] {
            const std::function<void()>& run = which == Item::addContext ? inputs_.onAddContext
                                               : which == Item::addPhoto ? inputs_.onAddImage
                                               : which == Item::takePhoto ? inputs_.onTakePhoto
                                                                          : inputs_.onUploadFile;
            if (run)
                run();
        });
    };
    if (inputs_.onAddContext)
        add(chatTr("Add to context"), QStringLiteral("doc.text"), QStringLiteral("chat.plus.addContext"), Item::addContext, true);
    if (inputs_.onAddImage || inputs_.onTakePhoto || inputs_.onUploadFile) {
        menu_->addSection(chatTr("Add content", "chat.plusMenu.addContent"))->setObjectName(QStringLiteral("chat.plus.addContent"));
        if (inputs_.onAddImage)
            add(chatTr("Add a photo", "chat.plusMenu.addPhoto"), QStringLiteral("photo"), QStringLiteral("chat.plus.addPhoto"),
                Item::addPhoto, inputs_.canAddImage);
        if (inputs_.onTakePhoto)
            add(chatTr("Take a photo", "chat.plusMenu.takePhoto"), QStringLiteral("camera"), QStringLiteral("chat.plus.takePhoto"),
                Item::takePhoto, inputs_.canAddImage);
        if (inputs_.onUploadFile)
            add(chatTr("Upload a file", "chat.plusMenu.uploadFile"), QStringLiteral("doc.badge.plus"),
                QStringLiteral("chat.plus.uploadFile"), Item::uploadFile, true);
    }
    // isEnabled is part of the shape setInputs() compares, so a change of it alone still reaches
    // this line.
    button_->setEnabled(inputs_.isEnabled);
}

} // namespace sorvel

#include "moc_ChatComposerPlusMenu.cpp"
