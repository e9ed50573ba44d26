#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

namespace {

constexpr std::chrono::seconds expiry{6};

// The toast comes in from the bottom edge with a fade and leaves the same way.
MotionTransition toastMotion() { return {.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom}; }

} // namespace

FlashcardBrowseUndoToast::FlashcardBrowseUndoToast(std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), clock_(std::move(clock))
{
    setObjectName(QStringLiteral("flashcards.reviewer.setAsideToast"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget::hide();
    // A learner who brought the keyboard to Undo gets to press it: the toast waits for them.
    KeyboardConventions::holdWhileReached(this, [self = QPointer(this)](bool held) {
        if (self && self->hold_.hold(held))
            self->expire();
    });
    KeyboardConventions::whenOnScreen(this, [self = QPointer(this)] {
        if (self)
            self->startWait();
    });
}

FlashcardBrowseUndoToast::~FlashcardBrowseUndoToast()
{
    wait_.cancel();
}

QString FlashcardBrowseUndoToast::message(const FlashcardBrowseUndo& undo)
{
    const int count = int(undo.cardIds.size());
    if (const auto* suspend = std::get_if<FlashcardStateChange::Suspend>(&undo.change.value))
        return flashcardsCounted("%Ln card buried until ", "%Ln cards buried until ", count) +
               LocaleText::shortDate(suspend->until.date());
    if (std::holds_alternative<FlashcardStateChange::Unsuspend>(undo.change.value))
        return flashcardsCounted("%Ln card unburied", "%Ln cards unburied", count);
    if (std::holds_alternative<FlashcardStateChange::Bury>(undo.change.value))
        return flashcardsCounted("%Ln card suspended", "%Ln cards suspended", count);
    return flashcardsCounted("%Ln card unsuspended", "%Ln cards unsuspended", count);
}

void FlashcardBrowseUndoToast::show(const FlashcardBrowseUndo& undo, std::function<void()> onUndo,
                                    std::function<void()> onExpire)
{
    // The wait belongs to the record: the same record again keeps its wait and its expiry.
    if (shown_ == undo) {
        onUndo_ = std::move(onUndo);
        return;
    }
    endWait();
    shown_ = undo;
    onUndo_ = std::move(onUndo);
    leaveWithMotion(toast_, toastMotion());
    QWidget* action = nullptr;
    if (!std::holds_alternative<FlashcardStateChange::Unsuspend>(undo.change.value)) {
        auto* button = new SorvelButton(flashcardsText("Undo"), SorvelTextButtonStyle{});
        button->setObjectName(QStringLiteral("flashcards.reviewer.setAsideUndo"));
        connect(button, &SorvelButton::clicked, this, [this] {
            if (auto undo = onUndo_)
                undo();
        });
        action = button;
    }
    toast_ = new SorvelToast(message(undo), action, this);
    layout()->addWidget(toast_);
    enterWithMotion(toast_, toastMotion());
    onExpire_ = std::move(onExpire);
    QWidget::show();
    if (isVisible())
        startWait();
}

void FlashcardBrowseUndoToast::startWait()
{
    // A record's time runs from when the learner can first see it.
    if (!shown_ || std::exchange(timed_, true))
        return;
    wait_ = runTask(
        this, [clock = clock_] { clock->sleep(expiry); },
        [this] {
            wait_ = {};
            if (hold_.ranOut())
                expire();
        },
        [this](const std::exception_ptr& error) {
            // A clock that cannot wait ends the offer now rather than never.
            inspectError(error, [](const std::exception& failure) {
                FeatureLog::warn(QStringLiteral("flashcards.undoToast.waitFailed"), FeatureLog::errorFields(failure));
            });
            expire();
        });
}

void FlashcardBrowseUndoToast::expire()
{
    // The toast ends with its undo: an Undo on screen always works.
    wait_ = {};
    dismiss();
}

void FlashcardBrowseUndoToast::endWait()
{
    wait_.cancel();
    wait_ = {};
    // The next record has time of its own, held at once while the keyboard stays in the toast.
    hold_.reset();
    const QWidget* focus = QApplication::focusWidget();
    hold_.hold(focus && isAncestorOf(focus));
    shown_.reset();
    timed_ = false;
    if (auto expire = std::exchange(onExpire_, {}))
        expire();
}

void FlashcardBrowseUndoToast::dismiss()
{
    endWait();
    if (isVisible() && toast_)
        drawLeaving(toast_, toastMotion(), parentWidget());
    QWidget::hide();
}

} // namespace sorvel
