/*
 * Builds the composer's stack of attachment chips, upload spinner, teaching chip and text row, and
 * keeps it in step with the chat view model. Control runs in a loop: a click, a pick or typed text
 * goes to the model, whose changed signal calls refresh, and refresh reads the state back into the
 * widgets. Chips are rebuilt only when the attachment list differs from the one last shown;
 * otherwise they just take new image URLs. Showing the bar has two effects of its own, a teaching
 * announcement that is still owed and, the first time, the delayed focus.
 */
#include "SorvelFeatureChat/ComposerBar/ChatComposerBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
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
#include <QJsonDocument>
#include <QJsonObject>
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
    // Used without a null check, and held as a raw pointer by the text, send and teaching
    // callbacks, so the model has to outlive the bar's working controls.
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
    // Made without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto* chipsContent = new QWidget;
    auto* chipsRow = new QHBoxLayout(chipsContent);
    chipsRow->setContentsMargins(inset, 0, inset, 0);
    chipsRow->setSpacing(0);
    // The chips by what each attaches: one removed hands the keyboard to the one in its place.
    chips_ = new SorvelKeyedBox(Qt::Horizontal);
    chips_->setSpacing(6);
    chipsRow->addWidget(chips_);
    // Takes up the spare width, so a few chips stay together at the leading edge instead of
    // spreading out.
    chipsRow->addStretch(1);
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

    // The pick and error callbacks hold the model weakly: a result that arrives after the model
    // has gone is dropped. Without a repository there is no refusal to report.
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
             },
         .refusal = [repository = model->dependencies().chatRepository] {
             return repository ? repository->photoRefusal() : std::nullopt;
         }},
        this);

    composer_ = new ChatComposerView(
        {.text = {[model] { return model->screenState().composerText; }, [model](const QString& text) { model->setComposerText(text); }},
         .isSending = [model] { return model->screenState().isSending; },
         .onSend = [model] { model->submit(); },
         .onPasteImage = [this](const PastedImage& image) {
             // A paste does not pass through the plus menu, so the image limit and the rule for
             // several subjects are checked here as well. An image that fails either test is
             // ignored.
             if (inputs_.viewModel->photos().canAttachMoreImages() && !inputs_.viewModel->scope().isMultiSubject())
                 photos_->pastedImage(image);
         }},
        this);
    stack->addWidget(composer_);
    // The last chip removed: the keyboard goes on to the question being written.
    chips_->setEmptyStop(composer_->field());
    // A chat opened to write in names its composer as the place's main control, so the screen's own
    // landing puts the keyboard there too, whether it comes before or after the wait below.
    if (inputs_.focusesOnAppear)
        KeyboardConventions::markLanding(composer_->field());

    // Connected once the widgets exist, since refresh uses the chips, the composer and the rest
    // without checking them. The direct call then fills in the state the model already has, for
    // which no signal will come.
    connect(model, &ChatViewModel::changed, this, &ChatComposerBar::refresh);
    refresh();
}

// The waiting task ends by focusing the composer's field, so it is cancelled as the bar goes.
ChatComposerBar::~ChatComposerBar() { focusTask_.cancel(); }

int ChatComposerBar::photoRoom() const
{
    // Only images use up room: with two images and a PDF attached, the maximum less two is left.
    return int(ChatImageSelection::maximumImagesPerMessage - imageCount(inputs_.viewModel->screenState().attachments));
}

void ChatComposerBar::openAttachmentPicker()
{
    // One sheet at a time: a second request while the first is held does nothing.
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
            // Looked up when the view asks to close, not captured, because the view is made before
            // picker_ is set at the end of this method. The handle may also be empty by then.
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
    // The room is counted at this moment, so images attached since the menu was last built are
    // already taken off.
    photos_->presentLibrary(this, photoRoom());
}

void ChatComposerBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on each show, unlike the focus below, because teaching may have been turned on while
    // the bar was hidden.
    announceTeachingIfOwed();
    if (appeared_)
        return;
    appeared_ = true;
    if (!inputs_.focusesOnAppear)
        return;
    // The wait uses the clock from the model's services and touches no widget; only the callback
    // after it reaches the field. With appeared_ set above, hiding and showing the bar again does
    // not take the focus a second time.
    focusTask_ = runTask(
        this, [clock = inputs_.viewModel->services().clock] { clock->sleep(focusDelay); },
        [this] { composer_->field()->setFocus(Qt::OtherFocusReason); }, "chat.composer.focus.wait");
}

void ChatComposerBar::announceTeachingIfOwed()
{
    ChatViewModel* model = inputs_.viewModel;
    // A hidden bar leaves the flag standing, and showEvent comes back to it. While the bar is
    // visible, refresh brings the call here.
    if (!isVisible() || !model->screenState().isTeaching || !model->screenState().teachingAnnouncementPending)
        return;
    // The flag is cleared before the announcement is made. If the model signals the change at
    // once, refresh calls this method again, and that inner call must find nothing owed or the
    // words would be spoken twice.
    model->setTeaching(true, false);
    postAccessibilityAnnouncement(chatTr("Teaching on", "chat.teaching.on"));
}

namespace {

// One attachment waiting to go with the question: its tile and its remove button, named by its
// place among the chips.
class AttachmentChip final : public ChatPanel {
public:
    AttachmentChip(ChatAttachmentPreview* preview, std::function<void(const AttachmentChip& chip)> onRemove)
        : ChatPanel(Colors::surfaceMuted(), std::nullopt, -1), preview_(preview)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 4, 6, 4);
        row->setSpacing(6);
        // The preview arrives without a parent; adding it to the row makes it a child of this
        // chip, which then owns it.
        row->addWidget(preview_);
        remove_ = chatRemoveButton(chatTr("Remove attachment"), QString());
        // Passes the chip itself rather than a number, since its place can change after the button
        // is connected.
        connect(remove_, &QAbstractButton::clicked, this, [this, onRemove = std::move(onRemove)] { onRemove(*this); });
        row->addWidget(remove_);
    }

    // Called again for chips that stay, so the names follow the current order. A URL the preview
    // already has costs nothing, as setImageURL returns early.
    void set(qsizetype place, const std::optional<QUrl>& imageURL)
    {
        setObjectName(QStringLiteral("chat.attachment.%1").arg(place));
        remove_->setObjectName(QStringLiteral("chat.attachment.remove.%1").arg(place));
        preview_->setImageURL(imageURL);
    }

private:
    ChatAttachmentPreview* preview_;
    SorvelButton* remove_;
};

// An attachment's key: what it attaches (numbered by which of equal ones it is).
QString attachmentKey(const ChatAttachment& attachment)
{
    // A JSON document needs an object or array at its root, so the attachment's value is wrapped
    // in one. Objects keep their keys sorted, so equal attachments give the same text and
    // therefore the same key.
    QJsonObject wrapped;
    wrapped.insert(QStringLiteral("a"), attachment.toJson());
    return QString::fromUtf8(QJsonDocument(wrapped).toJson(QJsonDocument::Compact));
}

} // namespace

