#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"

#include "SorvelDesignSystem/Support/Painting.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

OnboardingChoiceCard::OnboardingChoiceCard(Look look, QWidget* parent) : QAbstractButton(parent), look_(std::move(look))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (look_.minimumHeight > 0)
        setMinimumHeight(look_.minimumHeight);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(look_.padding, look_.padding, look_.padding, look_.padding);
}

void OnboardingChoiceCard::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    update();
}

void OnboardingChoiceCard::childEvent(QChildEvent* event)
{
    QAbstractButton::childEvent(event);
    // The whole card is the target: a click on the content is the card's.
    if (event->added())
        if (auto* child = qobject_cast<QWidget*>(event->child()))
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OnboardingChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(frame, look_.radius);
    painter.fillPath(shape, (selected ? look_.selectedFill : look_.fill).current());
    if (const auto& stroke = selected ? look_.selectedStroke : look_.stroke) {
        painter.setPen(outlinePen(stroke->current()));
        painter.drawPath(shape);
    }
    // No focus mark of its own: a card a step gives the keyboard to read as chosen. The keyboard's
    // ring comes round it when the learner's keys bring it there.
    if (isDown()) {
        QColor shade = palette().color(QPalette::Text);
        shade.setAlphaF(0.06);
        painter.fillPath(shape, shade);
    }
}

} // namespace sorvel

#include "moc_OnboardingChoiceCard.cpp"
