/*
 * Dresses screens, lists, text fields and settings sections in the theme's fonts and colours.
 * Palettes are set inside onThemeChange callbacks, which look the colours up again on each run
 * instead of keeping resolved ones. The field chrome wraps an input, learns of its focus and
 * enabled changes through an event filter, and repaints from that state. Mouse events that land on
 * the chrome go the other way, mapped into the input and sent on.
 */
#include "SorvelDesignSystem/States/FormPieces.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/ThemePalette.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

namespace {
// Starts from the widget's current palette, so roles not listed keep their colours. The colours
// are resolved during the call, so it has to run again after a theme change.
void setRoles(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, const ThemeColor*>> roles)
{
    QPalette palette = widget->palette();
    for (const auto& [role, color] : roles)
        palette.setColor(role, color->current());
    widget->setPalette(palette);
}
} // namespace

void sorvelScreenStyle(QWidget* screen)
{
    // A plain child widget leaves its background to its parent unless this is on, and the
    // palette's window colour would not show.
    screen->setAutoFillBackground(true);
    onThemeChange(screen, [screen] {
        screen->setFont(body().font());
        // Every role, so plain Qt widgets inside the screen follow the scheme even where the
        // application palette does not.
        screen->setPalette(Theme::palette(ThemeEnvironment::shared().colorScheme()));
    });
}

void sorvelListBackground(QAbstractScrollArea* list)
{
    list->setFrameShape(QFrame::NoFrame);
    // A scroll area shows its content on the viewport, which covers the area's middle, so the fill
    // and the colours go there and not on the list itself.
    list->viewport()->setAutoFillBackground(true);
    onThemeChange(list, [list] {
        // Both roles are set because the viewport may be filled from either, depending on its
        // background role.
        setRoles(list->viewport(), {{QPalette::Window, &C::background()}, {QPalette::Base, &C::background()}});
    });
}

SorvelFieldStyle::SorvelFieldStyle(QLineEdit* field, QWidget* parent) : QWidget(parent), field_(field)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    field->setFrame(false);
    // Turns off the native macOS focus ring, which would appear inside the one the chrome has.
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    layout->addWidget(field);
    // As tall as the field and its padding, whatever room a layout offers.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    follow(field);
}

SorvelFieldStyle::SorvelFieldStyle(QPlainTextEdit* field, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    // Smaller than the one-line margins because a text document has a margin of its own, 4 by
    // default in Qt: 8 + 4 puts the text about 12 from the edge, as in the one-line field.
    layout->setContentsMargins(8, 4, 8, 4);
    field->setFrameShape(QFrame::NoFrame);
    // Without this the viewport could paint over the rounded fill beneath it.
    field->viewport()->setAutoFillBackground(false);
    layout->addWidget(field);
    // Takes the edit's own vertical policy, so one that may grow still can. It is read once here,
    // so set the policy before wrapping the edit.
    setSizePolicy(QSizePolicy::Preferred, field->sizePolicy().verticalPolicy());
    follow(field);
}

KeyboardConventions::RingShape SorvelFieldStyle::ringShape() const
{
    KeyboardConventions::RingShape shape;
    // Keep in step with the radius paintEvent rounds the fill by, or the ring and the fill part at
    // the corners.
    shape.radius = 12;
    return shape;
}

// The part of construction both kinds of field share. It sets input_, which painting, the event
// filter and the mouse handlers use without a null check, so each constructor must call it.
void SorvelFieldStyle::follow(QWidget* input)
{
    input_ = input;
    input->installEventFilter(this);
    // Focus given to the chrome lands in the input.
    setFocusProxy(input);
    setCursor(Qt::IBeamCursor);
    KeyboardConventions::markRingedAsAWhole(this);
    KeyboardConventions::ensureInstalled();
    // The input may have had focus before it was wrapped, and then no FocusIn comes to say so.
    focused_ = input->hasFocus();
    onThemeChange(this, [this] {
        input_->setFont(body().font());
        QPalette palette = input_->palette();
        palette.setColor(QPalette::Text, C::textPrimary().current());
        // Must follow the line above: setting a role without a group writes every group, the
        // disabled one included, and would undo this colour.
        palette.setColor(QPalette::Disabled, QPalette::Text, C::textSecondary().current());
        // Lets the fill drawn by the chrome show behind the text.
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::PlaceholderText, C::placeholder().current());
        input_->setPalette(palette);
    });
}

