/*
 * Shows a toast of what was made, then removes itself once. Three routes end in go(): the dismiss
 * button, the expiry task, and the learner letting go after the time ran out. The expiry starts
 * when the notice first comes on screen, and the hold decides whether running out closes it at
 * once or later.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionMadeNotice.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

OcclusionMadeNotice::OcclusionMadeNotice(const QString& made, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("occlusion.madeNotice"));
    auto* dismiss = new SorvelButton(QString(), SorvelTextButtonStyle{});
    dismiss->setObjectName(QStringLiteral("occlusion.madeNotice.dismiss"));
    dismiss->setSymbol(QStringLiteral("xmark.circle"));
    dismiss->setAccessibleName(OcclusionViews::text("Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, &OcclusionMadeNotice::go);
    auto* toast = new SorvelToast(made, dismiss, this);
    toast->message()->setObjectName(QStringLiteral("occlusion.madeNotice.text"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toast);
    // A learner who brought the keyboard to it gets to read it: it waits for them.
    KeyboardConventions::holdWhileReached(this, [self = QPointer(this)](bool held) {
        // The hold answers true when this change should close the notice, so a time that ran out
        // during a hold is not lost. The QPointer covers a callback that comes after the notice is
        // gone.
        if (self && self->hold_.hold(held))
            self->go();
    });
    // Its time runs from when the learner can first see it, not from when the makes ended.
    KeyboardConventions::whenOnScreen(this, [self = QPointer(this)] {
        if (self)
            self->startTiming();
    });
}

void OcclusionMadeNotice::startTiming()
{
    // Coming on screen again neither restarts the time nor adds a second expiry task.
    if (std::exchange(timing_, true))
        return;
    // The sleep captures its own share of the clock and not the widget, so it does not depend on
    // the notice staying alive.
    tasks_.add(runTask(
        this, [clock = clock_] { clock->sleep(lifetime); },
        [this] {
            // While the notice is held this answers false and nothing closes here; the hold
            // callback does it later.
            if (hold_.ranOut())
                go();
        },
        "occlusion.madeNotice.expiry"));
}

void OcclusionMadeNotice::go()
{
    // A click and the expiry can both arrive, so gone() is emitted on the first call only, and
    // before the widget is discarded.
    if (std::exchange(going_, true))
        return;
    emit gone();
    discardWidget(this);
}

} // namespace sorvel

#include "moc_OcclusionMadeNotice.cpp"
