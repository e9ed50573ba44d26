/*
 * Asks which files to search and sends back one of three answers: the ticked files, no files or
 * all files. The constructor builds the controls once; form() picks what to show from the choice's
 * state, and render() writes the current values onto them. Ticks go through toggle(), answers
 * through send() and new payloads through setChoice(), and a change by any of these ends in
 * render(). Until the learner changes a tick, the selection follows the payload's preselection.
 * While an answer is on its way, busy_ holds back a second one.
 */
#include "SorvelFeatureChat/ChatView/FileSearchConfirmCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureChat/ChatActionCard/ChatCardShell.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

FileSearchConfirmCard::FileSearchConfirmCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.fileChoice.card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    superseded_ = chatText(chatTr("Replaced by your next message.", "chatHome.files.superseded"), TextStyle::caption,
                           Weight::regular, Colors::textSecondary());
    superseded_->setObjectName(QStringLiteral("chat.fileChoice.superseded"));
    layout->addWidget(superseded_);
    receipt_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
    receipt_->setObjectName(QStringLiteral("chat.fileChoice.receipt"));
    layout->addWidget(receipt_);

    card_ = new ChatPanel(Colors::surfaceMuted(), std::nullopt, 14);
    card_->setObjectName(QStringLiteral("chat.fileChoice"));
    auto* stack = new QVBoxLayout(card_);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    heading_ = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
    heading_->setObjectName(QStringLiteral("chat.fileChoice.title"));
    stack->addWidget(heading_);
    subtitle_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
    stack->addWidget(subtitle_);
    // The files by their ids: a tick or a new payload sets them in place, and the keyboard on a
    // file that goes passes to the one in its place.
    rows_ = new SorvelKeyedBox;
    rows_->setSpacing(8);
    stack->addWidget(rows_);

    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    dontAskMark_ = new SymbolView(QStringLiteral("square"), [] { return Theme::Typography::font(TextStyle::subheadline); },
                                  Colors::textSecondary());
    line->addWidget(dontAskMark_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(chatText(chatTr("Don't ask again", "chatHome.files.dontAsk"), TextStyle::subheadline, Weight::regular,
                              Colors::textPrimary()));
    texts->addWidget(chatText(chatTr("Pick files for me from now on. You can turn this back on in Settings.",
                                     "chatHome.files.dontAskHint"),
                              TextStyle::caption, Weight::regular, Colors::textSecondary()));
    line->addLayout(texts, 1);
    dontAsk_ = new SorvelButton(chatTr("Don't ask again", "chatHome.files.dontAsk"),
                                chatRowLook([] { return ThemeColor::white().opacity(0); }, QMarginsF()));
    dontAsk_->setContent(content);
    dontAsk_->setObjectName(QStringLiteral("chat.fileChoice.dontAsk"));
    dontAsk_->setCheckable(true);
    // The card's own flag is what gets sent; render() sets the button's checked state and the mark
    // from it, so the three stay in step.
    connect(dontAsk_, &QAbstractButton::clicked, this, [this] {
        dontAskAgain_ = !dontAskAgain_;
        render();
    });
    stack->addWidget(dontAsk_);

    noteLine_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
    noteLine_->setObjectName(QStringLiteral("chat.fileChoice.note"));
    stack->addWidget(noteLine_);
    confirm_ = chatWorkingButton(QString(), SorvelPrimaryButtonStyle{}, QStringLiteral("chat.fileChoice.confirm"));
    // The files are read at the click, not when the button is made, so the answer carries the
    // ticks of that moment.
    connect(confirm_, &QAbstractButton::clicked, this, [this] { send(ChatFileChoicePick::files(pickedFiles())); });
    stack->addWidget(confirm_);
    without_ = new SorvelButton(chatTr("Answer without files", "chatHome.files.answerWithout"), SorvelSecondaryButtonStyle{});
    without_->setObjectName(QStringLiteral("chat.fileChoice.withoutFiles"));
    connect(without_, &QAbstractButton::clicked, this, [this] { send(ChatFileChoicePick::withoutFiles()); });
    stack->addWidget(without_);
    all_ = new SorvelButton(chatTr("Search all files (slower)", "chatHome.files.searchAll"), SorvelSecondaryButtonStyle{});
    all_->setObjectName(QStringLiteral("chat.fileChoice.allFiles"));
    connect(all_, &QAbstractButton::clicked, this, [this] { send(ChatFileChoicePick::allFiles()); });
    stack->addWidget(all_);
    // An answer being sent turns the answers off: the card holds the keyboard meanwhile and gives
    // it back to the one pressed when a failure turns them on again.
    for (SorvelButton* answer : {confirm_, without_, all_})
        KeyboardConventions::keepKeyboardWhileOff(answer);
    error_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::dangerText());
    error_->setObjectName(QStringLiteral("chat.fileChoice.error"));
    stack->addWidget(error_);
    layout->addWidget(card_);
    // Answered, the card gives way to the receipt; the keyboard it held goes on to where the learner
    // writes next.
    KeyboardConventions::setSuccessor(card_, [this]() -> QWidget* {
        // Only a visible receipt passes the keyboard on. A superseded card, or one confirmed with
        // no searched files, gives null here, as does an empty afterAnswer.
        return receipt_->isVisible() && inputs_.afterAnswer ? inputs_.afterAnswer() : nullptr;
    });
    // Comes last because render() writes to the controls made above, whose pointers hold nothing
    // valid before that.
    render();
}

