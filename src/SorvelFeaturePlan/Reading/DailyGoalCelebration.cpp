/*
 * Takes today's minutes from a plan snapshot and shows them on a card laid over the reading
 * screen. The view is built with its two button callbacks and empty figures; present() then fills
 * in the texts, chooses the buttons and brings the overlay up, and it may be called again while
 * the overlay is showing. Whether there is a next task decides the layout: with one, "Keep going"
 * and the up-next line appear, and without one "Back to home" takes the accent colour. A click
 * does no more than run its callback, so closing the overlay is up to the callbacks.
 */
#include "SorvelFeaturePlan/Reading/DailyGoalCelebration.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

using namespace ReadingLooks;

DailyGoalCelebration DailyGoalCelebration::of(const SubjectPlanSnapshot& snapshot, std::optional<SubjectPlanTask> nextTask)
{
    // Both figures come from one glance over the same snapshot, so they describe the same state of
    // the plan.
    const PlanGlance glance{.snapshot = snapshot};
    return {.targetMinutes = glance.minutesPlannedToday(),
            .doneMinutes = glance.minutesDoneToday(),
            .nextTask = std::move(nextTask)};
}

QString DailyGoalCelebration::todayProgressText() const
{
    // 45 done of 60 planned reads "45 / 60 min today". The done minutes are not capped, so 75 of
    // 60 shows as "75 / 60".
    return QCoreApplication::translate("Plan", "%1 / %2 min today").arg(doneMinutes).arg(targetMinutes);
}

QString DailyGoalCelebration::minutesTowardPlanText(qint64 minutes)
{
    // The minutes passed by present() are those of the completed task, not the day's total: 20
    // gives "+20 min toward today's plan".
    return QCoreApplication::translate("Plan", "+%1 min toward today's plan").arg(minutes);
}

