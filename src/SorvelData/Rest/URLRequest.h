#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>

namespace sorvel {

// How a request may use a local cache of replies. This client keeps no URL cache, so every policy
// loads from the network; the value is carried so callers state their intent in one place.
enum class URLRequestCachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData, returnCacheDataElseLoad };

// One fully built HTTP request.
struct URLRequest {
    QUrl url;
    QString httpMethod = QStringLiteral("GET");
    // Header fields in the order they are sent.
    QList<std::pair<QString, QString>> headerFields;
    std::optional<QByteArray> httpBody;
    // Idle time-out: the exchange fails when no byte moves for this many seconds.
    double timeoutInterval = 60;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy;

    // Sets a field; an existing field of the same name (any case) is removed first, so the field
    // set last is also sent last.
    void setValue(const QString& value, const QString& field);
    // The field's value (name compared ignoring case), if any.
    std::optional<QString> value(const QString& field) const;
};

// The head of an HTTP reply.
struct HTTPURLResponse {
    QUrl url;
    int statusCode = 0;
    // Header fields as they arrived (names Latin-1, values UTF-8), in order.
    QList<std::pair<QByteArray, QByteArray>> headerFields;

    // The first value of the field (name compared ignoring case), if any.
    std::optional<QString> value(const QString& field) const;
};

} // namespace sorvel