void FileSearchConfirmCard::setChoice(const ChatUiFileChoice& choice)
{
    // An equal payload changes nothing, so the render is spared.
    if (choice == inputs_.choice)
        return;
    inputs_.choice = choice;
    render();
}

// With `changing` set, both closed states are passed over and the card stays open. A state other
// than "superseded" or "confirmed" also counts as open. Confirmed with no searched files gives
// Form::nothing, in which render() hides the line, the receipt and the card alike.
FileSearchConfirmCard::Form FileSearchConfirmCard::form() const
{
    const QString state = inputs_.choice.state();
    if (state == u"superseded" && !inputs_.changing)
        return Form::superseded;
    if (state == u"confirmed" && !inputs_.changing)
        return inputs_.choice.searchedFiles().isEmpty() ? Form::nothing : Form::receipt;
    return Form::open;
}

std::pair<QString, std::optional<QString>> FileSearchConfirmCard::heading() const
{
    const QList<ChatUiFileChoice::Option> options = inputs_.choice.options();
    // The plain question, used wherever no special case below applies; it is the one heading with
    // a subtitle.
    const auto title = [] {
        return std::pair<QString, std::optional<QString>>{
            chatTr("Search these files?", "chatHome.files.title"),
            chatTr("Only these files are read for this answer.", "chatHome.files.onlyThese")};
    };
    // Must be tested before the "processing" check: all_of is true for an empty list, so a learner
    // with no files would be told that they are still being read.
    if (options.isEmpty())
        return {chatTr("None of your files are ready to search yet.", "chatHome.files.noneReady"), std::nullopt};
    // One file in another state is enough to get past this. With two processing and one stale, the
    // heading is chosen by the offer or the confidence.
    if (std::all_of(options.begin(), options.end(), [](const auto& o) { return o.state == u"processing"; }))
        return {chatTr("Your files are still being read. Try again in a few minutes.", "chatHome.files.allProcessing"),
                std::nullopt};
    const std::optional<QString> offer = inputs_.choice.offerKind();
    // An offer settles the heading before the confidence is looked at; a kind other than "switch"
    // and "pick" gets the plain question.
    if (offer) {
        if (*offer == u"switch")
            return {chatTr("This sounds like a different file. Search these instead?", "chatHome.files.offer.switch"),
                    std::nullopt};
        if (*offer == u"pick")
            return inputs_.choice.searchedFiles().isEmpty()
                       ? std::pair{chatTr("None of your files seems to match.", "chatHome.files.none"), std::optional<QString>()}
                       : std::pair{chatTr("Not in these files? Pick other files", "chatHome.files.offer.pick"),
                                   std::optional<QString>()};
        return title();
    }
    const QString confidence = inputs_.choice.confidence();
    // Only "none" and "weak" have their own sentence. Any other confidence falls through to the
    // plain question.
    if (confidence == u"none")
        return {chatTr("None of your files seems to match.", "chatHome.files.none"), std::nullopt};
    if (confidence == u"weak")
        return {chatTr("No clear match. Pick the files to search.", "chatHome.files.weak"), std::nullopt};
    return title();
}

