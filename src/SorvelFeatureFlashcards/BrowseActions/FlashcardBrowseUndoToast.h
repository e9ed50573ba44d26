#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndo.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SorvelToast;

// The toast after cards were set aside: what happened, an Undo (except after an unsuspension),
// and an expiry six seconds (on the clock) after it shows a record, when the toast goes too. The
// expiry also runs when the wait ends early because the toast goes away or shows another record; it
// is the one held when the wait began. Showing an equal record again keeps the running wait.
class FlashcardBrowseUndoToast : public QWidget {
    Q_OBJECT
public:
    FlashcardBrowseUndoToast(std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    ~FlashcardBrowseUndoToast() override;

    void show(const FlashcardBrowseUndo& undo, std::function<void()> onUndo, std::function<void()> onExpire);
    // Ends the wait (its expiry runs) and hides the toast.
    void dismiss();
    // What takes the keyboard when the toast goes while its Undo holds it (the screen's next step),
    // rather than whatever Qt finds next in the window.
    void setKeyboardSuccessor(std::function<QWidget*()> successor) { successor_ = std::move(successor); }

    static QString message(const FlashcardBrowseUndo& undo);

private:
    void endWait();
    void handKeyboardOn();
    // The wait is over: the toast goes and its expiry runs.
    void expire();

    std::shared_ptr<Clock> clock_;
    SorvelToast* toast_ = nullptr;
    TaskHandle wait_;
    std::function<void()> onExpire_;
    std::function<void()> onUndo_;
    std::function<QWidget*()> successor_;
    std::optional<FlashcardBrowseUndo> shown_;
};

} // namespace sorvel
