/*
 * Shows what the chat answers from as a capsule button, and offers a menu that reports each choice
 * through callbacks. Nothing about the scope is kept here: refresh and makeMenu each call state_
 * for a new State, so the owner has to call refresh after changing anything the chip shows. The
 * static functions derive symbol, title and pinned hash from a State alone. A chosen row only runs
 * its action and doesn't update the chip.
 */
#include "SorvelFeatureChat/SubjectChat/SubjectChatScopeChip.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>

namespace sorvel {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Groups the two scopes that stay within one subject, so the menu ticks neither the subject row
// nor a file row while a folder or all subjects is chosen.
bool isSubjectOrFile(const ChatScope& scope)
{
    return std::holds_alternative<ChatScope::Subject>(scope.value) || std::holds_alternative<ChatScope::File>(scope.value);
}

std::optional<std::pair<QString, QString>> documentHashAndLabel(const ChatAttachment& attachment)
{
    return std::visit(
        [](const auto& value) -> std::optional<std::pair<QString, QString>> {
            using T = std::decay_t<decltype(value)>;
            // The visitor is compiled for each alternative of the variant, so the test has to be
            // if constexpr: the kinds not listed needn't have fileHash and label. A kind added to
            // the list must have both.
            if constexpr (std::is_same_v<T, ChatAttachment::Pdf> || std::is_same_v<T, ChatAttachment::StudyDoc> ||
                          std::is_same_v<T, ChatAttachment::SetDocument> ||
                          std::is_same_v<T, ChatAttachment::PdfChapter> || std::is_same_v<T, ChatAttachment::PdfPages>)
                return std::pair(value.fileHash, value.label);
            else
                return std::nullopt;
        },
        attachment.value);
}

QString allSubjects() { return chatTr("All subjects", "chatHome.scope.allSubjects"); }

QFont chipFont() { return Theme::Typography::font(TextStyle::caption, Design::default_, Weight::bold); }

} // namespace

std::optional<QString> SubjectChatScopeChip::pinnedFileHash(const State& state)
{
    if (!state.pinned)
        return std::nullopt;
    // A pinned attachment that is no document gives nullopt, just like no pin at all.
    const auto document = documentHashAndLabel(*state.pinned);
    return document ? std::optional(document->first) : std::nullopt;
}

QString SubjectChatScopeChip::chipSymbol(const State& state)
{
    // The wide scopes are tested before the pin, so a document attached in a folder chat doesn't
    // turn the folder symbol into a document.
    if (std::holds_alternative<ChatScope::Folder>(state.scope.value))
        return QStringLiteral("folder");
    if (std::holds_alternative<ChatScope::All>(state.scope.value))
        return QStringLiteral("square.grid.2x2");
    return state.pinned ? QStringLiteral("doc.text") : QStringLiteral("book");
}

QString SubjectChatScopeChip::chipTitle(const State& state)
{
    if (std::holds_alternative<ChatScope::All>(state.scope.value))
        return allSubjects();
    if (std::holds_alternative<ChatScope::Folder>(state.scope.value))
        return state.scope.label();
    // The attachment's own label is shown, so an excerpt can read "Pages 3-5" while the menu row
    // for the same file shows the file's name.
    if (state.pinned)
        if (const auto document = documentHashAndLabel(*state.pinned))
            return document->second;
    return state.subjectName;
}

