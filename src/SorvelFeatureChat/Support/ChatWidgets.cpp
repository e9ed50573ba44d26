/*
 * Builds the chat's texts, panels, row looks and buttons, and switches groups of controls on or
 * off. A working button's parts are found by object name: chatWorkingButton names the spinner and
 * title inside its label, and the two setters search the button for those names, so callers keep
 * only the button. Panels and row looks ask their colour functions each time they are painted or
 * evaluated, while a working button's label takes its look once, when it is made.
 */
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

namespace {

const QString spinnerName = QStringLiteral("chat.button.spinner");
const QString titleName = QStringLiteral("chat.button.title");

} // namespace

ThemedText* chatText(const QString& text, Theme::Typography::TextStyle style, Theme::Typography::Weight weight,
                     ThemeColor color, QWidget* parent)
{
    return new ThemedText(
        text, [style, weight] { return Theme::Typography::font(style, Theme::Typography::Design::default_, weight); },
        std::move(color), parent);
}

ChatPanel::ChatPanel(std::function<std::optional<ThemeColor>()> fill,
                     std::function<std::optional<ThemeColor>()> outline, qreal radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), outline_(std::move(outline)), radius_(radius)
{
}

// Wraps the fixed colours in functions that hold copies, so paintEvent has one way to get a
// colour.
ChatPanel::ChatPanel(std::optional<ThemeColor> fill, std::optional<ThemeColor> outline, qreal radius, QWidget* parent)
    : ChatPanel([fill] { return fill; }, [outline] { return outline; }, radius, parent)
{
}

void ChatPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a unit so that a stroke one unit wide, centred on the edge, stays inside the
    // widget: 100 by 40 gives a frame of 99 by 39 starting at (0.5, 0.5).
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const auto fill = fill_ ? fill_() : std::nullopt;
    const auto outline = outline_ ? outline_() : std::nullopt;
    // Radius 0 still takes this branch; only a negative one reaches the capsule below. In both,
    // the fill comes first so the outline lies on top of it.
    if (radius_ >= 0) {
        if (fill)
            fillContinuousRoundedRect(painter, frame, radius_, fill->current());
        if (outline)
            strokeContinuousRoundedRect(painter, frame, radius_, outline->current());
        return;
    }
    const QPainterPath shape = capsule(frame);
    if (fill)
        painter.fillPath(shape, fill->current());
    if (outline) {
        painter.setPen(outlinePen(outline->current()));
        painter.drawPath(shape);
    }
}

SorvelButton::LookSource chatRowLook(std::function<ThemeColor()> fill, QMarginsF padding, qreal radius,
                                     qreal minimumHeight, std::function<std::optional<ThemeColor>()> outline)
{
    // The functions move into the returned look source and run at each evaluation, so colours can
    // follow a state. fill is called unchecked and must not be empty; outline may be.
    return [fill = std::move(fill), padding, radius, minimumHeight, outline = std::move(outline)](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fullWidth = true;
        look.padding = padding;
        look.minimumSize = QSizeF(0, minimumHeight);
        look.shape = SorvelShape::roundedRect(radius);
        look.fill = fill();
        if (outline)
            look.outline = outline();
        return look;
    };
}

SorvelButton* chatRemoveButton(const QString& accessibleName, const QString& objectName, QWidget* parent)
{
    // The title is empty, so the accessible name set below gives the button its words.
    auto* button = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.labelColor = Theme::Colors::textSecondary();
        look.textStyle = Theme::Typography::TextStyle::subheadline;
        look.minimumSize = QSizeF(22, 22);
        return look;
    }, parent);
    button->setSymbol(QStringLiteral("xmark.circle.fill"));
    button->setAccessibleName(accessibleName);
    button->setObjectName(objectName);
    return button;
}

SorvelButton* chatWorkingButton(const QString& title, SorvelButtonStyle style, const QString& objectName, QWidget* parent)
{
    auto* button = new SorvelButton(title, style, parent);
    button->setObjectName(objectName);
    // A copy taken now: the label's font and colour come from it, and a later change of the
    // button's look does not reach them.
    const ButtonLook look = button->look();
    auto* label = new QWidget;
    auto* row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // With the stretch at the other end, this centres spinner and title as a pair. A hidden
    // spinner takes no room, so the title alone is centred until work starts.
    row->addStretch(1);
    auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, look.labelColor, label);
    spinner->setObjectName(spinnerName);
    spinner->hide();
    row->addWidget(spinner);
    auto* text = new ThemedText(
        title, [look] { return Theme::Typography::font(look.textStyle, Theme::Typography::Design::default_, look.weight); },
        look.labelColor, label);
    text->setObjectName(titleName);
    text->setWrap(false);
    row->addWidget(text);
    row->addStretch(1);
    button->setContent(label);
    button->setAccessibleName(title);
    return button;
}

void setChatButtonWorking(SorvelButton* button, bool working)
{
    // A button without such a spinner is still switched. It stays disabled while working, so a
    // second click cannot start the work again.
    if (auto* spinner = button->findChild<ActivityIndicator*>(spinnerName))
        spinner->setVisible(working);
    button->setEnabled(!working);
}

void setChatButtonTitle(SorvelButton* button, const QString& title)
{
    // The title lives in three places, the visible label, the button's own text and its accessible
    // name, and all three must change together.
    if (auto* text = button->findChild<ThemedText*>(titleName))
        text->setText(title);
    button->setText(title);
    button->setAccessibleName(title);
}

void setChatControlsEnabled(const QList<std::pair<QWidget*, bool>>& controls)
{
    // Read once, before any control changes, so a focus that moves during the first pass does not
    // alter the order.
    const QWidget* focus = QApplication::focusWidget();
    // The first pass sets the controls without the focus, the second the one that has it. For A, B
    // and C with the focus on B, the order is A, C, B; with no focus, the first pass sets them
    // all. Entries must not be null.
    for (const bool focused : {false, true})
        for (const auto& [control, on] : controls)
            if ((control == focus) == focused)
                control->setEnabled(on);
}

void turnChatControlsOff(const QList<QWidget*>& controls)
{
    QList<std::pair<QWidget*, bool>> off;
    for (QWidget* control : controls)
        off.append({control, false});
    // Goes through the shared function so that the focused control is still the last to go off.
    setChatControlsEnabled(off);
}

void showChatLayout(QLayout* layout)
{
    // A widget hidden by an explicit hide() carries the attribute tested below and stays hidden.
    // Nested layouts are entered, but not the layout inside a child widget, and spacers match
    // neither branch.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // Only what a visible parent hid as it took it: a widget added to a parent not yet shown
        // appears with it, and showing it now would lay it out at a size it never has.
        if (QWidget* widget = item->widget(); widget && widget->isHidden() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
        else if (QLayout* nested = item->layout())
            showChatLayout(nested);
    }
}

} // namespace sorvel

#include "moc_ChatWidgets.cpp"
