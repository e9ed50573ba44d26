/*
 * Shows short messages in two forms: a callout that sits in the page and a toast for a passing
 * notice. Both lay out themed text with optional action widgets and paint a rounded fill behind
 * them. The callout's tone selects its default icon, icon colour and fill. The toast also watches
 * the application's keyboard focus, remembering where it came from so that it can go back when the
 * toast or its action goes away.
 */
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;

SorvelCallout::SorvelCallout(const QString& message, const std::optional<QString>& title,
                             const std::optional<QString>& systemImage, SorvelCalloutTone tone,
                             const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent), tone_(tone), title_(title)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // Caution and critical share the triangle and differ by colour only. An icon passed by the
    // caller replaces the symbol but keeps the tone's colour.
    const QString defaultIcon =
        tone == SorvelCalloutTone::success ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
    const ThemeColor& iconColor = tone == SorvelCalloutTone::success ? C::success()
                                  : tone == SorvelCalloutTone::caution ? C::highlight()
                                                                       : C::danger();
    icon_ = new SymbolView(systemImage.value_or(defaultIcon), [] { return body().font(); }, iconColor, this);
    header->addWidget(icon_, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    if (title) {
        auto* titleText = new ThemedText(*title, [] { return Theme::Typography::font(TextStyle::footnote, Design::default_, Weight::semibold); },
                                         C::textPrimary(), this);
        column->addWidget(titleText);
    }
    message_ = new ThemedText(message, [] { return footnote().font(); }, C::textPrimary(), this);
    column->addWidget(message_);
    header->addLayout(column, 1);
    stack->addLayout(header);

    if (!actions.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (QWidget* action : actions)
            row->addWidget(action);
        row->addStretch(1);
        // Joining the callout's layout makes the callout the parent of the action widgets, so it
        // deletes them with itself.
        stack->addLayout(row);
    }
    // Gives assistive technology the whole notice as one name: the title "Upload failed" and the
    // message "Try again" read as "Upload failed, Try again".
    setAccessibleName(title ? *title + QStringLiteral(", ") + message : message);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    onThemeChange(this, [] {});
}

void SorvelCallout::setMessage(const QString& message)
{
    message_->setText(message);
    // The name must be rebuilt along with the visible text, in the same form as in the
    // constructor; the title is stored for this.
    setAccessibleName(title_ ? *title_ + QStringLiteral(", ") + message : message);
}

QColor SorvelCallout::fillColor() const
{
    const Theme::ColorScheme scheme = ThemeEnvironment::shared().colorScheme();
    switch (tone_) {
    case SorvelCalloutTone::success: return C::surfaceMuted().resolve(scheme);
    // Caution and critical thin their icon's colour by an opacity that depends on the scheme,
    // while success uses the muted surface colour as it is.
    case SorvelCalloutTone::caution: return C::highlight().opacity(C::tintOpacity(scheme)).resolve(scheme);
    case SorvelCalloutTone::critical: return C::danger().opacity(C::tintOpacity(scheme)).resolve(scheme);
    }
    return {};
}

void SorvelCallout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), Theme::Radius::r14), fillColor());
}

SorvelToast::SorvelToast(const QString& message, QWidget* action, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(10);
    message_ = new ThemedText(message, [] { return footnote().font(); }, C::textPrimary(), this);
    row->addWidget(message_, 1, Qt::AlignVCenter);
    if (action) {
        row->addSpacerItem(new QSpacerItem(10, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        row->addWidget(action, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    } else {
        // Maximum makes the size hint the upper limit, so a layout may shrink the toast but not
        // stretch it.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred); // hugs its message
    }
    setMinimumHeight(int(Theme::Controls::minTapHeight));
    onThemeChange(this, [] {});
    // The learner came to its button from their work (by Tab, by a click): as it goes, with its
    // time run out or its action taken, the keyboard goes back there, its ring showing where it went
    // (the learner's click was on the toast).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Notes the origin only when focus enters from outside. Moving between the toast's own
        // controls changes nothing, and isAncestorOf() is false for the toast itself, hence the
        // separate test. The other branch needs the old control to be hidden or disabled, so
        // simply tabbing out of the toast does not count as a hand-back.
        if (now && isAncestorOf(now) && old && old != this && !isAncestorOf(old))
            cameFrom_ = old;
        else if (now && old && isAncestorOf(old) && !isAncestorOf(now) && (!old->isVisibleTo(window()) || !old->isEnabled()))
            // Once the hand-back is done: a click's would take the ring off again.
            QMetaObject::invokeMethod(now, [now = QPointer<QWidget>(now)] {
                // The call is queued, so by now focus may have moved on or the widget may be gone;
                // either way nothing is done.
                if (now && now->hasFocus())
                    KeyboardConventions::giveKeyboardWithRing(now);
            }, Qt::QueuedConnection);
    });
    // A function rather than a fixed widget, so the latest origin is read when asked for. It gives
    // null if no origin was noted or that widget has been deleted.
    KeyboardConventions::setSuccessor(this, [this] { return cameFrom_.data(); });
}

// The layout's own hint may be lower than the minimum height set above. A hint of 120 by 34 with a
// minimum height of 50 gives 120 by 50, so a screen that sizes the toast from the hint keeps that
// height.
QSize SorvelToast::sizeHint() const { return QWidget::sizeHint().expandedTo(minimumSize()); }

void SorvelToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), Theme::Radius::r26), C::surfaceMuted().current());
}

} // namespace sorvel