void ChatComposerBar::rebuildChips()
{
    ChatViewModel* model = inputs_.viewModel;
    // Each chip named by its place among the attachments.
    struct Placed {
        qsizetype place;
        ChatAttachment attachment;
    };
    QList<Placed> attachments;
    // The size is read before the element is added, so the places run 0, 1, 2 in the order of the
    // model's list.
    for (const ChatAttachment& attachment : model->screenState().attachments)
        attachments.append({attachments.size(), attachment});
    // Shared by the making of a chip below and by setRows as its last argument, so names and URLs
    // come from one rule in both cases.
    const auto set = [model](AttachmentChip& chip, const Placed& placed) {
        chip.set(placed.place, model->photos().imageURL(placed.attachment));
    };
    chips_->setRows(
        attachments, SorvelKeyedPiece::numberingRepeats([](const Placed& placed) { return attachmentKey(placed.attachment); }),
        [this, model, set](const Placed& placed) {
            const ChatAttachment& attachment = placed.attachment;
            // The URL may still be unknown here. The tile then asks through loadImage when it is
            // first shown, and a later refresh hands it the URL once the model has one.
            auto* preview = new ChatAttachmentPreview({.attachment = attachment, .imageURL = model->photos().imageURL(attachment),
                                                       .compact = true,
                                                       .loadImage = [model = QPointer<ChatViewModel>(model)](const QString& hash) {
                                                           if (model)
                                                               model->photos().loadImageURL(hash);
                                                       },
                                                       .fetcher = model->services().imageFetcher});
            auto* chip = new AttachmentChip(preview, [this, model](const AttachmentChip& removed) {
                // The chip's place now, which a chip removed before it has moved.
                const std::optional<QString> key = chips_->keyOf(&removed);
                // With chips A, B and C, removing A moves B to place 0, so B's button must then
                // remove entry 0 and not the 1 it was made with. A chip the box no longer knows
                // gives -1 and changes nothing.
                const qsizetype place = key ? chips_->keys().indexOf(*key) : -1;
                // Works on a copy and gives the model the whole new list. The chip is not removed
                // here: it goes when the model's change leads back to rebuildChips.
                QList<ChatAttachment> list = model->screenState().attachments;
                if (place >= 0 && place < list.size()) {
                    list.removeAt(place);
                    model->setAttachments(list);
                }
            });
            set(*chip, placed);
            return chip;
        },
        set);
}

void ChatComposerBar::refresh()
{
    ChatViewModel* model = inputs_.viewModel;
    const ChatScreenState& state = model->screenState();
    // shownAttachments_ starts without a value, which differs even from an empty list, so the
    // first refresh goes through rebuildChips.
    if (shownAttachments_ != state.attachments) {
        // Recorded before the rebuild, so a refresh that arrives during it sees the list as
        // already shown and does not start another.
        shownAttachments_ = state.attachments;
        rebuildChips();
    } else {
        // A URL learnt since: the tiles take it.
        const QList<QString>& keys = chips_->keys();
        // The list is the one the chips were built from, so key i belongs to attachment i. The
        // second bound keeps the index inside the model's list in any case.
        for (qsizetype i = 0; i < keys.size() && i < state.attachments.size(); ++i)
            if (auto* chip = chips_->row<AttachmentChip>(keys[i]))
                chip->set(i, model->photos().imageURL(state.attachments[i]));
    }
    chipsArea_->setVisible(!state.attachments.isEmpty());
    // The scroll area does not take its height from its content, so it is fixed to what the chips
    // ask for. For an empty list the area is hidden and the old height does not matter.
    if (!state.attachments.isEmpty())
        chipsArea_->setFixedHeight(chipsArea_->widget()->sizeHint().height());
    uploadLine_->setVisible(model->photos().isUploadingImages());
    teachingChip_->setVisible(state.isTeaching);

    const bool multi = model->scope().isMultiSubject();
    ChatComposerPlusMenu::Inputs menu{
        .isEnabled = !state.isSending && !model->photos().isUploadingImages(),
        .canAddImage = model->photos().canAttachMoreImages(),
    };
    // With several subjects these two callbacks stay empty, while the file upload below is passed
    // on for either kind of chat.
    if (!multi) {
        menu.onAddContext = [this] { openAttachmentPicker(); };
        menu.onAddImage = [this] { openPhotoPicker(); };
    }
    menu.onUploadFile = model->dependencies().uploadFile;
    // The menu is put together anew on each refresh, so its enabled state follows sending and
    // uploading as they start and end.
    composer_->setPlusMenu(menu);
    composer_->refresh();
    // Covers teaching turned on while the bar is already on screen, when no show event would
    // follow.
    announceTeachingIfOwed();
}

} // namespace sorvel

#include "moc_ChatComposerBar.cpp"
