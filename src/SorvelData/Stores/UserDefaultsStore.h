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
    // Runs the legacy key migration over `defaults` first.
    explicit UserDefaultsStore(std::shared_ptr<PreferencesFile> defaults);
    // Over the shared preferences kept in the file at `filePath`.
    explicit UserDefaultsStore(const QString& filePath) : UserDefaultsStore(PreferencesFile::open(filePath)) {}
    // Over preferences that go with the session that holds them.
    static UserDefaultsStore forOneSession(std::shared_ptr<PreferencesFile> defaults)
    {
        UserDefaultsStore store(std::move(defaults));
        store.outlivesTheSession_ = false;
        return store;
    }

    const std::shared_ptr<PreferencesFile>& defaults() const { return defaults_; }

    bool boolValue(const PreferenceKey& key) const override;
    void setBool(const PreferenceKey& key, bool value) const override;
    std::optional<QString> string(const PreferenceKey& key) const override;
    void setString(const PreferenceKey& key, const std::optional<QString>& value) const override;
    std::optional<double> number(const PreferenceKey& key) const override;
    void setNumber(const PreferenceKey& key, double value) const override;
    std::optional<QByteArray> data(const PreferenceKey& key) const override;
    void setData(const PreferenceKey& key, const QByteArray& value) const override;
    void remove(const PreferenceKey& key) const override;
    void removeKeysWithPrefix(const QString& prefix) const override;
    QList<QString> keysWithPrefix(const QString& prefix) const override;
    bool outlivesTheSession() const override { return outlivesTheSession_; }

private:
    std::shared_ptr<PreferencesFile> defaults_;
    bool outlivesTheSession_ = true;
};

} // namespace sorvel