QSet<QString> FileSearchConfirmCard::defaultSelection() const
{
    QSet<QString> ids;
    // A preselected file that is still processing is left out: renderOpen() turns its row off, so
    // the learner could not untick it.
    for (const auto& option : inputs_.choice.options())
        if (option.preselected && option.state != u"processing")
            ids.insert(option.id());
    return ids;
}

// An unset picked_ means that no tick was changed yet, while an empty set means that the learner
// removed them all. With A and B preselected and both unticked, the result is empty and does not
// fall back to A and B.
QSet<QString> FileSearchConfirmCard::effectiveSelection() const { return picked_.value_or(defaultSelection()); }

QList<ChatFileRef> FileSearchConfirmCard::pickedFiles() const
{
    // Walks the options and not the set, so the files come in the payload's order, and a ticked id
    // that a newer payload no longer lists is not sent.
    const QSet<QString> selection = effectiveSelection();
    QList<ChatFileRef> files;
    for (const auto& option : inputs_.choice.options())
        if (selection.contains(option.id()))
            files.append(option.ref);
    return files;
}

qint64 FileSearchConfirmCard::cap() const
{
    // A "max" of 5 gives 5. A missing one, one that intValue() cannot read, or one below 1 gives
    // 3, so the cap is at least 1 and a first file can be ticked.
    const auto max = inputs_.choice.raw.find(QStringLiteral("max"));
    if (max != inputs_.choice.raw.end())
        if (const std::optional<qint64> value = ChatUiFileChoice::intValue(max.value()); value && *value >= 1)
            return *value;
    return 3;
}

QString FileSearchConfirmCard::confirmTitle() const
{
    // Uses the count stored by send(), so a payload that arrives meanwhile does not change the
    // number shown.
    if (busy_)
        return QCoreApplication::translate("Chat", "Searching %Ln files…", "chatHome.files.searching", pluralCount(pickedWhileBusy_));
    // Compares the sets, not whether a tick was ever touched. With A and B preselected, adding C
    // gives the title with the count 3, and removing C again brings back "Search these".
    if (!picked_ || *picked_ == defaultSelection())
        return chatTr("Search these", "chatHome.files.search");
    return QCoreApplication::translate("Chat", "Search %Ln files", "chatHome.files.searchN", pluralCount(pickedFiles().size()));
}

QString FileSearchConfirmCard::receiptText(const QStringList& files)
{
    return chatTr("Searched: %1", "chatHome.files.searched").arg(LocaleText::andList(files, QLocale()));
}

// The file's state goes before the tutor's reason, so a processing or stale file does not show its
// reason. Nothing returned means that the row hides the line.
std::optional<QString> FileSearchConfirmCard::statusLine(const ChatUiFileChoice::Option& option)
{
    if (option.state == u"processing") {
        // A pct of 45 is passed on as 0.45; without one, an ellipsis stands in for the number.
        const QString progress = option.pct ? formatPercent(double(*option.pct) / 100.0) : QStringLiteral("…");
        return chatTr("Still reading · %1", "chatHome.files.stillReading").arg(progress);
    }
    if (option.state == u"stale")
        return chatTr("Needs refresh · first search is slower", "chatHome.files.stale");
    if (option.reason && !option.reason->isEmpty())
        return option.reason;
    return std::nullopt;
}

void FileSearchConfirmCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the card is shown again, so the flag keeps the heading from
    // being spoken twice. It is set only once the heading is spoken: a card that was first shown
    // before announcesArrival was set can still speak at a later show.
    if (form() == Form::open && inputs_.announcesArrival && !inputs_.changing && !arrivalAnnounced_) {
        arrivalAnnounced_ = true;
        postAccessibilityAnnouncement(heading().first);
    }
}

void FileSearchConfirmCard::setNote(const std::optional<QString>& note)
{
    // Compared before note_ is overwritten. A repeated sentence is not spoken again and clearing
    // the note is silent: clicking a further file twice at the cap speaks the note once.
    const bool announce = note && note != note_;
    note_ = note;
    if (announce)
        postAccessibilityAnnouncement(*note);
}

