#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace sorvel {

// Key/value settings fixed when the program was built. Values keep their type (string, Boolean,
// number), so a string "YES" is never read as a Boolean.
class InfoDictionary {
public:
    InfoDictionary() = default;
    explicit InfoDictionary(QJsonObject values) : values_(std::move(values)) {}

    // The dictionary compiled into this build from its build settings.
    static const InfoDictionary& main();

    // Undefined when the key is missing.
    QJsonValue object(const QString& key) const { return values_.value(key); }
    const QJsonObject& values() const { return values_; }

private:
    QJsonObject values_;
};

// Host names of the production back end; build settings, not part of the dictionary.
struct ProductionHosts {
    QString api;
    QString uploads;
    static const ProductionHosts& build();
};

} // namespace sorvel
