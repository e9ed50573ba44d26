#pragma once

#include "SorvelDomain/Onboarding/SyllabusExtraction.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// What the server has identified of a subject's uploaded files. Read leniently: an entry that does
// not decode is dropped, and a state this build does not know is unavailable.
struct UploadIdentity {
    enum class State { pending, ready, unavailable };

    struct File {
        QString fileHash;
        State state = State::pending;
        std::optional<SyllabusExtractionItem> result;

        static File fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const File&) const = default;
    };

    QList<File> files;

    // "files" must be an array; its unreadable entries are left out.
    static UploadIdentity fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UploadIdentity&) const = default;
};

SORVEL_ENUM_STRINGS(UploadIdentity::State, {UploadIdentity::State::pending, "pending"},
                    {UploadIdentity::State::ready, "ready"}, {UploadIdentity::State::unavailable, "unavailable"})
SORVEL_ENUM_FALLBACK(UploadIdentity::State, UploadIdentity::State::unavailable)

size_t qHash(const UploadIdentity::File& file, size_t seed = 0);
size_t qHash(const UploadIdentity& identity, size_t seed = 0);

} // namespace sorvel
