#pragma once

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// Moves values written by earlier releases under "pelorn" keys to their "sorvel" names. It keeps no
// marker: it runs at start-up and whenever a store is created, and finds nothing once the legacy keys
// are gone. A value is copied only into an empty key; the legacy key is removed either way.
namespace SorvelPreferencesMigration {
void migrateIfNeeded(PreferencesFile& defaults);
}

// The typed door to the preferences. A plain value: copies share the same preferences, and every
// read goes to them.
class UserDefaultsStore {
public:
    struct Key {
        QString rawValue;
        bool operator==(const Key&) const = default;
    };

    // Runs the legacy key migration over `defaults` first.
    explicit UserDefaultsStore(std::shared_ptr<PreferencesFile> defaults);
    // Over the shared preferences kept in the file at `filePath`.
    explicit UserDefaultsStore(const QString& filePath) : UserDefaultsStore(PreferencesFile::open(filePath)) {}

    const std::shared_ptr<PreferencesFile>& defaults() const { return defaults_; }

    // False when the key is absent or holds no Boolean.
    bool boolValue(const QString& key) const;
    void setBool(bool value, const QString& key) const;
    // Nothing when the key is absent or holds no string.
    std::optional<QString> string(const QString& key) const;
    // Nothing removes the key.
    void setString(const std::optional<QString>& value, const QString& key) const;
    void remove(const QString& key) const;
    // Every key beginning with `prefix` (case-sensitive); collected before the first removal.
    void removeKeysWithPrefix(const QString& prefix) const;

    // The JSON bytes under the key decoded as T; nothing when absent, not bytes, or not decodable.
    // Undecodable bytes stay where they are.
    template <class T>
    std::optional<T> loadCodable(const QString& key) const
    {
        const auto bytes = data(key);
        if (!bytes)
            return std::nullopt;
        try {
            return json::decodeBytes<T>(*bytes);
        } catch (const DecodingError&) {
            return std::nullopt;
        }
    }

    // Nothing, or a value that fails to encode (a NaN, say), removes the key so that a later load
    // finds nothing rather than an older value.
    template <class T>
    void saveCodable(const std::optional<T>& value, const QString& key) const
    {
        if (!value) {
            remove(key);
            return;
        }
        QByteArray bytes;
        try {
            bytes = json::toCompactJson(json::encode(*value));
        } catch (const Error&) {
            remove(key);
            return;
        }
        setData(key, bytes);
    }

    std::optional<QByteArray> data(const QString& key) const;
    void setData(const QString& key, const QByteArray& value) const;

private:
    std::shared_ptr<PreferencesFile> defaults_;
};

inline size_t qHash(const UserDefaultsStore::Key& key, size_t seed = 0)
{
    return qHash(key.rawValue, seed);
}

} // namespace sorvel
