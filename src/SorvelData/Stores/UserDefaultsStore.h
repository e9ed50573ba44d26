#pragma once

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Core/PreferencesStore.h"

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

// The typed door to the preferences file, and the process's PreferencesStore. A plain value: copies
// share the same preferences, and every read goes to them.
class UserDefaultsStore final : public PreferencesStore {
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

    bool boolValue(const QString& key) const override;
    void setBool(bool value, const QString& key) const override;
    std::optional<QString> string(const QString& key) const override;
    void setString(const std::optional<QString>& value, const QString& key) const override;
    std::optional<double> number(const QString& key) const override;
    void setNumber(double value, const QString& key) const override;
    std::optional<QByteArray> data(const QString& key) const override;
    void setData(const QString& key, const QByteArray& value) const override;
    void remove(const QString& key) const override;
    void removeKeysWithPrefix(const QString& prefix) const override;
    QList<QString> keysWithPrefix(const QString& prefix) const override;

private:
    std::shared_ptr<PreferencesFile> defaults_;
};

inline size_t qHash(const UserDefaultsStore::Key& key, size_t seed = 0)
{
    return qHash(key.rawValue, seed);
}

} // namespace sorvel
