#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/FilePreparationStyle.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace S = FilePreparationStyle;
using S::TextStyle;
using S::Weight;

SorvelWarmupReadyCard::SorvelWarmupReadyCard(Content content, QWidget* parent) : QWidget(parent)
{
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    auto* headline = new QHBoxLayout;
    headline->setSpacing(6);
    headline->addWidget(S::symbol(QStringLiteral("circle.fill"), TextStyle::caption, Weight::regular, C::accentText()));
    headline->addWidget(S::label(content.headline, TextStyle::caption, Weight::regular, C::accentText()), 1);
    stack->addLayout(headline);
    stack->addWidget(S::label(content.title, TextStyle::title2, Weight::regular, C::textPrimary(), QStringLiteral("readyNow.title")));
    stack->addWidget(S::label(content.message, TextStyle::footnote, Weight::regular, C::textSecondary()));
    auto* start = new SorvelButton(S::tr("Start quick quiz"), SorvelPrimaryButtonStyle{});
    start->setSymbol(QStringLiteral("play.fill"));
    start->setObjectName(QStringLiteral("readyNow.start"));
    start->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(start, &QAbstractButton::clicked, this, [onStart = content.onStart] {
        if (onStart)
            onStart();
    });
    stack->addWidget(start);
    if (content.onLater) {
        auto* later = new SorvelButton(S::tr("Later"), SorvelGhostButtonStyle{});
        later->setObjectName(QStringLiteral("readyNow.later"));
        connect(later, &QAbstractButton::clicked, this, [onLater = content.onLater] { onLater(); });
        stack->addWidget(later, 0, Qt::AlignHCenter);
        if (content.laterHint)
            stack->addWidget(S::label(*content.laterHint, TextStyle::caption, Weight::regular, C::textSecondary()), 0, Qt::AlignHCenter);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelPanel(body, 16));
}

SorvelFileChooserTile::SorvelFileChooserTile(const QString& title, const QString& subtitle, std::function<void()> action,
                                             QWidget* parent)
    : QWidget(parent), action_(std::move(action))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 32, 16, 32);
    stack->setSpacing(16);
    stack->addWidget(new SymbolView(QStringLiteral("doc.badge.plus"), [] { return Theme::Typography::display32().font(); }, C::accentText()),
                     0, Qt::AlignHCenter);
    auto* heading = S::label(title, TextStyle::callout, Weight::medium, C::accentText());
    heading->setAlignment(Qt::AlignHCenter);
    stack->addWidget(heading);
    auto* detail = S::label(subtitle, TextStyle::footnote, Weight::regular, C::textTertiary());
    detail->setAlignment(Qt::AlignHCenter);
    stack->addWidget(detail);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SorvelFileChooserTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, 14, 14);
    painter.fillPath(shape, C::accentTint().opacity(0.3).current());
    QPen pen(C::accent().current(), 1.5);
    pen.setDashPattern({8 / 1.5, 8 / 1.5});
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawPath(shape);
}

void SorvelFileChooserTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && action_)
        action_();
}

void SorvelFileChooserTile::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && action_) {
        action_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SorvelFileChooserTile::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace sorvel

#include "moc_SorvelWarmupReadyCard.cpp"
