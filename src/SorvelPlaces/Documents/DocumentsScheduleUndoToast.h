#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelPlaces/Documents/DocumentsSchedule.h"

#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// The toast after a schedule change of a file: the change's message and, while the change can be
// undone, "Undo" (a spinner while the undo is sent). It expires 6 s (on the clock) after a record
// first comes on screen, or once the keyboard leaves it when it is in the toast then; a new or changed record
// starts the wait again, the sending state does not.
class DocumentsScheduleUndoToast : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds lifetime{6};

    struct Inputs {
        std::shared_ptr<Clock> clock{};
        std::function<void()> onUndo{};
        std::function<void()> onExpire{};
    };

    explicit DocumentsScheduleUndoToast(Inputs inputs, QWidget* parent = nullptr);
    ~DocumentsScheduleUndoToast() override;

    void show(const DocumentsScheduleUndo& undo, bool sending);
    void setSending(bool sending);
    const std::optional<DocumentsScheduleUndo>& undo() const { return undo_; }
    bool isSending() const { return sending_; }
    // Its time ran out while the keyboard was in it: it goes as the keyboard leaves.
    bool overdue() const { return hold_.overdue(); }

private:
    void render();
    void startExpiry();
    void expire();

    Inputs inputs_;
    std::optional<DocumentsScheduleUndo> undo_;
    bool sending_ = false;
    QWidget* toast_ = nullptr;
    TaskHandle expiry_;
    ExpiryHold hold_;
    // The shown record's time has yet to begin.
    bool untimed_ = false;
};

} // namespace sorvel
