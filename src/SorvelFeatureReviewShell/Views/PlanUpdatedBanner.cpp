/*
 * Lays out the notice as a row of symbol, wrapping text and close button, and paints the rounded
 * card behind them itself. Colours are read from the theme at each paint, while the shadow keeps
 * its own copy that a theme change has to renew. A click on the button only runs the callback, and
 * each show event announces the title.
 */
#include "SorvelFeatureReviewShell/Views/PlanUpdatedBanner.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {
// Shared by the label and the announcement, so the words seen and the words spoken stay the same.
QString bannerTitle() { return QCoreApplication::translate("SubjectReview", "Plan updated"); }
} // namespace

PlanUpdatedBanner::PlanUpdatedBanner(std::function<void()> onDismiss, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("subject.planUpdated"));
    auto* row = new QHBoxLayout(this);
    // No right margin: the 44-wide dismiss button brings its own space around a small symbol.
    row->setContentsMargins(16, 10, 0, 10);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);

    auto* check = new SymbolView(QStringLiteral("checkmark.circle.fill"),
                                 [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::semibold); },
                                 C::success(), this);
    row->addWidget(check, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new ThemedText(
        bannerTitle(), [] { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold); },
        C::textPrimary(), this);
    title->setObjectName(QStringLiteral("subject.planUpdated.title"));
    auto* message = new ThemedText(
        QCoreApplication::translate("SubjectReview", "Today's tasks now follow your new settings."),
        [] { return T::footnote().font(); }, C::textSecondary(), this);
    message->setObjectName(QStringLiteral("subject.planUpdated.message"));
    message->setWrap(true);
    texts->addWidget(title);
    texts->addWidget(message);
    // The stretch gives the texts all spare width, which keeps the dismiss button at the right
    // edge.
    row->addLayout(texts, 1);

    dismiss_ = new SorvelButton(
        QString(),
        [](const SorvelButton& button) {
            // Starts from the text button's look, then drops its padding and fill; the fixed size
            // keeps a 44 by 44 target however small the caption-sized symbol is.
            ButtonLook look = buttonLook(SorvelTextButtonStyle{}, button);
            look.textStyle = T::TextStyle::caption2;
            look.weight = T::Weight::bold;
            look.labelColor = C::textSecondary();
            look.padding = {};
            look.fixedSize = QSizeF(44, 44);
            look.fill.reset();
            return look;
        },
        this);
    dismiss_->setObjectName(QStringLiteral("subject.planUpdated.dismiss"));
    dismiss_->setSymbol(QStringLiteral("xmark"));
    // The button has no text, so this name is what assistive technologies can read.
    dismiss_->setAccessibleName(QCoreApplication::translate("SubjectReview", "Dismiss plan update"));
    row->addWidget(dismiss_, 0, Qt::AlignTop);
    // The callback moves into the connection and lives as long as it does. An empty std::function
    // would throw when called, hence the check.
    connect(dismiss_, &QAbstractButton::clicked, this, [onDismiss = std::move(onDismiss)] {
        if (onDismiss)
            onDismiss();
    });

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 6);
    setGraphicsEffect(shadow);
    // The effect holds a plain colour that does not follow the theme, so it is set again here, at
    // 12% opacity; update() makes paintEvent pick up the new surface and border colours.
    onThemeChange(this, [this, shadow] {
        QColor color = C::textPrimary().current();
        color.setAlphaF(0.12);
        shadow->setColor(color);
        update();
    });
}

void PlanUpdatedBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset is half the 0.5 pen width, so the outline is not cut at the widget's edge: at
    // width 300 the path runs from 0.25 to 299.75 and the stroke covers 0 to 300.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 14, 14);
    painter.fillPath(shape, C::surface().current());
    painter.setPen(QPen(C::success().current(), 0.5));
    painter.drawPath(shape);
}

void PlanUpdatedBanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A banner added while the workspace is hidden is announced only once it becomes visible, as
    // the show event comes then.
    Announcer::shared().announce(bannerTitle());
}

} // namespace sorvel
