/*
 * Keeps preferences in memory as two maps, the decoded values and the raw entries that could not
 * be decoded, and writes both into one JSON object after a change. A change is made under
 * stateMutex_, raises generation_ and is followed by persist() once that lock is let go. persist()
 * takes writeMutex_ first and stateMutex_ second, and compares generations so that a change
 * already covered by a newer write costs no second one. Write observers sit in one process-wide
 * list and are called after both locks are free.
 */
#include "SorvelData/Stores/PreferencesFile.h"

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cmath>
#include <vector>

namespace sorvel {

namespace {
const QString booleanTag = QStringLiteral("bool");
const QString integerTag = QStringLiteral("integer");
const QString numberTag = QStringLiteral("number");
const QString stringTag = QStringLiteral("string");
const QString dataTag = QStringLiteral("data");
const QString listTag = QStringLiteral("list");
const QString mapTag = QStringLiteral("map");

void logUnencodable(const QString& key)
{
    Log::error(QStringLiteral("preferences.value.unencodable"), {{QStringLiteral("key"), key}});
}
} // namespace

QJsonObject PreferenceValue::toFileJson() const
{
    // kind() is the index of the active variant alternative, so Kind and Storage must list their
    // types in the same order; otherwise the pointers dereferenced here would be null.
    switch (kind()) {
    case Kind::boolean:
        return {{booleanTag, *asBool()}};
    case Kind::integer:
        return {{integerTag, *asInteger()}};
    case Kind::number:
        return {{numberTag, *asNumber()}};
    case Kind::string:
        return {{stringTag, *asString()}};
    case Kind::data:
        return {{dataTag, QString::fromLatin1(text::base64UrlEncode(*asData()))}};
    case Kind::list:
        return {{listTag, std::get<QJsonArray>(storage_)}};
    case Kind::map:
        return {{mapTag, std::get<QJsonObject>(storage_)}};
    }
    return {};
}

// Only numbers, lists and maps can fail. A list or map may hide a NaN at some depth, so it is
// encoded once as a trial and the result thrown away.
bool PreferenceValue::isEncodable() const
{
    switch (kind()) {
    case Kind::number:
        return std::isfinite(*asNumber());
    case Kind::list:
    case Kind::map:
        try {
            json::toCompactJson(toFileJson());
        } catch (const EncodingError&) {
            return false;
        }
        return true;
    default:
        return true;
    }
}

// Accepts an object with exactly one member, whose name is the tag and whose value has the
// matching JSON type. {"string": "1"} comes back as a string, while {"bool": 1} or an object with
// two members gives nothing, which makes load() keep the entry as unread.
std::optional<PreferenceValue> PreferenceValue::fromFileJson(const QJsonValue& value)
{
    if (!value.isObject() || value.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QString tag = object.begin().key();
    const QJsonValue v = object.begin().value();
    if (tag == booleanTag && v.isBool())
        return boolean(v.toBool());
    if (tag == integerTag) {
        if (auto whole = json::wholeNumber(v))
            return integer(*whole);
        return std::nullopt;
    }
    if (tag == numberTag && v.isDouble())
        return number(v.toDouble());
    if (tag == stringTag && v.isString())
        return string(v.toString());
    if (tag == dataTag && v.isString()) {
        if (auto bytes = text::base64UrlDecode(v.toString().toLatin1()))
            return data(*bytes);
        return std::nullopt;
    }
    if (tag == listTag && v.isArray())
        return list(v.toArray());
    if (tag == mapTag && v.isObject())
        return map(v.toObject());
    return std::nullopt;
}

std::shared_ptr<PreferencesFile> PreferencesFile::open(const QString& filePath)
{
    static std::mutex registryMutex;
    static QMap<QString, std::shared_ptr<PreferencesFile>> registry;
    const QString key = QFileInfo(filePath).absoluteFilePath();
    // Held while the instance is built and its file loaded, so two threads asking for the same
    // path at once cannot create two. Should the construction throw, the slot stays null and the
    // next call tries again.
    std::lock_guard lock(registryMutex);
    auto& slot = registry[key];
    if (!slot)
        slot = std::make_shared<PreferencesFile>(key);
    return slot;
}

QString PreferencesFile::standardFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return base + QStringLiteral("/preferences.json");
}

std::shared_ptr<PreferencesFile> PreferencesFile::standard()
{
    return open(standardFilePath());
}

PreferencesFile::PreferencesFile(QString filePath, std::shared_ptr<FileStore> files)
    : filePath_(std::move(filePath)), files_(std::move(files))
{
    // No lock is needed in load(), as no other thread can reach the object during construction.
    load();
}

void PreferencesFile::load()
{
    const auto bytes = files_->read(filePath_);
    // Loading never raises generation_, so opening a file, present or not, does not by itself lead
    // to a write of the values.
    if (!bytes)
        return;
    const auto parsed = json::parse(*bytes);
    if (!parsed || !parsed->isObject()) {
        // Starting empty beats refusing to run; the unreadable file is set aside rather than lost
        // to the next write, under a name of its own, so a second one does not replace the first.
        const QString aside = firstFreeName(*files_, filePath_ + QStringLiteral(".corrupt"));
        bestEffort("preferences.setAside", [&] { files_->rename(filePath_, aside); });
        Log::error(QStringLiteral("preferences.load.failed"), {{QStringLiteral("reason"), QStringLiteral("not a JSON object")},
                                                               {QStringLiteral("keptAs"), QFileInfo(aside).fileName()}});
        return;
    }
    const QJsonObject object = parsed->toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto value = PreferenceValue::fromFileJson(it.value())) {
            values_.insert(it.key(), *value);
        } else {
            unread_.insert(it.key(), it.value());
            Log::error(QStringLiteral("preferences.value.unreadable"), {{QStringLiteral("key"), it.key()}});
        }
    }
}

