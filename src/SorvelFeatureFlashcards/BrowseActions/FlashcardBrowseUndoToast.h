#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndo.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SorvelToast;

// The toast after cards were set aside: what happened, an Undo (except after an unsuspension),
// and an expiry six seconds (on the clock) after a record first comes on screen, when the toast goes too (or,
// when the keyboard is in the toast then, once it leaves). The
// expiry also runs when the wait ends early because the toast goes away or shows another record; it
// is the one held when the wait began. Showing an equal record again keeps the running wait.
class FlashcardBrowseUndoToast : public QWidget {
    Q_OBJECT
public:
    FlashcardBrowseUndoToast(std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
    ~FlashcardBrowseUndoToast() override;

    void show(const FlashcardBrowseUndo& undo, std::function<void()> onUndo, std::function<void()> onExpire);
    // Ends the wait (its expiry runs) and hides the toast; the keyboard on its Undo goes back where
    // it came from, else to what the screen around names.
    void dismiss();

    static QString message(const FlashcardBrowseUndo& undo);
    // Its time ran out while the keyboard was in it: it goes as the keyboard leaves.
    bool overdue() const { return hold_.overdue(); }

private:
    void startWait();
    void endWait();
    // The wait is over: the toast goes and its expiry runs.
    void expire();

    std::shared_ptr<Clock> clock_;
    SorvelToast* toast_ = nullptr;
    TaskHandle wait_;
    ExpiryHold hold_;
    std::function<void()> onExpire_;
    std::function<void()> onUndo_;
    std::optional<FlashcardBrowseUndo> shown_;
    // The shown record's time has begun.
    bool timed_ = false;
};

} // namespace sorvel