// The closing refresh calls the state function before the constructor returns, so what that
// function reads must already be set up. An empty function would throw std::bad_function_call
// there.
SubjectChatScopeChip::SubjectChatScopeChip(std::function<State()> state, Actions actions, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new SorvelButton(QString(),
                               [](const SorvelButton&) {
                                   ButtonLook look;
                                   look.setsFont = false;
                                   look.labelColor = Colors::accentText();
                                   look.fill = Colors::accentTint();
                                   look.shape = SorvelShape::capsuleShape();
                                   look.padding = QMarginsF(10, 6, 10, 6);
                                   look.pressedScale = 0.97;
                                   return look;
                               },
                               this);
    button_->setObjectName(QStringLiteral("chat.scope"));
    button_->setAccessibleName(chatTr("Change chat scope", "chatHome.scope.change"));
    button_->setMaximumWidth(maximumWidth);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The symbol and the empty title are placeholders until the refresh below.
    symbol_ = new SymbolView(QStringLiteral("book"), chipFont, Colors::accentText(), content);
    title_ = new ThemedText(QString(), chipFont, Colors::accentText(), content);
    title_->setWrap(false);
    title_->setMaximumLines(1);
    auto* chevron = new SymbolView(QStringLiteral("chevron.down"), chipFont, Colors::accentText(), content);
    row->addWidget(symbol_);
    row->addWidget(title_, 1);
    row->addWidget(chevron);
    button_->setContent(content);
    layout->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, &SubjectChatScopeChip::openMenu);
    refresh();
}

QString SubjectChatScopeChip::title() const { return title_->text(); }

void SubjectChatScopeChip::refresh()
{
    // One State serves all the updates, so symbol, title and accessible description can't
    // disagree.
    const State state = state_();
    symbol_->setSymbol(chipSymbol(state));
    title_->setText(chipTitle(state));
    button_->setAccessibleDescription(chipTitle(state));
    // A new title can need another width, so the layout has to ask for the size hint again.
    button_->updateGeometry();
}

void SubjectChatScopeChip::openMenu()
{
    QMenu* menu = makeMenu(this);
    // The chip is the menu's parent; without this attribute each opening would leave one more menu
    // alive until the chip goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button_->mapToGlobal(QPoint(0, button_->height())));
}

QMenu* SubjectChatScopeChip::makeMenu(QWidget* parent) const
{
    const State state = state_();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("chat.scope.menu"));
    // A selected row carries the check mark in place of its own symbol.
    const auto add = [menu](const QString& title, const QString& symbol, bool selected, const QString& name,
                            std::function<void()> action) {
        QAction* row = menu->addAction(title);
        row->setObjectName(name);
        // A click toggles the mark of a checkable row, but openMenu builds a new menu from the
        // state each time, so that toggle isn't carried over.
        row->setCheckable(true);
        row->setChecked(selected);
        if (!selected)
            row->setIcon(IconProvider::icon(symbol));
        QObject::connect(row, &QAction::triggered, menu, std::move(action));
    };
    const bool subjectOrFile = isSubjectOrFile(state.scope);
    menu->addSection(chatTr("Chat about", "chatHome.scope.chatAbout"));
    add(state.subjectName, QStringLiteral("book"), subjectOrFile && !state.pinned, QStringLiteral("chat.scope.subject"),
        [select = actions_.selectSubjectOrFile] {
            if (select)
                select(std::nullopt);
        });
    for (const ChatScope& folder : state.folders) {
        // The row's object name needs a folder id, so an entry that is no folder is skipped.
        const auto* value = std::get_if<ChatScope::Folder>(&folder.value);
        if (!value)
            continue;
        add(folder.label(), QStringLiteral("folder"), state.scope == folder, QStringLiteral("chat.scope.folder.") + value->folderId,
            [select = actions_.selectFolder, folder] {
                if (select)
                    select(folder);
            });
    }
    add(allSubjects(), QStringLiteral("square.grid.2x2"), std::holds_alternative<ChatScope::All>(state.scope.value),
        QStringLiteral("chat.scope.all"), [select = actions_.selectAllSubjects] {
            if (select)
                select();
        });
    if (!state.files.isEmpty()) {
        menu->addSection(chatTr("Documents"));
        const auto pinnedHash = pinnedFileHash(state);
        // Only the hash is compared, so a pinned chapter or page range ticks the row of its whole
        // file. An empty pinnedHash equals no string and ticks none.
        for (const SubjectChatFile& file : state.files)
            add(file.name, QStringLiteral("doc.text"), subjectOrFile && pinnedHash == file.hash,
                QStringLiteral("chat.scope.file.") + file.hash, [select = actions_.selectSubjectOrFile, file] {
                    if (select)
                        select(file);
                });
    }
    return menu;
}

} // namespace sorvel

#include "moc_SubjectChatScopeChip.cpp"
