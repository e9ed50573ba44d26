#pragma once

#include <QJsonObject>

// Records of the learner's conversation with support. Each is kept in its JSON form until its
// fields are modelled; it is passed through unchanged.
namespace sorvel {

// One read of the support conversation: the thread, its messages and the staff presence.
struct SupportSnapshot {
    QJsonObject json;

    bool operator==(const SupportSnapshot&) const = default;
};

// The reply of a support message send: the stored message and the updated thread.
struct SupportSendResult {
    QJsonObject json;

    bool operator==(const SupportSendResult&) const = default;
};

} // namespace sorvel
