#include "SorvelFeatureChat/ChatView/FileSearchConfirmCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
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

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

FileSearchConfirmCard::FileSearchConfirmCard(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("chat.fileChoice.card"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

void FileSearchConfirmCard::setChoice(const ChatUiFileChoice& choice)
{
    if (choice == inputs_.choice)
        return;
    inputs_.choice = choice;
    render();
}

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
    const auto title = [] {
        return std::pair<QString, std::optional<QString>>{
            chatTr("Search these files?", "chatHome.files.title"),
            chatTr("Only these files are read for this answer.", "chatHome.files.onlyThese")};
    };
    if (options.isEmpty())
        return {chatTr("None of your files are ready to search yet.", "chatHome.files.noneReady"), std::nullopt};
    if (std::all_of(options.begin(), options.end(), [](const auto& o) { return o.state == u"processing"; }))
        return {chatTr("Your files are still being read. Try again in a few minutes.", "chatHome.files.allProcessing"),
                std::nullopt};
    const std::optional<QString> offer = inputs_.choice.offerKind();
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
    if (confidence == u"none")
        return {chatTr("None of your files seems to match.", "chatHome.files.none"), std::nullopt};
    if (confidence == u"weak")
        return {chatTr("No clear match. Pick the files to search.", "chatHome.files.weak"), std::nullopt};
    return title();
}

QSet<QString> FileSearchConfirmCard::defaultSelection() const
{
    QSet<QString> ids;
    for (const auto& option : inputs_.choice.options())
        if (option.preselected && option.state != u"processing")
            ids.insert(option.id());
    return ids;
}

QSet<QString> FileSearchConfirmCard::effectiveSelection() const { return picked_.value_or(defaultSelection()); }

QList<ChatFileRef> FileSearchConfirmCard::pickedFiles() const
{
    const QSet<QString> selection = effectiveSelection();
    QList<ChatFileRef> files;
    for (const auto& option : inputs_.choice.options())
        if (selection.contains(option.id()))
            files.append(option.ref);
    return files;
}

qint64 FileSearchConfirmCard::cap() const
{
    const auto max = inputs_.choice.raw.find(QStringLiteral("max"));
    if (max != inputs_.choice.raw.end())
        if (const std::optional<qint64> value = ChatUiFileChoice::intValue(max.value()); value && *value >= 1)
            return *value;
    return 3;
}

QString FileSearchConfirmCard::confirmTitle() const
{
    if (busy_)
        return chatTr("Searching %Ln files…", "chatHome.files.searching", int(pickedWhileBusy_));
    if (!picked_ || *picked_ == defaultSelection())
        return chatTr("Search these", "chatHome.files.search");
    return chatTr("Search %Ln files", "chatHome.files.searchN", int(pickedFiles().size()));
}

QString FileSearchConfirmCard::receiptText(const QStringList& files)
{
    return chatTr("Searched: %1", "chatHome.files.searched").arg(LocaleText::andList(files, QLocale()));
}

std::optional<QString> FileSearchConfirmCard::statusLine(const ChatUiFileChoice::Option& option)
{
    if (option.state == u"processing") {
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
    if (form() == Form::open && inputs_.announcesArrival && !inputs_.changing && !arrivalAnnounced_) {
        arrivalAnnounced_ = true;
        postAccessibilityAnnouncement(heading().first);
    }
}

void FileSearchConfirmCard::setNote(const std::optional<QString>& note)
{
    const bool announce = note && note != note_;
    note_ = note;
    if (announce)
        postAccessibilityAnnouncement(*note);
}

void FileSearchConfirmCard::toggle(const QString& id)
{
    QSet<QString> selection = effectiveSelection();
    if (selection.contains(id)) {
        selection.remove(id);
        setNote(selection.isEmpty() ? std::optional(chatTr("Pick at least one file.", "chatHome.files.pickOne"))
                                    : std::nullopt);
        picked_ = selection;
    } else if (selection.size() >= cap()) {
        // The same sentence whatever the cap.
        setNote(chatTr("Up to 3 files. Remove one to add another.", "chatHome.files.cap"));
    } else {
        selection.insert(id);
        setNote(std::nullopt);
        picked_ = selection;
    }
    render();
}

void FileSearchConfirmCard::send(const ChatFileChoicePick& pick)
{
    if (busy_ || !inputs_.onConfirm)
        return;
    busy_ = true;
    pickedWhileBusy_ = pickedFiles().size();
    localError_.reset();
    render();
    const QPointer<FileSearchConfirmCard> self(this);
    inputs_.onConfirm(pick, dontAskAgain_, [self](std::exception_ptr error) {
        if (!self)
            return;
        if (error)
            self->localError_ = FeatureLog::userMessage(error);
        self->busy_ = false;
        self->render();
        if (!error)
            if (auto* receipt = self->findChild<QWidget*>(QStringLiteral("chat.fileChoice.receipt")))
                receipt->setFocus(Qt::OtherFocusReason);
    });
}

void FileSearchConfirmCard::render()
{
    fill();
    showChatLayout(layout_);
}

void FileSearchConfirmCard::fill()
{
    clearLayout(layout_);
    switch (form()) {
    case Form::superseded: {
        auto* line = chatText(chatTr("Replaced by your next message.", "chatHome.files.superseded"), TextStyle::caption,
                              Weight::regular, Colors::textSecondary());
        line->setObjectName(QStringLiteral("chat.fileChoice.superseded"));
        layout_->addWidget(line);
        return;
    }
    case Form::receipt: {
        auto* line = chatText(receiptText(inputs_.choice.searchedFiles()), TextStyle::caption, Weight::regular,
                              Colors::textSecondary());
        line->setObjectName(QStringLiteral("chat.fileChoice.receipt"));
        line->setFocusPolicy(Qt::TabFocus);
        layout_->addWidget(line);
        return;
    }
    case Form::nothing:
        return;
    case Form::open:
        break;
    }

    auto* card = new ChatPanel(Colors::surfaceMuted(), std::nullopt, 14);
    card->setObjectName(QStringLiteral("chat.fileChoice"));
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    const auto [title, subtitle] = heading();
    card->setAccessibleName(title);
    auto* heading = chatText(title, TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
    heading->setObjectName(QStringLiteral("chat.fileChoice.title"));
    stack->addWidget(heading);
    if (subtitle)
        stack->addWidget(chatText(*subtitle, TextStyle::caption, Weight::regular, Colors::textSecondary()));

    const QSet<QString> selection = effectiveSelection();
    const QList<ChatUiFileChoice::Option> options = inputs_.choice.options();
    for (const ChatUiFileChoice::Option& option : options) {
        const bool ticked = selection.contains(option.id());
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new SymbolView(ticked ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                       [] { return Theme::Typography::font(TextStyle::subheadline); },
                                       ticked ? Colors::accentText() : Colors::textSecondary()),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* label = chatText(option.label, TextStyle::subheadline, Weight::semibold, Colors::textPrimary());
        label->setMaximumLines(2);
        texts->addWidget(label);
        if (option.subjectName && !option.subjectName->isEmpty())
            texts->addWidget(chatText(*option.subjectName, TextStyle::caption, Weight::regular, Colors::textSecondary()));
        if (const auto status = statusLine(option))
            texts->addWidget(chatText(*status, TextStyle::caption, Weight::regular, Colors::textSecondary()));
        line->addLayout(texts, 1);
        auto* row = new SorvelButton(option.label, chatRowLook([ticked] { return ticked ? Colors::accentTint() : Colors::surface(); },
                                                               QMarginsF(10, 8, 10, 8)));
        row->setContent(content);
        row->setObjectName(QStringLiteral("chat.fileChoice.row.") + option.ref.fileHash);
        row->setCheckable(true);
        row->setChecked(ticked);
        row->setEnabled(!busy_ && option.state != u"processing");
        connect(row, &QAbstractButton::clicked, this, [this, id = option.id()] { toggle(id); });
        stack->addWidget(row);
    }

    if (!inputs_.changing && !inputs_.choice.offerKind()) {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new SymbolView(dontAskAgain_ ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                       [] { return Theme::Typography::font(TextStyle::subheadline); },
                                       dontAskAgain_ ? Colors::accentText() : Colors::textSecondary()),
                        0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(chatText(chatTr("Don't ask again", "chatHome.files.dontAsk"), TextStyle::subheadline,
                                  Weight::regular, Colors::textPrimary()));
        texts->addWidget(chatText(chatTr("Pick files for me from now on. You can turn this back on in Settings.",
                                            "chatHome.files.dontAskHint"),
                                  TextStyle::caption, Weight::regular, Colors::textSecondary()));
        line->addLayout(texts, 1);
        auto* box = new SorvelButton(chatTr("Don't ask again", "chatHome.files.dontAsk"),
                                     chatRowLook([] { return ThemeColor::white().opacity(0); }, QMarginsF()));
        box->setContent(content);
        box->setObjectName(QStringLiteral("chat.fileChoice.dontAsk"));
        box->setCheckable(true);
        box->setChecked(dontAskAgain_);
        box->setEnabled(!busy_);
        connect(box, &QAbstractButton::clicked, this, [this] {
            dontAskAgain_ = !dontAskAgain_;
            render();
        });
        stack->addWidget(box);
    }

    if (note_) {
        auto* note = chatText(*note_, TextStyle::caption, Weight::regular, Colors::textSecondary());
        note->setObjectName(QStringLiteral("chat.fileChoice.note"));
        stack->addWidget(note);
    }
    auto* confirm = chatWorkingButton(confirmTitle(), SorvelPrimaryButtonStyle{}, QStringLiteral("chat.fileChoice.confirm"));
    setChatButtonWorking(confirm, busy_);
    confirm->setEnabled(!busy_ && !pickedFiles().isEmpty());
    connect(confirm, &QAbstractButton::clicked, this, [this] { send(ChatFileChoicePick::files(pickedFiles())); });
    stack->addWidget(confirm);
    auto* without = new SorvelButton(chatTr("Answer without files", "chatHome.files.answerWithout"), SorvelSecondaryButtonStyle{});
    without->setObjectName(QStringLiteral("chat.fileChoice.withoutFiles"));
    without->setEnabled(!busy_);
    connect(without, &QAbstractButton::clicked, this, [this] { send(ChatFileChoicePick::withoutFiles()); });
    stack->addWidget(without);
    if (!options.isEmpty()) {
        auto* all = new SorvelButton(chatTr("Search all files (slower)", "chatHome.files.searchAll"), SorvelSecondaryButtonStyle{});
        all->setObjectName(QStringLiteral("chat.fileChoice.allFiles"));
        all->setEnabled(!busy_);
        connect(all, &QAbstractButton::clicked, this, [this] { send(ChatFileChoicePick::allFiles()); });
        stack->addWidget(all);
    }
    if (localError_) {
        auto* error = chatText(*localError_, TextStyle::caption, Weight::regular, Colors::dangerText());
        error->setObjectName(QStringLiteral("chat.fileChoice.error"));
        stack->addWidget(error);
    }
    layout_->addWidget(card);
}

} // namespace sorvel

#include "moc_FileSearchConfirmCard.cpp"
