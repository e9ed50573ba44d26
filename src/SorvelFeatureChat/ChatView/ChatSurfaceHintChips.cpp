/*
 * Turns the hints of a tutor's answer into a row of small buttons that each hand a subject tab to
 * a callback. The static chips() does the mapping without touching a widget, and setHints() passes
 * its result to the keyed box, which gets a key and a button maker for each chip. The constructor
 * fills the row through setHints() too, so first and later hints take the same path.
 */
#include "SorvelFeatureChat/ChatView/ChatSurfaceHintChips.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace sorvel {

namespace Colors = Theme::Colors;

QList<ChatSurfaceHintChip> ChatSurfaceHintChips::chips(const std::optional<QList<ChatSurfaceHint>>& hints)
{
    QList<ChatSurfaceHintChip> chips;
    QList<ChatSurfaceHint> seen;
    for (const ChatSurfaceHint& hint : hints.value_or(QList<ChatSurfaceHint>{})) {
        // A repeat is dropped at its later place: plan, review, plan gives Open Plan, then Open
        // Review.
        if (seen.contains(hint))
            continue;
        seen.append(hint);
        const auto chip = [&](const char* label, SubjectTab tab, const char* identifier) {
            chips.append({hint, QCoreApplication::translate("Chat", label), tab, QString::fromLatin1(identifier)});
        };
        switch (hint.value) {
        case ChatSurfaceHint::Case::documents:
            chip("Open Documents", SubjectTab::documents, "chat.surface.documents");
            break;
        case ChatSurfaceHint::Case::plan:
            chip("Open Plan", SubjectTab::home, "chat.surface.plan");
            break;
        // Plan and mastery both open the home tab, so only the identifier tells their chips apart;
        // keying by tab would make the two collide.
        case ChatSurfaceHint::Case::mastery:
            chip("Open Mastery", SubjectTab::home, "chat.surface.mastery");
            break;
        case ChatSurfaceHint::Case::review:
            chip("Open Review", SubjectTab::flashcards, "chat.surface.review");
            break;
        // Adds no chip, so a list of nothing but unknown hints gives an empty row.
        case ChatSurfaceHint::Case::unknown:
            break;
        }
    }
    return chips;
}

ChatSurfaceHintChips::ChatSurfaceHintChips(const std::optional<QList<ChatSurfaceHint>>& hints,
                                           std::function<void(SubjectTab)> onOpen, QWidget* parent)
    : QWidget(parent), onOpen_(std::move(onOpen))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    chips_ = new SorvelKeyedBox(Qt::Horizontal, this);
    chips_->setSpacing(6);
    row->addWidget(chips_);
    // Takes the spare width, so the chips stay together at the row's start.
    row->addStretch(1);
    setHints(hints);
}

void ChatSurfaceHintChips::setHints(const std::optional<QList<ChatSurfaceHint>>& hints)
{
    // Each place once, so the place a chip opens is its key.
    chips_->setRows(chips(hints), [](const ChatSurfaceHintChip& chip) { return chip.identifier; }, [this](const ChatSurfaceHintChip& chip) {
        auto* button = new SorvelButton(chip.label, [](const SorvelButton&) {
            ButtonLook look;
            look.textStyle = Theme::Typography::TextStyle::caption;
            look.weight = Theme::Typography::Weight::semibold;
            look.labelColor = Colors::textPrimary();
            look.padding = QMarginsF(10, 6, 10, 6);
            look.fill = Colors::surfaceMuted();
            look.outline = Colors::border();
            look.shape = SorvelShape::roundedRect(12);
            return look;
        });
        button->setSymbol(QStringLiteral("arrow.right"));
        button->setObjectName(chip.identifier);
        // The tab is copied because the chip reference may not outlive this call. A click calls
        // onOpen_ unchecked, so the constructor needs a callable one.
        connect(button, &QAbstractButton::clicked, this, [this, tab = chip.tab] { onOpen_(tab); });
        return button;
    });
}

} // namespace sorvel

#include "moc_ChatSurfaceHintChips.cpp"
