#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// What a conversation or a message is about. `kind` is open text ("all" and "folder" are the two
// the client writes); texts compare by canonical equivalence and hash alike.
struct ChatScopeRecord {
    QString kind{};
    std::optional<QString> subjectId{};
    std::optional<QString> folderId{};
    std::optional<QString> fileHash{};
    std::optional<QList<QString>> subjectIds{};
    std::optional<QString> label{};

    static ChatScopeRecord fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const ChatScopeRecord& other) const;
};

size_t qHash(const ChatScopeRecord& scope, size_t seed = 0);

} // namespace sorvel
