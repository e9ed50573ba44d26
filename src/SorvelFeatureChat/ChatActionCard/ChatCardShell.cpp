/*
 * Frames a card's content with a rounded, outlined background and an error line beneath it, and
 * announces changes to assistive technology. A status is announced but not drawn here, while an
 * error is both shown and announced.
 */
#include "SorvelFeatureChat/ChatActionCard/ChatCardShell.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureChat/Support/ChatWidgets.h"

#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

void postAccessibilityAnnouncement(const QString& text) { Announcer::shared().announce(text); }

ChatCardShell::ChatCardShell(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    setAccessibleName(label);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    // Adding the content to the layout makes the shell its parent, and so its owner.
    stack->addWidget(content);
    errorLine_ = chatText(QString(), TextStyle::caption, Weight::regular, Theme::Colors::dangerText(), this);
    errorLine_->setObjectName(QStringLiteral("chat.card.error"));
    errorLine_->hide();
    stack->addWidget(errorLine_);
}

void ChatCardShell::setStatus(const std::optional<QString>& status)
{
    // Worked out before statusSet_ is raised, so the first call stays silent. After that, setting
    // "Done" twice in a row announces it once, but clearing it in between announces it again.
    const bool announce = status && status != status_ && statusSet_;
    status_ = status;
    statusSet_ = true;
    if (announce)
        postAccessibilityAnnouncement(*status);
}

void ChatCardShell::setError(const std::optional<QString>& error)
{
    const bool announce = error && error != error_ && errorSet_;
    error_ = error;
    errorSet_ = true;
    errorLine_->setText(error.value_or(QString()));
    errorLine_->setVisible(error.has_value());
    if (announce)
        postAccessibilityAnnouncement(*error);
}

void ChatCardShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset leaves room inside the widget for the outer half of the outline, which
    // is centred on the path.
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
    painter.fillPath(shape, Theme::Colors::surfaceMuted().current());
    painter.setPen(outlinePen(Theme::Colors::border().current()));
    painter.drawPath(shape);
}

} // namespace sorvel

#include "moc_ChatCardShell.cpp"