std::optional<PreferenceValue> PreferencesFile::object(const QString& key) const
{
    std::lock_guard lock(stateMutex_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

// Raises the generation even when the new value equals the stored one, so setting an encodable
// value always leads to persist(); update() is the call that skips unchanged values.
void PreferencesFile::set(const QString& key, PreferenceValue value)
{
    if (!value.isEncodable()) {
        logUnencodable(key);
        // Runs before the lock below is taken, because remove() locks the same non-recursive
        // mutex.
        remove(key);
        return;
    }
    {
        std::lock_guard lock(stateMutex_);
        // A key lives in only one of the two maps, so a readable value ends the old raw entry.
        unread_.remove(key);
        values_.insert(key, std::move(value));
        ++generation_;
    }
    // Outside the block above, since persist() locks stateMutex_ itself and would deadlock under
    // it.
    persist();
}

void PreferencesFile::remove(const QString& key)
{
    removeKeys({key});
}

// Removes the whole list under one lock and writes once; when none of the keys exists, nothing is
// written.
void PreferencesFile::removeKeys(const QStringList& keys)
{
    {
        std::lock_guard lock(stateMutex_);
        bool changed = false;
        for (const QString& key : keys) {
            // The removal stands left of the || so that it runs for every key; with changed first,
            // the short circuit would skip all removals after the first hit.
            changed = values_.remove(key) > 0 || changed;
            if (unread_.contains(key)) {
                unread_.remove(key);
                changed = true;
            }
        }
        if (!changed)
            return;
        ++generation_;
    }
    persist();
}

// Only gathers the keys under the lock, then leaves the work to removeKeys(), which locks again. A
// matching key added by another thread between the two steps therefore survives.
void PreferencesFile::removeKeysWithPrefix(const QString& prefix)
{
    QStringList keys;
    {
        std::lock_guard lock(stateMutex_);
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (it.key().startsWith(prefix))
                keys.append(it.key());
        for (auto it = unread_.constBegin(); it != unread_.constEnd(); ++it)
            if (it.key().startsWith(prefix))
                keys.append(it.key());
    }
    if (!keys.isEmpty())
        removeKeys(keys);
}

// The callback edits a copy while stateMutex_ is held, so no other thread's change can slip in
// between and be lost, and a callback that throws leaves the stored values as they were. It must
// not call this object's reading or writing methods, which would lock again. Unread entries are
// not shown to it.
void PreferencesFile::update(const std::function<void(Dictionary&)>& change)
{
    {
        std::lock_guard lock(stateMutex_);
        Dictionary values = values_;
        change(values);
        for (auto it = values.begin(); it != values.end();) {
            if (it->isEncodable()) {
                ++it;
            } else {
                logUnencodable(it.key());
                it = values.erase(it);
            }
        }
        // Compared after the unencodable values are gone: a callback that only adds a NaN under a
        // new key changes nothing and causes no write.
        if (values == values_)
            return;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            unread_.remove(it.key());
        values_ = std::move(values);
        ++generation_;
    }
    persist();
}

PreferencesFile::Dictionary PreferencesFile::dictionaryRepresentation() const
{
    std::lock_guard lock(stateMutex_);
    return values_;
}

bool PreferencesFile::lastWriteSucceeded() const
{
    // persist() holds this mutex for the whole write, so the call waits for a write under way and
    // reports its outcome.
    std::lock_guard lock(writeMutex_);
    return lastWriteOk_;
}

namespace {

// Holds weak references only: the handle returned by observeWrites() owns the observer, and
// letting it go ends the subscription.
struct WriteObservers {
    std::mutex mutex;
    std::vector<std::weak_ptr<const PreferencesFile::WriteObserver>> observers;
};

WriteObservers& writeObservers()
{
    static WriteObservers* observers = new WriteObservers; // lives as long as the process
    return *observers;
}

void tellWriteObservers(const QString& filePath, bool written)
{
    // Observers are pinned under the lock but called after it, so one may register or release
    // observers, or change a preference, without deadlock. An observer whose handle is released
    // during this round may still be called once more.
    std::vector<std::shared_ptr<const PreferencesFile::WriteObserver>> live;
    {
        WriteObservers& all = writeObservers();
        std::lock_guard lock(all.mutex);
        std::erase_if(all.observers, [](const auto& observer) { return observer.expired(); });
        for (const auto& observer : all.observers)
            if (auto held = observer.lock())
                live.push_back(std::move(held));
    }
    for (const auto& observer : live)
        (*observer)(filePath, written);
}

} // namespace

std::shared_ptr<const PreferencesFile::WriteObserver> PreferencesFile::observeWrites(WriteObserver observer)
{
    auto held = std::make_shared<const WriteObserver>(std::move(observer));
    WriteObservers& all = writeObservers();
    std::lock_guard lock(all.mutex);
    all.observers.push_back(held);
    return held;
}

void PreferencesFile::persist()
{
    // Stays empty when the snapshot was already written, and then no observer is told.
    std::optional<bool> written;
    // Told once the file is let go, so an observer may read the values again.
    const auto tell = qScopeGuard([&] {
        // Runs from the guard's destructor, so an observer that throws would end the process.
        if (written)
            tellWriteObservers(filePath_, *written);
    });
    // Declared after the guard on purpose: locals are destroyed in reverse order, so this lock is
    // released before the observers run.
    std::lock_guard writeLock(writeMutex_);
    QJsonObject object;
    quint64 generation = 0;
    {
        std::lock_guard lock(stateMutex_);
        // If two threads raise the generation to 1 and 2 before either gets here, the first to
        // enter writes snapshot 2 and the second finds 2 <= 2 and leaves.
        if (generation_ <= writtenGeneration_)
            return; // a later writer already wrote a newer snapshot
        generation = generation_;
        object = unread_;
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            object.insert(it.key(), it.value().toFileJson());
    }
    try {
        files_->write(filePath_, json::toCompactJson(object));
        // Moved on only after write() returned. After a failure it stays behind, so the next
        // persist() tries again with everything changed since.
        writtenGeneration_ = generation;
        lastWriteOk_ = true;
        written = true;
    } catch (const Error& error) {
        lastWriteOk_ = false;
        written = false;
        Log::error(QStringLiteral("preferences.write.failed"), {{QStringLiteral("error"), error.description()}});
    }
}

} // namespace sorvel
