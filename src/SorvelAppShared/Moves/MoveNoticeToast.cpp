/*
 * Builds the toast for one move notice and decides when that notice is dismissed. Undo, the
 * dismiss button, the expiry timer and the keyboard leaving an overdue toast all end in the
 * tracker's dismissNotice with this notice's id; the toast doesn't close itself. The timer and the
 * keyboard watch meet in hold_, which settles which of them dismisses.
 */
#include "SorvelAppShared/Moves/MoveNoticeToast.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Moves/MoveCopy.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

MoveNoticeToast::MoveNoticeToast(MoveTracker& tracker, MoveNotice notice, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), tracker_(&tracker), notice_(std::move(notice))
{
    setObjectName(QStringLiteral("moveTo.notice"));
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (notice_.undo) {
        auto* undo = new SorvelButton(MoveCopy::toastUndo(), SorvelTextButtonStyle{}, actions);
        undo->setObjectName(QStringLiteral("moveTo.notice.undo"));
        connect(undo, &QAbstractButton::clicked, this, [this] {
            if (!tracker_)
                return;
            // Copied first, so the undo no longer depends on notice_ once the notice is dismissed.
            // The dismissal comes before the undo, so the old notice is out of the way when the
            // undo starts.
            const ChatActionProposal card = *notice_.undo;
            tracker_->dismissNotice(notice_.id);
            tracker_->undo(card);
        });
        row->addWidget(undo);
    }
    auto* dismiss = new SorvelButton(QString(), SorvelTextButtonStyle{}, actions);
    dismiss->setObjectName(QStringLiteral("moveTo.notice.dismiss"));
    dismiss->setSymbol(QStringLiteral("xmark.circle"));
    // The button shows a symbol and has no text, so a screen reader needs this name.
    dismiss->setAccessibleName(QCoreApplication::translate("Moves", "Dismiss"));
    connect(dismiss, &QAbstractButton::clicked, this, [this] {
        if (tracker_)
            tracker_->dismissNotice(notice_.id);
    });
    row->addWidget(dismiss);

    auto* toast = new SorvelToast(notice_.text, actions, this);
    toast->message()->setObjectName(QStringLiteral("moveTo.notice.text"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toast);

    // Its own notice only: a newer one has its own toast and its own time. A learner who brought
    // the keyboard to Undo gets to press it: the toast waits for them.
    KeyboardConventions::holdWhileReached(this, [self = QPointer(this)](bool held) {
        // Keyboard on Undo at six seconds and gone at nine: dismissed at nine. Gone at four
        // already: nothing happens here, and the timer dismisses at six.
        if (self && self->hold_.hold(held) && self->tracker_)
            self->tracker_->dismissNotice(self->notice_.id);
    });
    // Its time runs from when the learner can first see it.
    KeyboardConventions::whenOnScreen(this, [self = QPointer(this), clock] {
        // Reads the old value and sets the flag in one step, so the timer starts once. Shown at 0,
        // hidden at 2 and shown again at 4 seconds, the toast still runs out at 6.
        if (!self || std::exchange(self->timed_, true))
            return;
        self->tasks_.add(runTask(
            self.data(), [clock] { clock->sleep(lifetime); },
            [self] {
                // When the keyboard is inside, the time running out dismisses nothing; the toast
                // becomes overdue and the watch above finishes the job.
                if (self && self->hold_.ranOut() && self->tracker_)
                    self->tracker_->dismissNotice(self->notice_.id);
            },
            "moves.notice.expiry"));
    });
}

} // namespace sorvel
