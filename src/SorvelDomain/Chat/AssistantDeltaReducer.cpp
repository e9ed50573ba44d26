/*
 * Decides from a per-run cursor whether a reply piece is next in line, then writes its text into a
 * copy of the message list. Both accepting and giving up a run go through record, which keeps
 * order_ and cursors_ holding the same runs.
 */
#include "SorvelDomain/Chat/AssistantDeltaReducer.h"

namespace sorvel {

namespace {

const QString& ellipsis()
{
    static const QString text(QChar(0x2026));
    return text;
}

} // namespace

std::optional<QList<ChatMessage>> AssistantDeltaReducer::applyDelta(const AssistantDeltaEvent& event,
                                                                     const QList<ChatMessage>& messages)
{
    if (event.seq <= 0)
        return std::nullopt;
    // An unseen run starts from 0, so its first piece must be 1; a first piece of 3 is a gap.
    qint64 last = 0;
    if (const auto found = cursors_.constFind(event.runId); found != cursors_.cend()) {
        if (found->isLost())
            return std::nullopt;
        last = *found->sequence;
    }
    if (event.seq <= last)
        return std::nullopt;
    if (event.seq != last + 1) {
        record(event.runId, Cursor::lost());
        return std::nullopt;
    }
    // Consumed from here on, whether or not a message takes it.
    record(event.runId, Cursor{event.seq});

    qsizetype target = messages.size() - 1;
    while (target >= 0 && !messages.at(target).isAssistantPlaceholder())
        --target;
    if (target < 0)
        return std::nullopt;

    QList<ChatMessage> changed = messages;
    ChatMessage& message = changed[target];
    const QString base = message.streaming == true ? message.text : QString();
    const QString text = event.reset ? QString() : base + event.text;
    message.text = text.isEmpty() ? ellipsis() : text;
    message.pending = true;
    message.streaming = !text.isEmpty();
    return changed;
}

void AssistantDeltaReducer::endRun(const QString& runId)
{
    record(runId, Cursor::lost());
}

void AssistantDeltaReducer::record(const QString& runId, Cursor cursor)
{
    order_.removeOne(runId);
    order_.append(runId);
    cursors_.insert(runId, cursor);
    // A forgotten run counts as unseen: its piece 5 is then a gap from 0 and marks it lost.
    while (order_.size() > maximumRuns)
        cursors_.remove(order_.takeFirst());
}

} // namespace sorvel
