#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QChildEvent>
#include <QFontMetrics>
#include <QHBoxLayout>

namespace sorvel {

SorvelToastSlot::SorvelToastSlot(QWidget* parent) : QWidget(parent), row_(new QHBoxLayout(this))
{
    setObjectName(QString::fromLatin1(objectName));
    setAttribute(Qt::WA_NoSystemBackground);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    row_->addStretch(1);
    row_->addStretch(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onThemeChange(this, [this] {
        keepHeight();
        for (int i = 0; i < row_->count(); ++i)
            if (QWidget* toast = row_->itemAt(i)->widget())
                fit(toast);
    });
}

int SorvelToastSlot::stripHeight()
{
    // A toast's one line of footnote text inside its padding, at least a tap's height.
    return std::max(int(Theme::Controls::minTapHeight), QFontMetrics(Theme::Typography::footnote().font()).height() + 20);
}

void SorvelToastSlot::setMargins(const QMargins& margins)
{
    row_->setContentsMargins(margins);
    keepHeight();
}

void SorvelToastSlot::keepHeight()
{
    const QMargins margins = row_->contentsMargins();
    setFixedHeight(stripHeight() + margins.top() + margins.bottom());
}

QSize SorvelToastSlot::sizeHint() const { return QSize(QWidget::sizeHint().width(), height()); }

void SorvelToastSlot::add(QWidget* toast)
{
    toast->setParent(this);
    row_->insertWidget(row_->count() - 1, toast, 0, Qt::AlignVCenter);
    // A toast that makes its pill when it shows is fitted again then.
    toast->installEventFilter(this);
    fit(toast);
}

bool SorvelToastSlot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ChildPolished)
        if (auto* toast = qobject_cast<QWidget*>(watched); toast && row_->indexOf(toast) >= 0) {
            fit(toast);
            placeInTabChain(toast);
        }
    return QWidget::eventFilter(watched, event);
}

void SorvelToastSlot::placeInTabChain(QWidget* toast)
{
    // A toast made as it shows (its Undo with it) joins the window's Tab chain at its end, after
    // the controls below the strip: its controls go where the strip stands, in their own order.
    QList<QWidget*> controls;
    for (QWidget* widget : toast->findChildren<QWidget*>())
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
            controls << widget;
    if (controls.isEmpty())
        return;
    QWidget* before = nullptr;
    for (QWidget* at = previousInFocusChain(); at && at != this && !before; at = at->previousInFocusChain())
        if (!isAncestorOf(at) && (at->focusPolicy() & Qt::TabFocus) && at->window() == window())
            before = at;
    if (!before)
        return;
    for (QWidget* control : KeyboardConventions::inReadingOrder(controls, toast)) {
        QWidget::setTabOrder(before, control);
        before = control;
    }
}

void SorvelToastSlot::fit(QWidget* toast)
{
    // At its own width, never over the strip's edges or taller than it: a long message ends in an
    // ellipsis on its one line.
    toast->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    toast->setMaximumHeight(stripHeight());
    QList<SorvelToast*> pills = toast->findChildren<SorvelToast*>();
    if (auto* pill = qobject_cast<SorvelToast*>(toast))
        pills.append(pill);
    for (SorvelToast* pill : std::as_const(pills))
        if (pill->message()->block().maximumLines != 1)
            pill->message()->setMaximumLines(1);
}

void SorvelToastSlot::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // A toast made with the strip as its parent is laid out in it as one added.
    if (event->type() == QEvent::ChildPolished)
        if (auto* toast = qobject_cast<QWidget*>(event->child()); toast && row_->indexOf(toast) < 0 && !toast->isWindow())
            add(toast);
}

} // namespace sorvel

#include "moc_SorvelToastSlot.cpp"
