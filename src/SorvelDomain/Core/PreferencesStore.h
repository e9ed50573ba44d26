#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The name of one preference. It is made on purpose (`PreferenceKey{"plan.buildStart." + ...}` or a
// key function), never converted from text, so a setter called with its value where the key belongs
// does not compile even when both are text.
struct PreferenceKey {
    QString rawValue;
    bool operator==(const PreferenceKey&) const = default;
};

inline size_t qHash(const PreferenceKey& key, size_t seed = 0)
{
    return qHash(key.rawValue, seed);
}

// The learner's preferences on this device, as the features and the domain see them: typed values
// under string keys, kept across launches. The data module's UserDefaultsStore implements it over the
// preferences file; the session hands that one store to whoever needs it, so nothing opens the file
// on its own. Safe to use from any thread; every read goes to the stored values. Setters take the key
// first, as QSettings does.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // False when the key is absent or holds no Boolean (a stored number reads as "not zero").
    virtual bool boolValue(const PreferenceKey& key) const = 0;
    virtual void setBool(const PreferenceKey& key, bool value) const = 0;
    // Nothing when the key is absent or holds no string.
    virtual std::optional<QString> string(const PreferenceKey& key) const = 0;
    // Nothing removes the key.
    virtual void setString(const PreferenceKey& key, const std::optional<QString>& value) const = 0;
    // Nothing when the key is absent or holds no number (integers read as doubles).
    virtual std::optional<double> number(const PreferenceKey& key) const = 0;
    // A number that cannot be stored (NaN, an infinity) removes the key.
    virtual void setNumber(const PreferenceKey& key, double value) const = 0;
    // Nothing when the key is absent or holds no bytes.
    virtual std::optional<QByteArray> data(const PreferenceKey& key) const = 0;
    virtual void setData(const PreferenceKey& key, const QByteArray& value) const = 0;
    virtual void remove(const PreferenceKey& key) const = 0;
    // Every key beginning with `prefix` (case-sensitive); collected before the first removal.
    virtual void removeKeysWithPrefix(const QString& prefix) const = 0;
    // Every key beginning with `prefix` (case-sensitive), in no particular order. Default: none, for
    // stores that cannot list their keys.
    virtual QList<QString> keysWithPrefix(const QString& prefix) const
    {
        Q_UNUSED(prefix);
        return {};
    }

    // Whether what is set here is kept past the session, on this device: false for a store of one
    // session's own (the demo's), which goes at its sign-out.
    virtual bool outlivesTheSession() const { return true; }

    // The JSON bytes under the key decoded as T; nothing when absent, not bytes, or not decodable.
    // Undecodable bytes stay where they are.
    template <class T>
    std::optional<T> loadCodable(const PreferenceKey& key) const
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
    void saveCodable(const PreferenceKey& key, const std::optional<T>& value) const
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
