#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QUuid>

// Kept out of Json.h so that only the records holding a UUID include it.
namespace sorvel::json {

// The 36-character hyphenated form only: read in either case, written in upper case.
template <>
struct Codec<QUuid> {
    static QUuid decode(const QJsonValue& v);
    static QJsonValue encode(const QUuid& v);
};

} // namespace sorvel::json