void FileSearchConfirmCard::toggle(const QString& id)
{
    // Starts from a copy of what is ticked now, so the learner's first change carries the
    // preselection over into picked_. From then on a new payload's preselection no longer counts.
    QSet<QString> selection = effectiveSelection();
    if (selection.contains(id)) {
        selection.remove(id);
        // The last tick may be removed. The note says what is needed, and renderOpen() turns the
        // confirm button off while no file is picked.
        setNote(selection.isEmpty() ? std::optional(chatTr("Pick at least one file.", "chatHome.files.pickOne"))
                                    : std::nullopt);
        // At a cap of 3 with A, B and C ticked, a click on D only sets the note and leaves picked_
        // as it was. Unticking A first and then clicking D gives B, C and D.
        picked_ = selection;
    } else if (selection.size() >= cap()) {
        // The same sentence whatever the cap.
        setNote(chatTr("Up to 3 files. Remove one to add another.", "chatHome.files.cap"));
    } else {
        selection.insert(id);
        setNote(std::nullopt);
        picked_ = selection;
    }
    // Needed even when the tick was refused: a checkable button flips its own checked state on a
    // click, and rendering sets it back to match the selection.
    render();
}

void FileSearchConfirmCard::send(const ChatFileChoicePick& pick)
{
    // Without a handler the card does not go busy, since nothing would ever call back to end it.
    if (busy_ || !inputs_.onConfirm)
        return;
    // The busy state is set and the old error cleared before the handler is called. Should it call
    // back at once, setting them afterwards would wipe its error and leave the card busy.
    busy_ = true;
    pickedWhileBusy_ = pickedFiles().size();
    localError_.reset();
    render();
    // The card may be destroyed before the answer comes back; the guarded pointer is then null and
    // the callback leaves it alone.
    const QPointer<FileSearchConfirmCard> self(this);
    inputs_.onConfirm(pick, dontAskAgain_, [self](std::exception_ptr error) {
        if (!self)
            return;
        // The ticks are not touched, so a failed answer can be sent again as it was. A success
        // does not close the card here either: it closes when setChoice() brings a payload with a
        // closed state.
        if (error)
            self->localError_ = FeatureLog::userMessage(error);
        self->busy_ = false;
        self->render();
    });
}

void FileSearchConfirmCard::render()
{
    const Form shown = form();
    superseded_->setVisible(shown == Form::superseded);
    receipt_->setText(receiptText(inputs_.choice.searchedFiles()));
    // Shown before the card is hidden further down, because the card's successor looks at whether
    // the receipt is visible when it decides where the keyboard goes.
    receipt_->setVisible(shown == Form::receipt);
    // The values are filled in before the card is made visible, so it does not appear with old
    // ones. In the other forms the open card's controls are left as they were.
    if (shown == Form::open)
        renderOpen();
    card_->setVisible(shown == Form::open);
}

namespace {

// One file to tick: its mark, name, subject and status line, the whole row a checkable button.
class FileRow final : public SorvelButton {
public:
    // The id sits in a shared string because the look is handed to the base class before the row's
    // own members exist. The look and the row hold the same string, so when set() changes it, the
    // background follows the new id. The default argument makes a fresh string for each row.
    FileRow(std::function<bool(const QString& id)> ticked, std::function<void(const QString& id)> onToggle,
            std::shared_ptr<QString> id = std::make_shared<QString>())
        : SorvelButton(QString(), chatRowLook([id, ticked] { return ticked(*id) ? Colors::accentTint() : Colors::surface(); },
                                              QMarginsF(10, 8, 10, 8))),
          id_(std::move(id))
    {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        mark_ = new SymbolView(QStringLiteral("circle"), [] { return Theme::Typography::font(TextStyle::subheadline); },
                               Colors::textSecondary());
        line->addWidget(mark_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        label_ = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
        label_->setMaximumLines(2);
        texts->addWidget(label_);
        subject_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        texts->addWidget(subject_);
        status_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary());
        texts->addWidget(status_);
        line->addLayout(texts, 1);
        setContent(content);
        setCheckable(true);
        connect(this, &QAbstractButton::clicked, this, [this, onToggle = std::move(onToggle)] { onToggle(*id_); });
    }

