#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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

// The product's own web hosts (a build setting). Links into the app may point at them, and they
// are the only web addresses the app hands to the browser, and only over https. Lower case.
struct ProductWebHosts {
    QStringList hosts;
    static const ProductWebHosts& build();
    // True for one of the hosts, or one of them with "www." in front (compared in lower case).
    bool accepts(const QString& host) const;
};

} // namespace sorvel
