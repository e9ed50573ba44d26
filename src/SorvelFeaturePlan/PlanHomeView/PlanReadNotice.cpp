/*
 * Shows the state of a plan read as a small notice, and provides the screen for an exam date that
 * has passed. PlanReadNotice reduces a PlanReadPresentation to one of three kinds; setPresentation
 * then builds the matching form on first use and afterwards only switches visibility, so one
 * notice can follow changing states. Both widgets report their button through a callback given at
 * construction.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanReadNotice.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
using namespace Theme::Typography;
using TaskListText::tr;

// An unavailable plan counts as refreshing only while it is building; with any other availability
// there is no notice. A persistent error gives couldNotRefresh, and idle leaves the switch and
// returns none.
PlanReadNotice::Kind PlanReadNotice::kind(const PlanReadPresentation& presentation)
{
    switch (presentation.value) {
    case PlanReadPresentation::Case::refreshing:
        return Kind::refreshing;
    case PlanReadPresentation::Case::unavailable:
        return presentation.availability == PlanReadAvailability::building ? Kind::refreshing : Kind::none;
    case PlanReadPresentation::Case::persistentError:
        return Kind::couldNotRefresh;
    case PlanReadPresentation::Case::idle:
        break;
    }
    return Kind::none;
}

// The layout and the retry callback have to be in place before setPresentation, which may add to
// the layout straight away.
PlanReadNotice::PlanReadNotice(PlanReadPresentation presentation, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), kind_(Kind::none), onRetry_(std::move(onRetry))
{
    setObjectName(QStringLiteral("plan.readNotice"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    setPresentation(presentation);
}

// Can be called repeatedly with any presentation. Going from refreshing to an error and back
// creates each form once, and the two are never visible together. For none the whole widget is
// hidden explicitly, so a parent that is shown later does not reveal it.
void PlanReadNotice::setPresentation(const PlanReadPresentation& presentation)
{
    kind_ = kind(presentation);
    // Each form is made the first time it shows, then hidden and shown again in its place.
    if (kind_ == Kind::refreshing && refreshing_.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(10);
        auto* spinner = new ActivityIndicator(ActivityIndicator::Size::small, C::textSecondary());
        row->addWidget(spinner);
        auto* text = new ThemedText(tr("Refreshing plan..."), [] { return footnote().font(); }, C::textSecondary());
        text->setObjectName(QStringLiteral("plan.readNotice.refreshing"));
        row->addWidget(text, 1);
        // Inserted at index 0 while the callout is appended, so the order inside the layout is the
        // same whichever form is made first.
        layout_->insertLayout(0, row);
        // The row is a layout and cannot be hidden itself, so its two widgets are kept for
        // switching visibility. A non-empty list also marks this form as built.
        refreshing_ = {spinner, text};
    }
    if (kind_ == Kind::couldNotRefresh && !callout_) {
        retry_ = new SorvelButton(tr("Try again"), SorvelSecondaryButtonStyle{});
        retry_->setObjectName(QStringLiteral("plan.readNotice.retry"));
        // The callback is optional; without one the button is still shown and a click does
        // nothing.
        connect(retry_, &QAbstractButton::clicked, this, [this] {
            if (onRetry_)
                onRetry_();
        });
        callout_ = new SorvelCallout(tr("Your saved plan is available, but it could not refresh."), std::nullopt,
                                     std::nullopt, SorvelCalloutTone::caution, {retry_});
        callout_->setObjectName(QStringLiteral("plan.readNotice.callout"));
        layout_->addWidget(callout_);
    }
    // as_const keeps the loop from detaching a shared Qt container. Before the first refresh the
    // list is empty and nothing happens.
    for (QWidget* part : std::as_const(refreshing_))
        part->setVisible(kind_ == Kind::refreshing);
    if (callout_)
        callout_->setVisible(kind_ == Kind::couldNotRefresh);
    // Not yet in its column it would show as a window of its own; the column shows it.
    if (kind_ == Kind::none)
        hide();
    else if (parentWidget())
        show();
}

// A static screen with no state to update. The stretches above and below the content keep it
// vertically centred.
PastAssessmentStateView::PastAssessmentStateView(std::function<void()> onReschedule, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("plan.pastExam"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(16);
    stack->addStretch(1);
    stack->addWidget(new SymbolView(QStringLiteral("calendar.badge.exclamationmark"), [] { return display32().font(); }, C::tint()),
                     0, Qt::AlignHCenter);
    auto* title = new ThemedText(tr("Your exam date has passed."),
                                 [] { return Theme::Typography::font(TextStyle::title2, Design::default_, Weight::semibold); }, C::textPrimary());
    title->setAlignment(Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("plan.pastExam.title"));
    stack->addWidget(title);
    auto* detail = new ThemedText(tr("Update the exam date to continue planning."), [] { return subheadline().font(); },
                                  C::textSecondary());
    detail->setAlignment(Qt::AlignHCenter);
    stack->addWidget(detail);
    reschedule_ = new SorvelButton(tr("Reschedule"), SorvelPrimaryButtonStyle{});
    reschedule_->setObjectName(QStringLiteral("plan.pastExam.reschedule"));
    // The callback is moved into the connection, so it lives as long as the button and the view do
    // and needs no member. An empty callback makes the click a no-op.
    connect(reschedule_, &QAbstractButton::clicked, this, [onReschedule = std::move(onReschedule)] {
        if (onReschedule)
            onReschedule();
    });
    stack->addWidget(reschedule_, 0, Qt::AlignHCenter);
    stack->addStretch(1);
}

} // namespace sorvel

#include "moc_PlanReadNotice.cpp"
