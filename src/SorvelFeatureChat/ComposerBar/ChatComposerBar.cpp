#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureChat/AttachmentPicker/ChatAttachmentPickerView.h"
#include "SorvelFeatureChat/ChatActionCard/ChatCardShell.h"
#include "SorvelFeatureChat/ComposerBar/ChatAttachmentPreview.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerField.h"
#include "SorvelFeatureChat/ComposerBar/ChatComposerView.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/ViewModel/ChatPhotos.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

namespace {

constexpr std::chrono::milliseconds focusDelay{450};

qsizetype imageCount(const QList<ChatAttachment>& attachments)
{
    return std::count_if(attachments.begin(), attachments.end(),
                         [](const ChatAttachment& a) { return std::holds_alternative<ChatAttachment::Image>(a.value); });
}

} // namespace

ChatComposerBar::ChatComposerBar(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.composerBar"));
    ChatViewModel* model = inputs_.viewModel;
    const int inset = int(inputs_.attachmentRowInset);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    chipsArea_ = new QScrollArea(this);
    chipsArea_->setObjectName(QStringLiteral("chat.attachments"));
    chipsArea_->setFrameShape(QFrame::NoFrame);
    chipsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsArea_->setWidgetResizable(true);
    chipsArea_->viewport()->setAutoFillBackground(false);
    auto* chipsContent = new QWidget;
    chips_ = new QHBoxLayout(chipsContent);
    chips_->setContentsMargins(inset, 0, inset, 0);
    chips_->setSpacing(6);
    chipsArea_->setWidget(chipsContent);
    stack->addWidget(chipsArea_);

    uploadLine_ = new QWidget(this);
    auto* upload = new QHBoxLayout(uploadLine_);
    upload->setContentsMargins(inset, 0, inset, 0);
    upload->setSpacing(8);
    auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary(), uploadLine_);
    spinner->setAccessibleName(chatTr("Uploading images"));
    spinner->setObjectName(QStringLiteral("chat.uploadingImages"));
    upload->addWidget(spinner);
    upload->addStretch(1);
    stack->addWidget(uploadLine_);

    teachingChip_ = new QWidget(this);
    auto* teachingRow = new QHBoxLayout(teachingChip_);
    teachingRow->setContentsMargins(inset, 0, inset, 0);
    auto* chip = new ChatPanel(Colors::surfaceMuted(), std::nullopt, -1, teachingChip_);
    chip->setObjectName(QStringLiteral("chat.teaching"));
    chip->setAccessibleName(chatTr("Teaching", "chat.teaching.indicator"));
    auto* chipRow = new QHBoxLayout(chip);
    chipRow->setContentsMargins(10, 4, 6, 4);
    chipRow->setSpacing(6);
    const auto captionFont = [] { return Theme::Typography::font(TextStyle::caption, Theme::Typography::Design::default_, Weight::semibold); };
    // Icon and label share the middle of the chip, which the turn-off button's target makes tall.
    auto* teachingIcon = new SymbolView(QStringLiteral("graduationcap"), captionFont, Colors::accentText(), chip);
    teachingIcon->setObjectName(QStringLiteral("chat.teaching.icon"));
    chipRow->addWidget(teachingIcon, 0, Qt::AlignVCenter);
    auto* teachingText = new ThemedText(chatTr("Teaching", "chat.teaching.indicator"), captionFont, Colors::textPrimary(), chip);
    teachingText->setObjectName(QStringLiteral("chat.teaching.label"));
    teachingText->setWrap(false);
    chipRow->addWidget(teachingText, 0, Qt::AlignVCenter);
    auto* turnOff = chatRemoveButton(chatTr("Turn off teaching", "chat.teaching.turnOff"), QStringLiteral("chat.teaching.turnOff"));
    turnOff->setMinimumSize(44, 44);
    connect(turnOff, &QAbstractButton::clicked, this, [model] {
        model->setTeaching(false, model->screenState().teachingAnnouncementPending);
        model->setTeaching(false, false);
    });
    chipRow->addWidget(turnOff);
    teachingRow->addWidget(chip);
    teachingRow->addStretch(1);
    stack->addWidget(teachingChip_);

    photos_ = new ChatPhotoSources(
        {.chooser = inputs_.photoChooser ? inputs_.photoChooser : ChatPhotoSources::fileDialogChooser(),
         .onPick =
             [model = QPointer<ChatViewModel>(model)](const QList<ChatImageSelection>& selections) {
                 if (model)
                     model->photos().addImages(selections);
             },
         .onError =
             [model = QPointer<ChatViewModel>(model)](const std::optional<QString>& error) {
                 if (model)
                     model->photos().setImageSelectionError(error);
             }},
        this);

    composer_ = new ChatComposerView(
        {.text = {[model] { return model->screenState().composerText; }, [model](const QString& text) { model->setComposerText(text); }},
         .isSending = [model] { return model->screenState().isSending; },
         .onSend = [model] { model->submit(); },
         .onPasteImage = [this](const PastedImage& image) {
             if (inputs_.viewModel->photos().canAttachMoreImages() && !inputs_.viewModel->scope().isMultiSubject())
                 photos_->pastedImage(image);
         }},
        this);
    stack->addWidget(composer_);

    connect(model, &ChatViewModel::changed, this, &ChatComposerBar::refresh);
    refresh();
}

