#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The conversation a subject chat shows: which server conversation (none until the first send
// creates it), what it answers from, and what its chat starts with.
struct SubjectChatThread {
    std::optional<QString> id{};
    ChatScope scope = ChatScope::all();
    std::optional<QString> title{};
    std::optional<QString> draft{};
    // Absent means none were given, which differs from an empty list.
    std::optional<QList<ChatAttachment>> attachments{};
    bool teaching = false;
    bool focusesComposer = false;

    bool operator==(const SubjectChatThread&) const = default;
};

// The seven fields in order, each optional with its presence first.
size_t qHash(const SubjectChatThread& thread, size_t seed = 0);

// What a rebuilt subject chat restores from its session: the conversation, then the composer's
// attachments and unsent text.
struct SubjectChatResume {
    SubjectChatThread thread;
    QList<ChatAttachment> pick;
    std::optional<QString> draft{};

    bool operator==(const SubjectChatResume&) const = default;
};

} // namespace sorvel
