#include "SorvelFeatureChat/ChatActionCard/ChatActionCardBody.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;

ChatActionCardBody::ChatActionCardBody(const ChatActionCardPresentation::Details& details,
                                       std::function<void(const QString&)> onChoice, QWidget* parent)
    : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    auto* title = chatText(details.title, TextStyle::subheadline, Weight::semibold, Colors::textPrimary(), this);
    title->setObjectName(QStringLiteral("chat.action.title"));
    stack->addWidget(title);
    for (const ChatActionProposal::Line& line : details.lines) {
        const bool warning = line.tone == QStringLiteral("warning");
        const ThemeColor color = warning                                    ? Colors::warningText()
                                 : line.tone == QStringLiteral("muted") ? Colors::textSecondary()
                                                                        : Colors::textPrimary();
        stack->addWidget(chatText(line.copy.text, TextStyle::caption, warning ? Weight::semibold : Weight::regular, color, this));
    }
    if (!details.items.isEmpty()) {
        auto* box = new ChatPanel(Colors::surface(), std::nullopt, 12, this);
        auto* rows = new QVBoxLayout(box);
        rows->setContentsMargins(10, 6, 10, 6);
        rows->setSpacing(2);
        for (const ChatActionProposal::Item& item : details.items) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            auto* label = chatText(item.label, TextStyle::caption, Weight::regular, Colors::textPrimary(), box);
            label->setMaximumLines(1);
            row->addWidget(label, 0, Qt::AlignTop);
            if (item.sub)
                row->addWidget(chatText(*item.sub, TextStyle::caption, Weight::regular, Colors::textSecondary(), box), 1,
                               Qt::AlignTop);
            else
                row->addStretch(1);
            rows->addLayout(row);
        }
        stack->addWidget(box);
    }
    if (details.prompt) {
        auto* prompt = chatText(*details.prompt, TextStyle::caption, Weight::semibold, Colors::textPrimary(), this);
        prompt->setContentsMargins(0, 2, 0, 0);
        stack->addWidget(prompt);
        for (const auto& option : details.options)
            stack->addWidget(optionRow(option, onChoice));
    }
}

QWidget* ChatActionCardBody::optionRow(const ChatActionCardPresentation::Details::Option& option,
                                       const std::function<void(const QString&)>& onChoice)
{
    auto* content = new QWidget;
    auto* line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* icon = new SymbolView(option.selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                                [] { return Theme::Typography::font(TextStyle::subheadline); },
                                option.selected ? Colors::accentText() : Colors::textSecondary(), content);
    icon->setAccessibleName(QString());
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(chatText(option.label, TextStyle::subheadline, Weight::semibold, Colors::textPrimary(), content));
    for (const std::optional<QString>& extra : {option.detail, option.reason}) {
        if (extra)
            texts->addWidget(chatText(*extra, TextStyle::caption, Weight::regular, Colors::textSecondary(), content));
    }
    line->addLayout(texts, 1);

    const bool selected = option.selected;
    auto* row = new SorvelButton(option.label, chatRowLook([selected] { return selected ? Colors::accentTint() : Colors::surface(); },
                                                           QMarginsF(10, 8, 10, 8)),
                                 this);
    row->setContent(content);
    row->setObjectName(QStringLiteral("chat.action.choice.") + option.id);
    row->setAccessibleName(option.label);
    row->setCheckable(true);
    row->setChecked(selected);
    row->setEnabled(onChoice && option.available);
    if (!option.available) {
        auto* dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(0.6);
        row->setGraphicsEffect(dim);
    }
    if (onChoice)
        connect(row, &QAbstractButton::clicked, this, [onChoice, id = option.id] { onChoice(id); });
    return row;
}

} // namespace sorvel

#include "moc_ChatActionCardBody.cpp"
