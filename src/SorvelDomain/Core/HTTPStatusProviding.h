#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace sorvel {

// Ports through which domain and feature code read the HTTP side of any error without knowing the
// data layer's error type: `dynamic_cast<const HTTPStatusProviding*>(&error)`. An error that does
// not provide them simply has no status or body.
class HTTPStatusProviding {
public:
    virtual ~HTTPStatusProviding() = default;
    // The status of the failed exchange; nothing when no reply came.
    virtual std::optional<qint64> httpStatusCode() const = 0;
};

class HTTPResponseProviding : public HTTPStatusProviding {
public:
    // The raw reply body; nothing when there was none.
    virtual std::optional<QByteArray> httpResponseBody() const = 0;
};

} // namespace sorvel
