/*
 * Tracks the one assistant reply a send is waiting for and folds incoming messages into the
 * caller's list. After begin() sets the ids, queue() collects streamed pieces that belong to the
 * reply, flush() runs them through the reducer in one batch, and merge() places whole messages and
 * decides whether one of them ends the wait. The list is passed in on each call; the ids, queued
 * pieces and run kept here tie the calls together.
 */
#include "SorvelFeatureChat/ViewModel/ChatPendingReply.h"

#include "SorvelDomain/Chat/ChatActionProposal.h"

#include <algorithm>

namespace sorvel {

void ChatPendingReply::begin(const QString& placeholderId, const std::optional<QString>& userMessageId,
                             const std::optional<QString>& clientMessageId)
{
    reset();
    placeholderId_ = placeholderId;
    userMessageId_ = userMessageId;
    clientMessageId_ = clientMessageId;
    // reset() leaves this flag alone, because merge() sets it just before calling reset(); only a
    // new wait clears it here.
    finalReceived_ = false;
}

void ChatPendingReply::cancelFlush()
{
    flushTask_.cancel();
    flushTask_ = {};
}

void ChatPendingReply::reset()
{
    cancelFlush();
    pieces_.clear();
    // The reducer is told before runId_ is cleared, since the id is needed to name the run.
    if (runId_)
        reducer_.endRun(*runId_);
    runId_.reset();
    placeholderId_.reset();
    userMessageId_.reset();
    clientMessageId_.reset();
}

bool ChatPendingReply::queue(const AssistantDeltaEvent& delta, const QList<ChatMessage>& messages)
{
    if (!placeholderId_)
        return false;
    const bool hasPlaceholder = std::any_of(messages.cbegin(), messages.cend(), [&](const ChatMessage& m) {
        return m.id == *placeholderId_ && m.isAssistantPlaceholder();
    });
    // A piece counts only once the user message's id is known and matches, and while the
    // placeholder is still in the list.
    if (!hasPlaceholder || !userMessageId_ || !delta.userMessageId || *delta.userMessageId != *userMessageId_)
        return false;
    if (runId_ && *runId_ != delta.runId)
        return false;
    // The first accepted piece fixes the run; pieces of another run are then refused until
    // reset().
    runId_ = delta.runId;
    pieces_.append(delta);
    return true;
}

bool ChatPendingReply::flush(QList<ChatMessage>& messages)
{
    cancelFlush();
    const QList<AssistantDeltaEvent> pieces = std::exchange(pieces_, {});
    // Each piece is applied to the result of the one before it, and the caller's list is replaced
    // only if at least one took effect. Pieces the reducer declines are dropped, not queued again.
    QList<ChatMessage> folded = messages;
    bool taken = false;
    for (const AssistantDeltaEvent& piece : pieces)
        if (auto changed = reducer_.applyDelta(piece, folded)) {
            folded = std::move(*changed);
            taken = true;
        }
    if (taken)
        messages = std::move(folded);
    return taken;
}

void ChatPendingReply::merge(const ChatMessage& message, bool isSendReply, QList<ChatMessage>& list)
{
    if (message.role == ChatRole::assistant && message.pending != true) {
        const bool settled = std::any_of(list.cbegin(), list.cend(), [&](const ChatMessage& m) {
            return m.id == message.id && !m.isAssistantPlaceholder();
        });
        // Stays false when either date is absent or the user message is not in the list; equal
        // dates count as not older.
        bool notOlderThanUser = false;
        if (userMessageId_)
            for (auto it = list.crbegin(); it != list.crend(); ++it)
                if (it->id == *userMessageId_) {
                    notOlderThanUser = message.createdAt && it->createdAt && *message.createdAt >= *it->createdAt;
                    break;
                }
        // The send's own reply ends the wait unconditionally. Otherwise an answer already in the
        // list never does, so a refetch of the whole thread cannot end it with old answers. Once a
        // run is known, only that run's answer ends it; before that, the answer must not be older
        // than the user message, unless no placeholder is awaited.
        bool endsReply = false;
        if (isSendReply)
            endsReply = true;
        else if (settled)
            endsReply = false;
        else if (runId_)
            endsReply = message.runId && *message.runId == *runId_;
        else
            endsReply = !placeholderId_ || notOlderThanUser;
        if (endsReply) {
            if (placeholderId_)
                finalReceived_ = true;
            reset();
            list.removeIf([](const ChatMessage& m) { return m.isAssistantPlaceholder(); });
        }
        if (message.runId)
            reducer_.endRun(*message.runId);
    } else if (message.role == ChatRole::user && !message.id.startsWith(QLatin1String("pending-"))) {
        // From here on queue() matches pieces against the stored message's id.
        if (clientMessageId_ && message.clientMessageId && *clientMessageId_ == *message.clientMessageId)
            userMessageId_ = message.id;
        // A stored message with client id "a1" removes the entry "pending-a1". Without a client
        // id, all pending user entries go, but only when no reply is awaited.
        const std::optional<QString> optimisticId =
            message.clientMessageId ? std::optional<QString>(QStringLiteral("pending-") + *message.clientMessageId) : std::nullopt;
        const bool anyOptimistic = !message.clientMessageId && !placeholderId_;
        list.removeIf([&](const ChatMessage& m) {
            return m.role == ChatRole::user && m.id.startsWith(QLatin1String("pending-")) &&
                   ((optimisticId && m.id == *optimisticId) || anyOptimistic);
        });
    }
    const auto found = std::find_if(list.begin(), list.end(), [&](const ChatMessage& m) { return m.id == message.id; });
    if (found != list.end()) {
        // An older revision of a suggested change never overwrites a newer one.
        if (!ChatActionProposal::isOlderRevision(message.ui, found->ui))
            *found = message;
    } else {
        list.insert(insertionIndex(message, list), message);
    }
}

qsizetype ChatPendingReply::insertionIndex(const ChatMessage& message, const QList<ChatMessage>& messages)
{
    const auto isPendingAssistant = [](const ChatMessage& m) { return m.role == ChatRole::assistant && m.pending == true; };
    const bool pendingAssistant = isPendingAssistant(message);
    const auto earlier = [&](const ChatMessage& other) {
        // An absent date is the distant past.
        if (!message.createdAt)
            return other.createdAt.has_value();
        return other.createdAt && *message.createdAt < *other.createdAt;
    };
    // A message goes before the first later-dated one, and equal dates keep arrival order. Pending
    // assistant messages stay at the end: with dates 10, 30 and then a placeholder, a stored
    // message dated 20 gets index 1 and one dated 40 gets index 2.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const ChatMessage& other = messages[i];
        if (pendingAssistant) {
            if (isPendingAssistant(other) && earlier(other))
                return i;
        } else if (isPendingAssistant(other) || earlier(other)) {
            return i;
        }
    }
    return messages.size();
}

} // namespace sorvel
