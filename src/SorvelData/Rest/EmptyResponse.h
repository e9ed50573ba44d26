#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace sorvel {

// The reply record of calls whose reply body carries nothing the caller reads. An empty body is
// success for it; any well-formed JSON value decodes to it.
struct EmptyResponse {
    static EmptyResponse fromJson(const QJsonValue&) { return {}; }
    QJsonValue toJson() const { return QJsonObject(); }
    bool operator==(const EmptyResponse&) const = default;
};

} // namespace sorvel
