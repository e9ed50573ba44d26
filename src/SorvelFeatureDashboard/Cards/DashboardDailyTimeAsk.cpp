/*
 * Builds the question card once, then drives it with two flags: `answer` raises `saving_`, sends
 * the choice to the view model and takes the outcome in a callback, and `render` turns the flags
 * into a disabled card or a visible failure line. The chosen hours live in the card and the time
 * control reaches them through bindings, so `answer` reads `hours_` and never asks the control.
 */
#include "SorvelFeatureDashboard/Cards/DashboardDailyTimeAsk.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// No value, NaN and infinity all become 60, so `llround` is handed finite hours only. For example
// 1.25 hours give 75 minutes, and 0.125 hours, which are 7.5 minutes, give 8.
qint64 DashboardDailyTimeAsk::minutesFor(std::optional<double> hours)
{
    if (!hours || !std::isfinite(*hours))
        return 60;
    return qint64(std::llround(*hours * 60.0));
}

DashboardDailyTimeAsk::DashboardDailyTimeAsk(DashboardViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("dashboard.dailyTimeAsk"));
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* question = new ThemedText(localized("How much can you study a day?"), [] { return T::subheadline().font(); },
                                    C::textSecondary(), content_);
    question->setAccessibleDescription(localized("Heading"));
    column->addWidget(question);
    // Each setter stores the value first and refreshes after, so the refresh reads the new one.
    // Both go through `control_` when called, so neither may run before this assignment is done.
    control_ = new DailyStudyTimeControl(
        Binding<std::optional<double>>{[this] { return hours_; },
                                       [this](const std::optional<double>& hours) {
                                           hours_ = hours;
                                           control_->refresh();
                                       }},
        Binding<bool>{[this] { return customOpen_; },
                      [this](const bool& open) {
                          customOpen_ = open;
                          control_->refresh();
                      }},
        content_);
    column->addWidget(control_);
    column->addWidget(new SorvelFootnote(localized("Your total for all subjects. We plan up to this much each day. You can change it later."),
                                         content_));
    failure_ = new ThemedText(localized("Couldn't save — try again."), [] { return T::footnote().font(); }, C::dangerText(), content_);
    failure_->setObjectName(QStringLiteral("dashboard.dailyTimeAsk.failed"));
    column->addWidget(failure_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* notNow = new SorvelButton(localized("Not now"), SorvelTextButtonStyle{}, content_);
    notNow->setObjectName(QStringLiteral("dashboard.dailyTimeAsk.dismiss"));
    connect(notNow, &QAbstractButton::clicked, this, [this] { answer(true); });
    buttons->addWidget(notNow);
    auto* save = new SorvelButton(localized("Save"), SorvelPrimaryButtonStyle{}, content_);
    save->setObjectName(QStringLiteral("dashboard.dailyTimeAsk.save"));
    connect(save, &QAbstractButton::clicked, this, [this] { answer(false); });
    buttons->addWidget(save);
    column->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(content_, 16));
    render();
}

void DashboardDailyTimeAsk::answer(bool dismissed)
{
    // One answer at a time: a second click while the first is being sent is dropped.
    if (saving_)
        return;
    // Set before the call to the model, so the flags end up right however soon the callback comes.
    // `failed_` is left alone, so an earlier failure line stays up until the new outcome is known.
    saving_ = true;
    render();
    const QPointer<DashboardDailyTimeAsk> self(this);
    const DailyTimeAskAnswer given = dismissed ? DailyTimeAskAnswer::notNow() : DailyTimeAskAnswer::save(minutesFor(hours_));
    // The card may be deleted before the outcome comes, hence the guarded pointer. When `retired`
    // is false the failure line shows and the card is enabled for another try.
    viewModel_->finishDailyTimeAsk(given, [self](bool retired) {
        if (!self)
            return;
        self->failed_ = !retired;
        self->saving_ = false;
        self->render();
    });
}

void DashboardDailyTimeAsk::render()
{
    content_->setEnabled(!saving_);
    failure_->setVisible(failed_);
}

} // namespace sorvel

#include "moc_DashboardDailyTimeAsk.cpp"
