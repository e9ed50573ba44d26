/*
 * Shows the message of a schedule change with Undo or a spinner, and reports through onExpire when
 * its time is up instead of hiding itself. show() stores the record and marks it untimed;
 * startExpiry() spends that mark once the toast is on screen and starts a task on the clock. The
 * task's end and the keyboard's comings and goings both pass through hold_, so expire() is reached
 * either from the timer or as the keyboard leaves.
 */
#include "SorvelPlaces/Documents/DocumentsScheduleUndoToast.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

DocumentsScheduleUndoToast::DocumentsScheduleUndoToast(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("documents.undoToast"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 6);
    QWidget::hide();
    // A learner who brought the keyboard to Undo gets to press it: the toast waits for them.
    KeyboardConventions::holdWhileReached(this, [self = QPointer(this)](bool held) {
        if (self && self->hold_.hold(held))
            self->expire();
    });
    KeyboardConventions::whenOnScreen(this, [self = QPointer(this)] {
        if (self)
            self->startExpiry();
    });
}

DocumentsScheduleUndoToast::~DocumentsScheduleUndoToast() { expiry_.cancel(); }

void DocumentsScheduleUndoToast::show(const DocumentsScheduleUndo& undo, bool sending)
{
    const bool sameRecord = undo_ == undo;
    undo_ = undo;
    sending_ = sending;
    render();
    QWidget::show();
    // The wait starts over for another record, or for the same one when no task runs, no expiry is
    // held and no start is pending. The same record shown again two seconds in keeps its remaining
    // four.
    if (!sameRecord || !(expiry_.isValid() || hold_.overdue() || untimed_)) {
        expiry_.cancel();
        hold_.reset();
        const QWidget* focus = QApplication::focusWidget();
        // After the reset the hold is told afresh whether the keyboard is already inside.
        hold_.hold(focus && isAncestorOf(focus));
        untimed_ = true;
    }
    if (isVisible())
        startExpiry();
}

void DocumentsScheduleUndoToast::startExpiry()
{
    // A record's time runs from when the learner can first see it.
    if (!std::exchange(untimed_, false))
        return;
    // The work holds its own share of the clock and never touches the widget.
    expiry_ = runTask(
        this, [clock = inputs_.clock] { clock->sleep(lifetime); },
        [this] {
            expiry_ = {};
            if (hold_.ranOut())
                expire();
        },
        "documents.scheduleUndo.expiry");
}

void DocumentsScheduleUndoToast::expire()
{
    hold_.reset();
    if (inputs_.onExpire)
        inputs_.onExpire();
}

void DocumentsScheduleUndoToast::setSending(bool sending)
{
    if (sending_ == sending)
        return;
    sending_ = sending;
    render();
}

void DocumentsScheduleUndoToast::render()
{
    if (toast_) {
        // The old toast is deleted later, not here: a click on its Undo button can lead through
        // onUndo back to setSending() and so to this line while the button is still emitting.
        toast_->hide();
        toast_->setParent(nullptr);
        toast_->deleteLater();
    }
    QWidget* action = nullptr;
    if (sending_) {
        action = new ActivityIndicator(ActivityIndicator::Size::small, Theme::Colors::textSecondary());
        action->setObjectName(QStringLiteral("documents.undoToast.sending"));
    } else if (undo_ && undo_->inverse) {
        auto* button = new SorvelButton(QCoreApplication::translate("Documents", "Undo"), SorvelTextButtonStyle{});
        button->setObjectName(QStringLiteral("documents.undoToast.undo"));
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (inputs_.onUndo)
                inputs_.onUndo();
        });
        action = button;
    }
    toast_ = new SorvelToast(undo_ ? undo_->message : QString(), action, this);
    toast_->setObjectName(QStringLiteral("documents.undoToast.toast"));
    layout()->addWidget(toast_);
    toast_->show();
}

} // namespace sorvel

#include "moc_DocumentsScheduleUndoToast.cpp"