// Watches without consuming: the base class's answer is returned, so the input still handles its
// events as usual.
bool SorvelFieldStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        focused_ = event->type() == QEvent::FocusIn;
        update();
    }
    // The chrome's opacity depends on the input's enabled state, so it repaints when that changes.
    if (watched == input_ && event->type() == QEvent::EnabledChange)
        update();
    return QWidget::eventFilter(watched, event);
}

void SorvelFieldStyle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-unit inset leaves room for the outer half of the outline, which the widget's edge
    // would cut off. A chrome 200 wide gets a shape from 0.5 to 199.5.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::Radius::r12);
    // Set before anything is drawn, so fill and outline fade alike.
    if (!input_->isEnabled())
        painter.setOpacity(Theme::Controls::disabledOpacity);
    painter.fillPath(shape, (focused_ ? C::surface() : C::surfaceMuted()).current());
    if (focused_)
        painter.strokePath(shape, outlinePen(C::borderStrong().current()));
}

void SorvelFieldStyle::forward(QMouseEvent* event)
{
    // A text edit reads the mouse in its viewport.
    auto* edit = qobject_cast<QPlainTextEdit*>(input_);
    QWidget* target = edit ? edit->viewport() : input_;
    // A field turned off takes no mouse: Qt would hand the event back up to this chrome.
    if (!input_->isEnabled()) {
        event->ignore();
        return;
    }
    // The target's area in the chrome's coordinates. QRect's right and bottom are its last pixels,
    // so a clamped point still lies on the target.
    const QRect inside(target->mapTo(this, QPoint(0, 0)), target->size());
    // With the field at (12, 10), a click at (3, 5) is clamped to (12, 10) and reaches the field
    // as (0, 0).
    const QPoint point(std::clamp(event->position().toPoint().x(), inside.left(), inside.right()),
                       std::clamp(event->position().toPoint().y(), inside.top(), inside.bottom()));
    QMouseEvent forwarded(event->type(), QPointF(point - inside.topLeft()), event->scenePosition(),
                          event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                          event->pointingDevice());
    // Delivered before the call returns, so the event can live on the stack and its acceptance can
    // be copied back below.
    QCoreApplication::sendEvent(target, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

void SorvelFieldStyle::mousePressEvent(QMouseEvent* event)
{
    // Focus moves first, so the field is already focused when it handles the press.
    if (input_->isEnabled())
        input_->setFocus(Qt::MouseFocusReason);
    forward(event);
}

// Moves and releases follow the press, so a drag begun in the padding can select text. Qt keeps
// sending them to the chrome even when the pointer has left it, and the clamp keeps them at the
// field's edge.
void SorvelFieldStyle::mouseMoveEvent(QMouseEvent* event) { forward(event); }
void SorvelFieldStyle::mouseReleaseEvent(QMouseEvent* event) { forward(event); }
void SorvelFieldStyle::mouseDoubleClickEvent(QMouseEvent* event) { forward(event); }

SorvelFieldStyle* sorvelFieldStyle(QLineEdit* field) { return new SorvelFieldStyle(field); }
SorvelFieldStyle* sorvelFieldStyle(QPlainTextEdit* field) { return new SorvelFieldStyle(field); }

SorvelLabeledField::SorvelLabeledField(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new ThemedText(title, [] { return faceFont(QStringLiteral("Manrope-Medium"), caption().size, caption().relativeTo); },
                                     C::textSecondary(), this));
    // The layout makes the control a child of this widget, which then owns it.
    column->addWidget(content);
}

SorvelFootnote::SorvelFootnote(const QString& text, QWidget* parent)
    : ThemedText(text, [] { return footnote().font(); }, C::textSecondary(), parent)
{
}

SorvelSettingsSection::SorvelSettingsSection(const QString& title, const std::optional<QString>& subtitle, QWidget* content,
                                             QWidget* parent)
    : QWidget(parent)
{
    auto* inner = new QWidget;
    auto* stack = new QVBoxLayout(inner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    header->addWidget(new ThemedText(title, [] { return Theme::Typography::font(TextStyle::callout, Design::default_, Weight::semibold); },
                                     C::textPrimary(), inner));
    // Without a subtitle no label is made, and subtitle() returns null.
    if (subtitle) {
        subtitle_ = new SorvelFootnote(*subtitle, inner);
        header->addWidget(subtitle_);
    }
    stack->addLayout(header);
    // A null content leaves a section with its header alone.
    if (content)
        stack->addWidget(content);
    // Plain text inside the content takes these unless it sets its own.
    onThemeChange(inner, [inner] {
        inner->setFont(subheadline().font());
        setRoles(inner, {{QPalette::WindowText, &C::textPrimary()}, {QPalette::Text, &C::textPrimary()}});
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(inner, 16));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace sorvel
