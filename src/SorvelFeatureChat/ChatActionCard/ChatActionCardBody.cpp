/*
 * Draws the body of a suggested change: a title, lines coloured by tone, a panel of items, and a
 * prompt with one checkable row per option. The constructor builds the fixed frame, and set() then
 * pours a new Details into it through setChatRows, which is keyed by place for lines and items and
 * by id for options. A click goes from the option's row through a lambda to the onChoice_ held at
 * that moment; the mark of the pick is drawn from the Details of the next set(), not from the
 * click.
 */
#include "SorvelFeatureChat/ChatActionCard/ChatActionCardBody.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
namespace Colors = Theme::Colors;
using Option = ChatActionCardPresentation::Details::Option;

namespace {

// Lines and items have no ids of their own: they are kept by their place.
void setLine(ThemedText* text, const ChatActionProposal::Line& line)
{
    // Tones other than "warning" and "muted" fall through to the primary colour, so an unknown
    // tone still reads as plain text. Only a warning also changes the weight.
    const bool warning = line.tone == QStringLiteral("warning");
    text->setText(line.copy.text);
    text->setColor(warning                                    ? Colors::warningText()
                   : line.tone == QStringLiteral("muted") ? Colors::textSecondary()
                                                          : Colors::textPrimary());
    // The tone is captured by value, so the font function does not depend on line once this call
    // returns.
    text->setFontSource([warning] { return Theme::Typography::font(TextStyle::caption, Theme::Typography::Design::default_,
                                                                   warning ? Weight::semibold : Weight::regular); });
}

// One item of the change: its label, and what it says about it beside it.
class ItemRow final : public QWidget {
public:
    // sub_ and rest_ both stretch, and set() shows exactly one of them, so a stretching cell
    // follows the label whether or not the item has a sub. A sub that is present but empty still
    // counts as present.
    ItemRow()
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        label_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textPrimary(), this);
        label_->setMaximumLines(1);
        row->addWidget(label_, 0, Qt::AlignTop);
        sub_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary(), this);
        row->addWidget(sub_, 1, Qt::AlignTop);
        rest_ = new QWidget(this);
        row->addWidget(rest_, 1);
    }

    void set(const ChatActionProposal::Item& item)
    {
        label_->setText(item.label);
        sub_->setText(item.sub.value_or(QString()));
        sub_->setVisible(item.sub.has_value());
        rest_->setVisible(!item.sub);
    }

private:
    ThemedText* label_;
    ThemedText* sub_;
    QWidget* rest_;
};

// One option of the prompt: its mark, label, detail and reason, the whole row a checkable button.
class OptionRow final : public SorvelButton {
public:
    // The bool is shared because the look's lambda is made before any member exists: the base is
    // initialised first and copies the pointer, and only then is it moved into selected_. set()
    // writes through it, and the look chooses its background from it.
    explicit OptionRow(std::function<void(const QString&)> onChoose, std::shared_ptr<bool> selected = std::make_shared<bool>(false))
        : SorvelButton(QString(), chatRowLook([selected] { return *selected ? Colors::accentTint() : Colors::surface(); },
                                              QMarginsF(10, 8, 10, 8))),
          selected_(std::move(selected))
    {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        icon_ = new SymbolView(QStringLiteral("circle"), [] { return Theme::Typography::font(TextStyle::subheadline); },
                               Colors::textSecondary(), content);
        icon_->setAccessibleName(QString());
        line->addWidget(icon_, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        label_ = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary(), content);
        texts->addWidget(label_);
        detail_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary(), content);
        texts->addWidget(detail_);
        reason_ = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textSecondary(), content);
        texts->addWidget(reason_);
        line->addLayout(texts, 1);
        setContent(content);
        setCheckable(true);
        // id_ is empty until set() fills it, so it is read at the click and not captured here.
        connect(this, &QAbstractButton::clicked, this, [this, onChoose = std::move(onChoose)] { onChoose(id_); });
    }

    // Writes every part anew, including those that have gone: the row is reused between revisions,
    // so a missing detail or reason must clear and hide its text.
    void set(const Option& option, bool choosable)
    {
        id_ = option.id;
        *selected_ = option.selected;
        icon_->setSymbol(option.selected ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"));
        icon_->setColor(option.selected ? Colors::accentText() : Colors::textSecondary());
        label_->setText(option.label);
        const auto extra = [](ThemedText* text, const std::optional<QString>& value) {
            text->setText(value.value_or(QString()));
            text->setVisible(value.has_value());
        };
        extra(detail_, option.detail);
        extra(reason_, option.reason);
        setText(option.label);
        setObjectName(QStringLiteral("chat.action.choice.") + option.id);
        setAccessibleName(option.label);
        // A checkable button flips its own checked state on a click, so the option's value is
        // written over it here.
        setChecked(option.selected);
        // Without a callback every row is disabled, but the opacity effect below depends on
        // availability alone: an available option that cannot be chosen now is disabled without
        // being dimmed by it.
        setEnabled(choosable && option.available);
        // The effect is added or removed only when availability changes. Setting null makes Qt
        // delete the old effect, so no pointer to it is kept.
        if (!option.available && !graphicsEffect()) {
            auto* dim = new QGraphicsOpacityEffect(this);
            dim->setOpacity(0.6);
            setGraphicsEffect(dim);
        } else if (option.available && graphicsEffect()) {
            setGraphicsEffect(nullptr);
        }
        // The look reads the shared bool, whose change the button cannot notice, so a repaint is
        // asked for.
        update();
    }

private:
    std::shared_ptr<bool> selected_;
    QString id_;
    SymbolView* icon_;
    ThemedText* label_;
    ThemedText* detail_;
    ThemedText* reason_;
};

} // namespace