ChatComposerBar::~ChatComposerBar() { focusTask_.cancel(); }

int ChatComposerBar::photoRoom() const
{
    return int(ChatImageSelection::maximumImagesPerMessage - imageCount(inputs_.viewModel->screenState().attachments));
}

void ChatComposerBar::openAttachmentPicker()
{
    if (picker_)
        return;
    ChatViewModel* model = inputs_.viewModel;
    auto* view = new ChatAttachmentPickerView({
        .dependencies = model->dependencies().scopeSelection,
        .setId = model->scope().setId().value_or(QString()),
        .showNotes = true,
        .onSelect = [model = QPointer<ChatViewModel>(model)](const ChatAttachment& attachment) {
            if (model)
                model->attachFile(attachment);
        },
        .onDismiss = [this] {
            if (picker_)
                picker_->dismiss();
        },
    });
    view->setAccessibleName(chatTr("Add to context"));
    // The sheet hands the keyboard back to the composer, where the learner goes on writing, not
    // to the "+" that opened it.
    composer_->field()->setFocus(Qt::OtherFocusReason);
    picker_ = SorvelSheetHost::present(this, view);
}

void ChatComposerBar::openPhotoPicker()
{
    // The dialog hands the keyboard back to the composer, where the learner writes about the
    // photo; the "+" that opened it is off while the photo goes up.
    composer_->field()->setFocus(Qt::OtherFocusReason);
    photos_->presentLibrary(this, photoRoom());
}

void ChatComposerBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    announceTeachingIfOwed();
    if (appeared_)
        return;
    appeared_ = true;
    if (!inputs_.focusesOnAppear)
        return;
    focusTask_ = runTask(
        this, [clock = inputs_.viewModel->services().clock] { clock->sleep(focusDelay); },
        [this] { composer_->field()->setFocus(Qt::OtherFocusReason); }, "chat.composer.focus.wait");
}

void ChatComposerBar::announceTeachingIfOwed()
{
    ChatViewModel* model = inputs_.viewModel;
    if (!isVisible() || !model->screenState().isTeaching || !model->screenState().teachingAnnouncementPending)
        return;
    model->setTeaching(true, false);
    postAccessibilityAnnouncement(chatTr("Teaching on", "chat.teaching.on"));
}

void ChatComposerBar::rebuildChips()
{
    ChatViewModel* model = inputs_.viewModel;
    const QList<ChatAttachment>& attachments = model->screenState().attachments;
    clearLayout(chips_);
    previews_.clear();
    for (qsizetype index = 0; index < attachments.size(); ++index) {
        const ChatAttachment& attachment = attachments[index];
        auto* chip = new ChatPanel(Colors::surfaceMuted(), std::nullopt, -1);
        chip->setObjectName(QStringLiteral("chat.attachment.%1").arg(index));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 6, 4);
        row->setSpacing(6);
        auto* preview = new ChatAttachmentPreview({.attachment = attachment, .imageURL = model->photos().imageURL(attachment),
                                                   .compact = true,
                                                   .loadImage = [model = QPointer<ChatViewModel>(model)](const QString& hash) {
                                                       if (model)
                                                           model->photos().loadImageURL(hash);
                                                   },
                                                   .fetcher = model->services().imageFetcher});
        previews_.append(preview);
        row->addWidget(preview);
        auto* remove = chatRemoveButton(chatTr("Remove attachment"), QStringLiteral("chat.attachment.remove.%1").arg(index));
        connect(remove, &QAbstractButton::clicked, this, [model, index] {
            QList<ChatAttachment> list = model->screenState().attachments;
            if (index < list.size()) {
                list.removeAt(index);
                model->setAttachments(list);
            }
        });
        row->addWidget(remove);
        chips_->addWidget(chip);
    }
    chips_->addStretch(1);
    showChatLayout(chips_);
}

void ChatComposerBar::refresh()
{
    ChatViewModel* model = inputs_.viewModel;
    const ChatScreenState& state = model->screenState();
    if (shownAttachments_ != state.attachments) {
        shownAttachments_ = state.attachments;
        rebuildChips();
    } else {
        // A URL learnt since: the tiles take it.
        for (qsizetype i = 0; i < previews_.size() && i < state.attachments.size(); ++i)
            if (previews_[i])
                previews_[i]->setImageURL(model->photos().imageURL(state.attachments[i]));
    }
    chipsArea_->setVisible(!state.attachments.isEmpty());
    if (!state.attachments.isEmpty())
        chipsArea_->setFixedHeight(chipsArea_->widget()->sizeHint().height());
    uploadLine_->setVisible(model->photos().isUploadingImages());
    teachingChip_->setVisible(state.isTeaching);

    const bool multi = model->scope().isMultiSubject();
    ChatComposerPlusMenu::Inputs menu{
        .isEnabled = !state.isSending && !model->photos().isUploadingImages(),
        .canAddImage = model->photos().canAttachMoreImages(),
    };
    if (!multi) {
        menu.onAddContext = [this] { openAttachmentPicker(); };
        menu.onAddImage = [this] { openPhotoPicker(); };
    }
    menu.onUploadFile = model->dependencies().uploadFile;
    composer_->setPlusMenu(menu);
    composer_->refresh();
    announceTeachingIfOwed();
}

} // namespace sorvel

#include "moc_ChatComposerBar.cpp"