// Both callbacks must be callable: the click handlers invoke them without a check, and an empty
// std::function throws when called.
DailyGoalCelebrationView::DailyGoalCelebrationView(std::function<void()> onKeepGoing, std::function<void()> onBackHome,
                                                   QWidget* parent)
    : SorvelScrim(parent)
{
    setObjectName(QStringLiteral("reader.dailyGoal"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* card = new DailyGoalCelebrationCard(this);
    card->setObjectName(QStringLiteral("reader.dailyGoal.card"));
    card->setMaximumWidth(380);
    // The card's own paintEvent draws its surface, so a style sheet background is not wanted here.
    card->setAttribute(Qt::WA_StyledBackground, false);
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(24, 32, 24, 32);
    stack->setSpacing(24);
    auto* badge = new SymbolView(QStringLiteral("trophy.fill"), [] { return Theme::Typography::display32().font(); },
                                 Theme::Colors::inkFixed());
    badge->setFixedSize(80, 80);
    stack->addWidget(badge, 0, Qt::AlignHCenter);
    auto* heading = new QVBoxLayout();
    heading->setSpacing(4);
    auto* label = text(QCoreApplication::translate("Plan", "DAILY GOAL"), TextStyle::caption2, Weight::semibold,
                       Theme::Colors::highlight());
    label->setTracking(2.4);
    label->setAlignment(Qt::AlignHCenter);
    auto* title = text(QCoreApplication::translate("Plan", "You hit your target!"), TextStyle::title, Weight::bold,
                       Theme::Colors::textPrimary());
    title->setAlignment(Qt::AlignHCenter);
    heading->addWidget(label);
    heading->addWidget(title);
    stack->addLayout(heading);
    auto* figures = new QVBoxLayout();
    figures->setSpacing(6);
    // These two lines stay empty until present() sets them, so the view should not be shown by
    // other means first.
    progress_ = text({}, TextStyle::subheadline, Weight::medium, Theme::Colors::textSecondary());
    toward_ = text({}, TextStyle::subheadline, Weight::semibold, Theme::Colors::success());
    progress_->setAlignment(Qt::AlignHCenter);
    toward_->setAlignment(Qt::AlignHCenter);
    figures->addWidget(progress_);
    figures->addWidget(toward_);
    stack->addLayout(figures);
    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(10);
    keepGoing_ = new SorvelButton(QCoreApplication::translate("Plan", "Keep going"),
                                  filled(Theme::Colors::accent(), Theme::Colors::onAccent(), QMarginsF(16, 16, 16, 16),
                                         TextStyle::subheadline, true));
    keepGoing_->setSymbol(QStringLiteral("arrow.right"));
    keepGoing_->setObjectName(QStringLiteral("reader.dailyGoal.keepGoing"));
    connect(keepGoing_, &SorvelButton::clicked, this, [onKeepGoing = std::move(onKeepGoing)] { onKeepGoing(); });
    // The look reads prominentHome_ through `this` each time it is evaluated, so present() can
    // restyle the button by changing the flag and requesting a repaint.
    backHome_ = new SorvelButton(QCoreApplication::translate("Plan", "Back to home"), [this](const SorvelButton& button) {
        ButtonLook look = filled(prominentHome_ ? Theme::Colors::accent() : Theme::Colors::surfaceMuted(),
                                 prominentHome_ ? Theme::Colors::onAccent() : Theme::Colors::textPrimary(),
                                 QMarginsF(16, 16, 16, 16), TextStyle::subheadline, true)(button);
        // The outline belongs to the muted variant; the accent variant goes without it.
        if (!prominentHome_)
            look.outline = Theme::Colors::border();
        return look;
    });
    backHome_->setSymbol(QStringLiteral("house.fill"));
    backHome_->setObjectName(QStringLiteral("reader.dailyGoal.backHome"));
    connect(backHome_, &SorvelButton::clicked, this, [onBackHome = std::move(onBackHome)] { onBackHome(); });
    buttons->addWidget(keepGoing_);
    buttons->addWidget(backHome_);
    // Keep going when there is a next task, else Back to home: the first of the two shown.
    KeyboardConventions::markLanding(keepGoing_);
    KeyboardConventions::markLanding(backHome_);
    stack->addLayout(buttons);
    upNext_ = new ThemedText({}, [] { return Theme::Typography::caption().font(); }, Theme::Colors::textSecondary());
    // Together with the limit of one line, this keeps a long task title from making the card
    // taller.
    upNext_->setWrap(false);
    upNext_->setMaximumLines(1);
    upNext_->setAlignment(Qt::AlignHCenter);
    stack->addWidget(upNext_);
    // With an alignment the layout gives the card its preferred size, up to the maximum width,
    // instead of stretching it over the whole overlay.
    outer->addWidget(card, 0, Qt::AlignCenter);
    sorvelShadow(card, Theme::Elevation::high());
}

// The day's figures come from the celebration, while taskMinutes is passed separately because the
// celebration does not hold the completed task's minutes.
void DailyGoalCelebrationView::present(const DailyGoalCelebration& celebration, qint64 taskMinutes)
{
    progress_->setText(celebration.todayProgressText());
    toward_->setText(DailyGoalCelebration::minutesTowardPlanText(taskMinutes));
    // Set on every call, so a later celebration with or without a next task corrects what an
    // earlier one left showing.
    keepGoing_->setVisible(celebration.nextTask.has_value());
    upNext_->setVisible(celebration.nextTask.has_value());
    upNext_->setText(celebration.nextTask ? QCoreApplication::translate("Plan", "Up next: ") + celebration.nextTask->title
                                          : QString());
    // The flag changes before update(), because the repaint evaluates the look again and must find
    // the new value.
    prominentHome_ = !celebration.nextTask;
    backHome_->update();
    // Read before show(), after which it would be false and the keyboard would not be moved to the
    // overlay.
    const bool coming = isHidden();
    show();
    // Puts the overlay above its sibling widgets, which could otherwise cover it.
    raise();
    // It covers the page and takes its clicks: the keyboard goes with it as it comes, not on under
    // it; the server's answer setting it again leaves the keyboard where the learner has it.
    if (coming)
        KeyboardConventions::landIn(this);
}

QString DailyGoalCelebrationView::progressText() const { return progress_->text(); }
QString DailyGoalCelebrationView::towardText() const { return toward_->text(); }
// isVisible() also depends on the ancestors, so this is empty while the overlay itself is not on
// screen, even when a next task is set. The two accessors above return their text regardless.
QString DailyGoalCelebrationView::upNextText() const { return upNext_->isVisible() ? upNext_->text() : QString(); }

void DailyGoalCelebrationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A local copy of the theme colour, so the alpha applies to this painting alone.
    QColor backdrop = Theme::Colors::black().current();
    backdrop.setAlphaF(0.55);
    painter.fillRect(rect(), backdrop);
    QColor glow = Theme::Colors::highlight().current();
    glow.setAlphaF(0.22);
    // The glow is drawn over the backdrop and fades from the centre to nothing at a radius of 230:
    // its alpha is 0.22 in the middle and about 0.11 at 115. Beyond the radius the last stop
    // continues, so the corners show the plain backdrop.
    QRadialGradient halo(QRectF(rect()).center(), 230);
    halo.setColorAt(0, glow);
    halo.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), halo);
}

void DailyGoalCelebrationCard::paintEvent(QPaintEvent*)
{
    // The card paints its own surface, over the backdrop.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline of width 1 inside the widget: at a width of 380 the
    // box runs from 0.5 to 379.5 and the stroke covers 0 to 380.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = continuousRoundedRect(box, 18);
    // The surface goes down first, because the sheen is almost transparent and would let the
    // backdrop show through.
    painter.fillPath(shape, Theme::Colors::surface().current());
    // A faint highlight sheen fading out by the middle of the card.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    QColor top = Theme::Colors::highlight().current();
    top.setAlphaF(0.1);
    // The alpha falls evenly from 0.1 at the top to 0.05 a quarter of the way down, and the lower
    // half keeps the bare surface.
    fill.setColorAt(0, top);
    fill.setColorAt(0.5, Qt::transparent);
    painter.setBrush(fill);
    QColor stroke = Theme::Colors::highlight().current();
    stroke.setAlphaF(0.35);
    painter.setPen(outlinePen(stroke, 1));
    // One call fills the path with the sheen and strokes its outline, which is why brush and pen
    // are both set beforehand.
    painter.drawPath(shape);
}

} // namespace sorvel

#include "moc_DailyGoalCelebration.cpp"
