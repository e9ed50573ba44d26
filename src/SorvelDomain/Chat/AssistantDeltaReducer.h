#pragma once

#include "SorvelDomain/Chat/AssistantDeltaEvent.h"
#include "SorvelDomain/Chat/ChatMessage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Folds the streamed pieces of tutor replies into a message list. Pieces of a run are taken in
// order only: a repeat or an older piece changes nothing, a gap gives the run up (its finished
// message will show the reply). Every accepted piece writes the newest placeholder message;
// filtering by thread and run is the caller's. Only the 64 most recently updated runs are
// remembered. A plain value, used from one thread.
class AssistantDeltaReducer {
public:
    static constexpr qsizetype maximumRuns = 64;

    // The last piece accepted for a run, or `lost`: no further piece of it is taken.
    struct Cursor {
        std::optional<qint64> sequence;
        static Cursor lost() { return {}; }
        bool isLost() const { return !sequence; }
        bool operator==(const Cursor&) const = default;
    };

    // The new list, or nothing when the list is unchanged.
    std::optional<QList<ChatMessage>> applyDelta(const AssistantDeltaEvent& event, const QList<ChatMessage>& messages);
    // No later piece of the run is taken, whether or not it was seen.
    void endRun(const QString& runId);

    const QHash<QString, Cursor>& cursors() const { return cursors_; }
    // Least recently updated first.
    const QList<QString>& order() const { return order_; }

private:
    void record(const QString& runId, Cursor cursor);

    QHash<QString, Cursor> cursors_;
    QList<QString> order_;
};

} // namespace sorvel
