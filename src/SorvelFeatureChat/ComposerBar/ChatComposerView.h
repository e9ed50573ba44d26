#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelDesignSystem/Support/PastedImage.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerPlusMenu.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class ChatComposerField;
class SorvelButton;
class SorvelKeyedSlot;

// The text row of a composer: the plus menu, the growing field and the round Send button. It
// keeps no state: the owner binds the draft, says whether a send runs and decides what Send does.
// Blank text (white space and line breaks only) cannot be sent; the text is never trimmed.
// A draft that quotes a PDF excerpt shows the quote over the row, as its sent bubble will, and the
// field holds only the instruction after it; the draft sent is the quote, a blank line and the
// field's text (the quote alone while the field is empty), and the quote's remove button drops it.
class ChatComposerView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        Binding<QString> text;
        std::function<bool()> isSending;
        // No plus button when absent or without items.
        std::optional<ChatComposerPlusMenu::Inputs> plusMenu{};
        std::function<void()> onSend;
        // A pasted image, for owners that take photos.
        std::function<void(const PastedImage&)> onPasteImage{};
    };

    explicit ChatComposerView(Inputs inputs, QWidget* parent = nullptr);

    // Reads the binding and the flags again.
    void refresh();
    void setPlusMenu(const std::optional<ChatComposerPlusMenu::Inputs>& plusMenu);
    bool canSend() const;
    // Return in the field: sends when it can, else nothing.
    void submit();

    ChatComposerField* field() const { return field_; }
    ChatComposerPlusMenu* plusMenu() const { return plusMenu_; }
    SorvelButton* sendButton() const { return send_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showQuote(const QString& quote);

    Inputs inputs_;
    QWidget* quoteLine_;
    SorvelKeyedSlot* quote_;
    // The part of the draft the quote shows; empty without one.
    QString quoteText_;
    ChatComposerPlusMenu* plusMenu_;
    ChatComposerField* field_;
    SorvelButton* send_;
    QWidget* sendGlyph_;
    QWidget* sendSpinner_;
    bool writing_ = false;
};

} // namespace sorvel
