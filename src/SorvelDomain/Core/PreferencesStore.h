#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The learner's preferences on this device, as the features and the domain see them: typed values
// under string keys, kept across launches. The data module's UserDefaultsStore implements it over the
// preferences file; the session hands that one store to whoever needs it, so nothing opens the file
// on its own. Safe to use from any thread; every read goes to the stored values.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // False when the key is absent or holds no Boolean (a stored number reads as "not zero").
    virtual bool boolValue(const QString& key) const = 0;
    virtual void setBool(bool value, const QString& key) const = 0;
    // Nothing when the key is absent or holds no string.
    virtual std::optional<QString> string(const QString& key) const = 0;
    // Nothing removes the key.
    virtual void setString(const std::optional<QString>& value, const QString& key) const = 0;
    // Nothing when the key is absent or holds no number (integers read as doubles).
    virtual std::optional<double> number(const QString& key) const = 0;
    // A number that cannot be stored (NaN, an infinity) removes the key.
    virtual void setNumber(double value, const QString& key) const = 0;
    // Nothing when the key is absent or holds no bytes.
    virtual std::optional<QByteArray> data(const QString& key) const = 0;
    virtual void setData(const QString& key, const QByteArray& value) const = 0;
    virtual void remove(const QString& key) const = 0;
    // Every key beginning with `prefix` (case-sensitive); collected before the first removal.
    virtual void removeKeysWithPrefix(const QString& prefix) const = 0;
    // Every key beginning with `prefix` (case-sensitive), in no particular order. Default: none, for
    // stores that cannot list their keys.
    virtual QList<QString> keysWithPrefix(const QString& prefix) const
    {
        Q_UNUSED(prefix);
        return {};
    }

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
};

} // namespace sorvel
