/*
 * Reads and writes typed preferences through a shared PreferencesFile, after moving values from
 * their legacy keys to the current ones. The constructor runs that move before the store can be
 * used, so the getters and setters need to know the current names only. Getters fetch the stored
 * value and then ask for it as one type; a missing value or an unsuitable type gives nothing, or
 * false for a Boolean. The setters are const because they change the shared preferences, not the
 * store itself.
 */
#include "SorvelData/Stores/UserDefaultsStore.h"

#include <array>
#include <mutex>
#include <utility>

namespace sorvel {

namespace SorvelPreferencesMigration {

namespace {

struct Pair {
    const char* legacy;
    const char* current;
};

// No legacy name here is another one followed by a colon, so a key matches one pair at most and
// the order of the pairs does not matter.
constexpr std::array<Pair, 6> pairs{{
    {"pelorn:quizProgress:v1", "sorvel:quizProgress:v1"},
    {"pelorn:quizOpenHistory:v1", "sorvel:quizOpenHistory:v1"},
    {"pelorn:studyActivity:v1", "sorvel:studyActivity:v1"},
    {"pelorn:reading-completion-time-confirmed:v1", "sorvel:reading-completion-time-confirmed:v1"},
    {"pelorn.activeStudyBubble.dockSide", "sorvel.activeStudyBubble.dockSide"},
    {"pelorn.activeStudyBubble.dockTopPercent", "sorvel.activeStudyBubble.dockTopPercent"},
}};

// The mutex is made on first use, so a store created during static initialisation still finds it
// ready.
std::mutex& migrationLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<QString> migratedKey(const QString& key)
{
    for (const Pair& pair : pairs) {
        const QString legacy = QString::fromLatin1(pair.legacy);
        // Matches the name itself or the name with a colon suffix, which is kept.
        // "pelorn:studyActivity:v1:u7" becomes "sorvel:studyActivity:v1:u7", but
        // "pelorn:studyActivity:v10" is left alone because a "0" follows the name. The size check
        // must come before at(), whose index has to be inside the string.
        if (key == legacy || (key.startsWith(legacy) && key.size() > legacy.size() && key.at(legacy.size()) == QLatin1Char(':')))
            return QString::fromLatin1(pair.current) + key.mid(legacy.size());
    }
    return std::nullopt;
}

} // namespace

void migrateIfNeeded(PreferencesFile& defaults)
{
    std::lock_guard lock(migrationLock());
    // One change of the whole dictionary, written once: a crash cannot leave half a migration.
    defaults.update([](PreferencesFile::Dictionary& values) {
        // The loop walks a copy because it inserts into and removes from `values` as it goes.
        const PreferencesFile::Dictionary snapshot = values;
        for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
            const auto target = migratedKey(it.key());
            if (!target)
                continue;
            if (!values.contains(*target))
                values.insert(*target, it.value());
            values.remove(it.key());
        }
    });
}

} // namespace SorvelPreferencesMigration

UserDefaultsStore::UserDefaultsStore(std::shared_ptr<PreferencesFile> defaults) : defaults_(std::move(defaults))
{
    // The pointer is dereferenced here, so it must not be null.
    SorvelPreferencesMigration::migrateIfNeeded(*defaults_);
}

bool UserDefaultsStore::boolValue(const PreferenceKey& key) const
{
    const auto value = defaults_->object(key.rawValue);
    if (!value)
        return false;
    if (const bool* b = value->asBool())
        return *b;
    // Numbers read as Booleans the way the platform preferences read them.
    if (const qint64* i = value->asInteger())
        return *i != 0;
    if (const double* d = value->asNumber())
        return *d != 0;
    // Text is not interpreted: a stored string "true" reads as false.
    return false;
}

void UserDefaultsStore::setBool(const PreferenceKey& key, bool value) const
{
    defaults_->set(key.rawValue, PreferenceValue::boolean(value));
}

std::optional<QString> UserDefaultsStore::string(const PreferenceKey& key) const
{
    const auto value = defaults_->object(key.rawValue);
    if (!value || !value->asString())
        return std::nullopt;
    return *value->asString();
}

// No value removes the key, while an empty string is stored as a value of its own.
void UserDefaultsStore::setString(const PreferenceKey& key, const std::optional<QString>& value) const
{
    if (!value)
        defaults_->remove(key.rawValue);
    else
        defaults_->set(key.rawValue, PreferenceValue::string(*value));
}

void UserDefaultsStore::remove(const PreferenceKey& key) const
{
    defaults_->remove(key.rawValue);
}

void UserDefaultsStore::removeKeysWithPrefix(const QString& prefix) const
{
    defaults_->removeKeysWithPrefix(prefix);
}

QList<QString> UserDefaultsStore::keysWithPrefix(const QString& prefix) const
{
    QList<QString> keys;
    const auto all = defaults_->dictionaryRepresentation();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.key().startsWith(prefix))
            keys.append(it.key());
    return keys;
}

std::optional<double> UserDefaultsStore::number(const PreferenceKey& key) const
{
    const auto value = defaults_->object(key.rawValue);
    if (!value)
        return std::nullopt;
    if (const double* d = value->asNumber())
        return *d;
    // A whole number is accepted too; beyond 2^53 the conversion to double may round it.
    if (const qint64* i = value->asInteger())
        return double(*i);
    return std::nullopt;
}

void UserDefaultsStore::setNumber(const PreferenceKey& key, double value) const
{
    defaults_->set(key.rawValue, PreferenceValue::number(value));
}

std::optional<QByteArray> UserDefaultsStore::data(const PreferenceKey& key) const
{
    const auto value = defaults_->object(key.rawValue);
    if (!value || !value->asData())
        return std::nullopt;
    return *value->asData();
}

void UserDefaultsStore::setData(const PreferenceKey& key, const QByteArray& value) const
{
    defaults_->set(key.rawValue, PreferenceValue::data(value));
}

} // namespace sorvel