    void set(const ChatUiFileChoice::Option& option, bool ticked)
    {
        *id_ = option.id();
        setObjectName(QStringLiteral("chat.fileChoice.row.") + option.ref.fileHash);
        mark_->setSymbol(ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        mark_->setColor(ticked ? Colors::accentText() : Colors::textSecondary());
        label_->setText(option.label);
        // An empty subject name is hidden just like a missing one, so it leaves no blank line.
        subject_->setVisible(option.subjectName && !option.subjectName->isEmpty());
        subject_->setText(option.subjectName.value_or(QString()));
        const std::optional<QString> status = FileSearchConfirmCard::statusLine(option);
        status_->setVisible(status.has_value());
        status_->setText(status.value_or(QString()));
        setText(option.label);
        setChecked(ticked);
        // The background depends on the card's selection through the look, so a repaint is asked
        // for even if no property of the button changed.
        update();
    }

private:
    std::shared_ptr<QString> id_;
    SymbolView* mark_;
    ThemedText* label_;
    ThemedText* subject_;
    ThemedText* status_;
};

} // namespace

void FileSearchConfirmCard::renderOpen()
{
    const auto [title, subtitle] = heading();
    card_->setAccessibleName(title);
    heading_->setText(title);
    subtitle_->setVisible(subtitle.has_value());
    subtitle_->setText(subtitle.value_or(QString()));

    const QSet<QString> selection = effectiveSelection();
    const QList<ChatUiFileChoice::Option> options = inputs_.choice.options();
    using Option = ChatUiFileChoice::Option;
    // Holds its own copy of the selection, so every row set in this pass is measured against the
    // same ticks.
    const auto set = [selection](FileRow& row, const Option& option) { row.set(option, selection.contains(option.id())); };
    setChatRows(
        rows_, options, [](const Option& option) { return option.id(); },
        [this, set](const Option& option) {
            // These two outlive this call, so they go back to the card for the current selection
            // and do not use the copy above.
            auto* row = new FileRow([this](const QString& id) { return effectiveSelection().contains(id); },
                                    [this](const QString& id) { toggle(id); });
            set(*row, option);
            return row;
        },
        set);
    QList<std::pair<QWidget*, bool>> enabled;
    // Row i is taken to belong to option i, so this has to run after setChatRows() has brought the
    // rows in line with the options.
    for (qsizetype i = 0; i < options.size(); ++i)
        enabled.append({rows_->rows().at(i), !busy_ && options.at(i).state != u"processing"});

    // The box goes with the plain question only; it is hidden in the change sheet and under an
    // offer.
    dontAsk_->setVisible(!inputs_.changing && !inputs_.choice.offerKind());
    dontAskMark_->setSymbol(dontAskAgain_ ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"));
    dontAskMark_->setColor(dontAskAgain_ ? Colors::accentText() : Colors::textSecondary());
    dontAsk_->setChecked(dontAskAgain_);
    enabled.append({dontAsk_, !busy_});
    noteLine_->setVisible(note_.has_value());
    noteLine_->setText(note_.value_or(QString()));
    setChatButtonTitle(confirm_, confirmTitle());
    // Confirming needs at least one ticked file that the payload still lists. The other two
    // answers need only that nothing is being sent.
    const bool confirms = !busy_ && !pickedFiles().isEmpty();
    enabled.append({confirm_, confirms});
    enabled.append({without_, !busy_});
    // With no files listed there is nothing to search, so that answer goes and "Answer without
    // files" stays.
    all_->setVisible(!options.isEmpty());
    enabled.append({all_, !busy_});
    setChatControlsEnabled(enabled);
    setChatButtonWorking(confirm_, busy_);
    // Set once more after the working state, so that the button ends up enabled exactly when
    // `confirms` holds, whatever the call before did to it.
    confirm_->setEnabled(confirms);
    error_->setVisible(localError_.has_value());
    error_->setText(localError_.value_or(QString()));
}

} // namespace sorvel

#include "moc_FileSearchConfirmCard.cpp"