ChatActionCardBody::ChatActionCardBody(QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    title_ = chatText(QString(), TextStyle::subheadline, Weight::semibold, Colors::textPrimary(), this);
    title_->setObjectName(QStringLiteral("chat.action.title"));
    stack->addWidget(title_);
    lines_ = new SorvelKeyedBox(Qt::Vertical, this);
    lines_->setSpacing(8);
    stack->addWidget(lines_);
    // The item rows sit in a box of their own inside the panel, so set() can hide the panel with
    // its margins when there are none.
    items_ = new ChatPanel(Colors::surface(), std::nullopt, 12, this);
    auto* inside = new QVBoxLayout(items_);
    inside->setContentsMargins(10, 6, 10, 6);
    itemRows_ = new SorvelKeyedBox(Qt::Vertical, items_);
    itemRows_->setSpacing(2);
    inside->addWidget(itemRows_);
    stack->addWidget(items_);
    prompt_ = chatText(QString(), TextStyle::caption, Weight::semibold, Colors::textPrimary(), this);
    prompt_->setContentsMargins(0, 2, 0, 0);
    stack->addWidget(prompt_);
    // The options by their ids: a pick or a new revision sets them in place.
    options_ = new SorvelKeyedBox(Qt::Vertical, this);
    options_->setSpacing(8);
    stack->addWidget(options_);
}

void ChatActionCardBody::set(const ChatActionCardPresentation::Details& details, std::function<void(const QString&)> onChoice)
{
    details_ = details;
    // Stored before the option rows are updated, because updateOption reads onChoice_ to decide
    // whether they can be tapped.
    onChoice_ = std::move(onChoice);
    title_->setText(details_.title);

    setChatRows(
        lines_, details_.lines, SorvelKeyedPiece::byPlace(),
        [this](const ChatActionProposal::Line& line) {
            auto* text = chatText(QString(), TextStyle::caption, Weight::regular, Colors::textPrimary(), this);
            setLine(text, line);
            return text;
        },
        [](ThemedText& text, const ChatActionProposal::Line& line) { setLine(&text, line); });

    setChatRows(
        itemRows_, details_.items, SorvelKeyedPiece::byPlace(),
        [](const ChatActionProposal::Item& item) {
            auto* row = new ItemRow;
            row->set(item);
            return row;
        },
        [](ItemRow& row, const ChatActionProposal::Item& item) { row.set(item); });
    items_->setVisible(!details_.items.isEmpty());

    prompt_->setText(details_.prompt.value_or(QString()));
    prompt_->setVisible(details_.prompt.has_value());
    // Options belong to the prompt: without one the list is empty, even if details_.options holds
    // some.
    const QList<Option> options = details_.prompt ? details_.options : QList<Option>();
    const auto updateOption = [this](OptionRow& row, const Option& option) { row.set(option, bool(onChoice_)); };
    setChatRows(
        options_, options, [](const Option& option) { return option.id; },
        [this, updateOption](const Option& option) {
            // The row calls back through this object and does not hold onChoice itself, so a row
            // kept from an earlier set() reaches the newest callback, and does nothing once the
            // callback is withdrawn.
            auto* row = new OptionRow([this](const QString& id) {
                if (onChoice_)
                    onChoice_(id);
            });
            updateOption(*row, option);
            return row;
        },
        updateOption);
}

} // namespace sorvel

#include "moc_ChatActionCardBody.cpp"
