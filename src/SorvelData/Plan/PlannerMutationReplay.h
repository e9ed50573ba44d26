#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

// What the planner replay engine and the durable plan repository exchange: the value a replayed
// journal record yields, the failure kept for callers waiting on a record, and the completion
// phases announced to the plan watches of a subject.
namespace sorvel {

// What one replayed record yields.
struct PlannerMutationReplayValue {
    // A completion or finalization (also a skip).
    struct Completion {
        std::optional<PlanTaskCompletionResult> result{};
    };
    // A start, start-next, hand-off, admission or combined completion-and-start.
    struct Start {
        std::optional<PlanTaskStartResult> result{};
    };
    // A progress reset made the action void.
    struct ResetInvalidated {};

    std::variant<Completion, Start, ResetInvalidated> value;

    static PlannerMutationReplayValue completion(std::optional<PlanTaskCompletionResult> result)
    {
        return {Completion{std::move(result)}};
    }
    static PlannerMutationReplayValue start(std::optional<PlanTaskStartResult> result) { return {Start{std::move(result)}}; }
    static PlannerMutationReplayValue resetInvalidated() { return {ResetInvalidated{}}; }

    template <class Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }
    bool isResetInvalidated() const { return std::holds_alternative<ResetInvalidated>(value); }
};

// The failure of a record as a waiting caller receives it: only the text of the error that ended
// the record.
class PlannerMutationReplayStoredError : public Error {
public:
    explicit PlannerMutationReplayStoredError(const QString& message) : Error(message) {}
    const QString& message() const { return description(); }
};

// The server took a completion but handed back no durable receipt; the record is sent again later.
class PlannerMutationDependencyError : public Error {
public:
    enum class Case { missingCompletionReceipt };
    static PlannerMutationDependencyError missingCompletionReceipt();
    Case errorCase() const { return Case::missingCompletionReceipt; }

private:
    explicit PlannerMutationDependencyError(const QString& message) : Error(message) {}
};

// The progress reset a completion or start reply belongs to: the first generation among its
// snapshot's, its plan version's, its receipt's and its task's observed one (a start also looks at
// its next task and its attachment), and the reset time of its snapshot, else of its plan version.
struct PlanReplyResetStamp {
    std::optional<qint64> generation{};
    std::optional<QString> resetAt{};

    static PlanReplyResetStamp of(const PlanTaskCompletionResult& reply);
    static PlanReplyResetStamp of(const PlanTaskStartResult& reply);
};

// The text of any error, as a caller is shown it.
QString replayErrorDescription(const std::exception& error);

enum class PlannerCompletionPhase { sending, confirmed };

// Who wants to hear that a completion of a subject's task is being sent or was confirmed: the plan
// watches of that subject. One registry per signed-in session, owned by its scope. Observers are
// called outside the lock, so one may register or remove observers; one removed after a broadcast
// began may still receive that broadcast.
class PlannerCompletionPhaseRegistry {
public:
    using Observer = std::function<void(PlannerCompletionPhase)>;

    // Removes its observer when called (again: nothing).
    using Cancel = std::function<void()>;

    Cancel observe(const QString& setId, Observer observer);
    void broadcast(const QString& setId, PlannerCompletionPhase phase) const;
    // Number of observers of the set.
    int observerCount(const QString& setId) const;

private:
    // Shared with the cancel functions, which may outlive the registry.
    struct State {
        mutable std::mutex mutex;
        QHash<QString, QHash<QUuid, Observer>> observers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace sorvel
