/*
 * Draws the bar under the onboarding steps and reports presses through the callbacks given at
 * construction. The constructor builds all the buttons once, and show() then applies a complete
 * state to them: the message, at most one secondary button, and the primary button's title, name,
 * spinner and chevron. Changing step therefore swaps no widgets, which lets a button keep its
 * keyboard focus. The card behind the buttons is painted here and has to agree with the layout
 * margins.
 */
#include "SorvelFeatureOnboarding/Host/OnboardingFooter.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Support/OnboardingText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {
namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// Calling an empty std::function throws, so an action the host left unset makes its button do
// nothing.
void run(const std::function<void()>& action)
{
    if (action)
        action();
}
} // namespace

OnboardingFooter::OnboardingFooter(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("onboarding.footer"));
    auto* column = new QVBoxLayout(this);
    // 16 and 10 inside the inset, which is 16 in from the sides, 6 below the step and 8 above the edge.
    column->setContentsMargins(32, 16, 32, 18);
    column->setSpacing(10);
    message_ = onboardingLabel({}, TextStyle::footnote, Weight::regular, C::textSecondary(), QStringLiteral("onboarding.message"));
    column->addWidget(message_);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    clear_ = new SorvelButton(onboardingText("Clear"), SorvelSecondaryButtonStyle{});
    clear_->setObjectName(QStringLiteral("onboarding.studyOptions.clear"));
    connect(clear_, &QAbstractButton::clicked, this, [this] { run(actions_.clear); });

    notNow_ = new SorvelButton(onboardingText("Not now"), SorvelSecondaryButtonStyle{});
    notNow_->setObjectName(QStringLiteral("onboarding.reminders.skip"));
    // The button gets its own label widget because the spinner has to sit beside the text. The
    // title passed to the constructor stays on the button itself.
    auto* notNowLabel = new QWidget;
    auto* notNowRow = new QHBoxLayout(notNowLabel);
    notNowRow->setContentsMargins(0, 0, 0, 0);
    notNowRow->setSpacing(4);
    notNowSpinner_ = new ActivityIndicator(ActivityIndicator::Size::small, C::textPrimary());
    notNowRow->addWidget(notNowSpinner_);
    notNowRow->addWidget(onboardingLabel(onboardingText("Not now"), TextStyle::subheadline, Weight::semibold, C::textPrimary()));
    notNow_->setContent(notNowLabel);
    connect(notNow_, &QAbstractButton::clicked, this, [this] { run(actions_.notNow); });

    back_ = new SorvelButton(onboardingText("Back"), SorvelSecondaryButtonStyle{});
    back_->setObjectName(QStringLiteral("onboarding.back"));
    back_->setSymbol(QStringLiteral("chevron.left"));
    connect(back_, &QAbstractButton::clicked, this, [this] { run(actions_.back); });

    // Starts without a title, name or action-specific look. show() has to run before the footer is
    // of use.
    primary_ = new SorvelButton({}, SorvelPrimaryButtonStyle{});
    // Off while its step goes on to the next, it keeps the keyboard for the learner's next press
    // there, as the footer's buttons keep it across steps.
    KeyboardConventions::keepKeyboardWhileOff(primary_);
    auto* primaryLabel = new QWidget;
    auto* primaryRow = new QHBoxLayout(primaryLabel);
    primaryRow->setContentsMargins(0, 0, 0, 0);
    primaryRow->setSpacing(4);
    // This stretch and the one after the chevron share the spare width, which keeps spinner, title
    // and chevron centred as a group when the button is wider than they are.
    primaryRow->addStretch(1);
    primarySpinner_ = new ActivityIndicator(ActivityIndicator::Size::small, C::onAccent());
    primaryRow->addWidget(primarySpinner_);
    primaryTitle_ = onboardingLabel({}, TextStyle::subheadline, Weight::semibold, C::onAccent());
    primaryTitle_->setWrap(false);
    primaryTitle_->setMaximumLines(1);
    primaryTitle_->setMinimumScale(0.85);
    primaryRow->addWidget(primaryTitle_);
    chevron_ = new SymbolView(QStringLiteral("chevron.right"), onboardingFont(TextStyle::subheadline, Weight::semibold), C::onAccent());
    primaryRow->addWidget(chevron_);
    primaryRow->addStretch(1);
    // Short titles do not shrink the button below this width, so it changes size less from step to
    // step.
    primaryLabel->setMinimumWidth(160);
    primary_->setContent(primaryLabel);
    connect(primary_, &QAbstractButton::clicked, this, [this] { run(actions_.primary); });

    row->addWidget(clear_);
    row->addWidget(notNow_);
    row->addWidget(back_);
    // Takes the free space between the two sides, so the primary button stays at the trailing edge
    // whichever secondary button shows, or when none does.
    row->addStretch(1);
    row->addWidget(primary_);
    column->addLayout(row);
}

void OnboardingFooter::show(const State& state)
{
    // A hidden label takes no room in the layout, so the buttons move up when there is no message.
    // The old text stays in it unseen until the next message replaces it.
    message_->setVisible(state.message.has_value());
    if (state.message) {
        message_->setText(*state.message);
        message_->setColor(state.messageColor);
    }
    secondary_ = state.secondary;
    // Visibility depends on the kind alone, so at most one of the three shows. The disabled flag
    // overrides secondaryEnabled, and the hidden buttons get the same enabled state.
    const auto place = [&](SorvelButton* button, Secondary kind) {
        button->setVisible(secondary_ == kind);
        button->setEnabled(state.secondaryEnabled && !state.disabled);
    };
    place(clear_, Secondary::clear);
    place(notNow_, Secondary::notNow);
    place(back_, Secondary::back);
    notNowSpinner_->setVisible(state.secondaryBusy);

    // The visible title is a separate label inside the button, so the button's text, its
    // accessible name and that label have to be set together.
    primary_->setText(state.primaryTitle);
    primary_->setAccessibleName(state.primaryTitle);
    // The name follows the step, so code that looks this button up by object name must use the
    // name of the state now shown.
    primary_->setObjectName(state.primaryName);
    primaryTitle_->setText(state.primaryTitle);
    primarySpinner_->setVisible(state.primaryBusy);
    chevron_->setVisible(state.primaryChevron);
    primary_->setEnabled(state.primaryEnabled && !state.disabled);
    // Title, spinner and chevron change the width the button wants, and the row needs to be told
    // to measure it again.
    primary_->updateGeometry();
}

void OnboardingFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), C::background().current());
    // In a footer of 400 by 80 the card starts at (16, 6) and measures 368 by 66. Changing these
    // insets also means changing the constructor's margins, or the content no longer sits evenly
    // inside the card.
    const QRectF inset = QRectF(rect()).adjusted(16, 6, -16, -8);
    painter.fillPath(continuousRoundedRect(inset, 14), C::surface().current());
}

} // namespace sorvel

#include "moc_OnboardingFooter.cpp"
