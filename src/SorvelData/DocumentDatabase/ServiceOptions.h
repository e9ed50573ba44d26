#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// The hosted services' configuration: the property-list file real projects of this back end
// already have (keys API_KEY, PROJECT_ID, GOOGLE_APP_ID, BUNDLE_ID, ...). Only the top-level
// dictionary's text, number and Boolean entries are kept, as text.
struct ServiceOptions {
    QString apiKey;
    QString projectId;
    QString googleAppId;
    QString bundleId; // may be empty
    QMap<QString, QString> entries;

    bool operator==(const ServiceOptions&) const = default;

    // Files larger than this are not read.
    static constexpr qint64 maximumFileSize = 1024 * 1024;

    // Nothing when the file cannot be read, is not a property list with a dictionary at the top,
    // lacks a non-empty API_KEY, PROJECT_ID or GOOGLE_APP_ID, or has a project id that is not a
    // plain identifier (letters, digits, "-", ".", ":").
    static std::optional<ServiceOptions> fromFile(const QString& path);
    static std::optional<ServiceOptions> fromPropertyList(const QByteArray& xml);
};

} // namespace sorvel
