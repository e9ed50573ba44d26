#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace sorvel {

class ChatAttachmentPreview;
class SorvelKeyedBox;
class ChatComposerView;
class ChatPhotoSources;
class ChatViewModel;

// The bottom bar of a chat: the chips of what goes with the next message (each removable), a
// spinner while photos upload, the "Teaching" chip, and the text row with its plus menu. Everything
// it shows is the chat view model's; it owns only the two pickers the plus menu opens (the "Add to
// context" sheet and the photo chooser). A chat over several subjects offers neither; the file
// upload stays when the chat's bundle has one.
class ChatComposerBar final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatViewModel* viewModel;
        qreal attachmentRowInset = 0;
        // The field takes the keyboard focus 450 ms after the bar first shows.
        bool focusesOnAppear = false;
        // How photos are chosen; the image file dialog when empty.
        ChatPhotoChooser photoChooser{};
    };

    explicit ChatComposerBar(Inputs inputs, QWidget* parent = nullptr);
    ~ChatComposerBar() override;

    ChatComposerView* composer() const { return composer_; }
    ChatPhotoSources* photoSources() const { return photos_; }
    SorvelSheetHost* attachmentPicker() const { return picker_.get(); }
    // The photo picker allows this many more.
    int photoRoom() const;

    // The plus menu's actions, as its items trigger them.
    void openAttachmentPicker();
    void openPhotoPicker();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void rebuildChips();
    void announceTeachingIfOwed();

    Inputs inputs_;
    QScrollArea* chipsArea_;
    SorvelKeyedBox* chips_;
    QWidget* uploadLine_;
    QWidget* teachingChip_;
    ChatComposerView* composer_;
    ChatPhotoSources* photos_;
    std::optional<QList<ChatAttachment>> shownAttachments_;
    bool appeared_ = false;
    TaskHandle focusTask_;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet picker_;
};

} // namespace sorvel
