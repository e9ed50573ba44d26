#pragma once

#include "SorvelDomain/Chat/AssistantDeltaReducer.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The reply a send, an edited message's re-send or a file pick waits for, shared by the chat's model
// and its parts: the placeholder it fills, the user message and client message id it answers, the run
// its streamed pieces belong to and the pieces not drawn yet, and whether its final copy came over the
// realtime channel. Also the merge of a stored message into the list, which ends the reply when the
// message is its answer. A plain value of the model, used on the GUI thread only.
class ChatPendingReply {
public:
    void begin(const QString& placeholderId, const std::optional<QString>& userMessageId,
               const std::optional<QString>& clientMessageId);
    // Forgets the reply and drops its undrawn pieces; whether its final copy came stays known.
    void reset();
    // The final copy of the last reply begun came over the realtime channel.
    bool finalReceived() const { return finalReceived_; }

    // Queues a streamed piece when it belongs to the reply waited for in `messages`; false otherwise.
    bool queue(const AssistantDeltaEvent& delta, const QList<ChatMessage>& messages);
    // Whether the queued pieces wait for their flush already.
    bool isFlushScheduled() const { return flushTask_.isValid(); }
    void setFlushTask(TaskHandle task) { flushTask_ = std::move(task); }
    // Folds the queued pieces into `messages`; false when none changed them.
    bool flush(QList<ChatMessage>& messages);

    // Puts a stored message into the list: replaces its copy, else inserts it by date above the
    // placeholders. A reply ends the reply waited for.
    void merge(const ChatMessage& message, bool isSendReply, QList<ChatMessage>& messages);
    // Where a message not yet in the list goes.
    static qsizetype insertionIndex(const ChatMessage& message, const QList<ChatMessage>& messages);

private:
    void cancelFlush();

    AssistantDeltaReducer reducer_;
    QList<AssistantDeltaEvent> pieces_;
    TaskHandle flushTask_;
    std::optional<QString> placeholderId_;
    std::optional<QString> userMessageId_;
    std::optional<QString> clientMessageId_;
    std::optional<QString> runId_;
    bool finalReceived_ = false;
};

} // namespace sorvel
