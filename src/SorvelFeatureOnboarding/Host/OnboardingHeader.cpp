/*
 * Lays out the title, the step count and the sign-out button in one row above the progress
 * capsules, and fills its own background. The constructor builds the widgets once; show() then
 * writes a State into them, so they read as empty until its first call. Clicks on the button go
 * straight to the callback given at construction, and show() can only turn that button on or off.
 */
#include "SorvelFeatureOnboarding/Host/OnboardingHeader.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Host/OnboardingProgressBar.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// A bare text button in the tint colour, at least 44 tall, its whole rectangle taking clicks.
ButtonLook plainTintLook(const SorvelButton&)
{
    ButtonLook look;
    look.textStyle = TextStyle::footnote;
    look.weight = Weight::medium;
    look.labelColor = C::tint();
    look.minimumSize = QSizeF(44, 44);
    look.padding = QMarginsF(4, 0, 4, 0);
    look.dims = true;
    return look;
}
} // namespace

OnboardingHeader::OnboardingHeader(std::function<void()> onSignOut, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("onboarding.header"));
    auto* column = new QVBoxLayout(this);
    // 10 and 6 inside, then 24 each side and 16 below.
    column->setContentsMargins(34, 6, 34, 22);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    title_ = onboardingLabel({}, TextStyle::footnote, Weight::medium, C::textSecondary(), QStringLiteral("onboarding.stepTitle"));
    // Wrapping is off for both labels, so the row stays one line high.
    title_->setWrap(false);
    count_ = onboardingLabel({}, TextStyle::footnote, Weight::regular, C::textTertiary(), QStringLiteral("onboarding.stepCount"));
    count_->setWrap(false);
    signOut_ = new SorvelButton(onboardingText("Sign out"), &plainTintLook);
    signOut_->setObjectName(QStringLiteral("onboarding.signOut"));
    // The callback may be empty, and calling an empty std::function throws, hence the test before
    // the call.
    connect(signOut_, &QAbstractButton::clicked, this, [onSignOut = std::move(onSignOut)] {
        if (onSignOut)
            onSignOut();
    });
    row->addWidget(title_);
    row->addStretch(1);
    row->addWidget(count_);
    row->addWidget(signOut_);
    column->addLayout(row);
    progress_ = new OnboardingProgressBar;
    column->addWidget(progress_);
}

QString OnboardingHeader::stepCountText(int position, int count)
{
    // The position is 0-based and shown 1-based: position 1 with count 4 reads "Step 2 of 4". The
    // placeholders are numbered, so a translation may put them in another order.
    return onboardingText("Step %1 of %2").arg(position + 1).arg(count);
}

void OnboardingHeader::show(const State& state)
{
    title_->setText(state.title);
    count_->setText(stepCountText(state.position, state.count));
    signOut_->setEnabled(state.signOutEnabled);
    progress_->setSteps(state.position, state.count);
}

void OnboardingHeader::paintEvent(QPaintEvent*)
{
    // The colour is read at each paint and not kept, so a repaint after a theme change picks up
    // the new one.
    QPainter(this).fillRect(rect(), C::background().current());
}

} // namespace sorvel

#include "moc_OnboardingHeader.cpp"
