#pragma once

#include "SorvelStorage/FileStore.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace sorvel {

// One stored preference value. The kind survives a round trip through the file, so bytes stay bytes
// and a string "1" is never read back as a number.
class PreferenceValue {
public:
    enum class Kind { boolean, integer, number, string, data, list, map };

    static PreferenceValue boolean(bool value) { return PreferenceValue(Storage(value)); }
    static PreferenceValue integer(qint64 value) { return PreferenceValue(Storage(value)); }
    static PreferenceValue number(double value) { return PreferenceValue(Storage(value)); }
    static PreferenceValue string(QString value) { return PreferenceValue(Storage(std::move(value))); }
    static PreferenceValue data(QByteArray value) { return PreferenceValue(Storage(std::move(value))); }
    static PreferenceValue list(QJsonArray value) { return PreferenceValue(Storage(std::move(value))); }
    static PreferenceValue map(QJsonObject value) { return PreferenceValue(Storage(std::move(value))); }

    Kind kind() const { return Kind(storage_.index()); }
    const bool* asBool() const { return std::get_if<bool>(&storage_); }
    const qint64* asInteger() const { return std::get_if<qint64>(&storage_); }
    const double* asNumber() const { return std::get_if<double>(&storage_); }
    const QString* asString() const { return std::get_if<QString>(&storage_); }
    const QByteArray* asData() const { return std::get_if<QByteArray>(&storage_); }

    // False when the value holds a number JSON cannot carry (NaN, an infinity).
    bool isEncodable() const;

    // The tagged form kept in the file: {"string": "..."}, {"data": "<base64url>"}, ...
    QJsonObject toFileJson() const;
    static std::optional<PreferenceValue> fromFileJson(const QJsonValue& value);

    bool operator==(const PreferenceValue&) const = default;

private:
    using Storage = std::variant<bool, qint64, double, QString, QByteArray, QJsonArray, QJsonObject>;
    explicit PreferenceValue(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

// The per-user preferences domain: typed values under string keys, kept in one JSON file that
// AtomicFileWriter replaces after every change. Keys are stored verbatim, so ids holding "/" or ":"
// are plain key text. A value that cannot be encoded is never stored: setting it removes the key.
// An entry this release cannot read (a kind a newer release wrote, a value of the wrong type) is
// logged, hidden from readers and written back unchanged until it is set or removed. A file that is
// no JSON object is set aside as "<file>.corrupt" ("-2", "-3", ... when taken) and the values
// start empty.
// Safe to use from any thread; two objects over one file would overwrite each other, so callers get
// the shared instance through open().
class PreferencesFile {
public:
    using Dictionary = QMap<QString, PreferenceValue>;

    // The shared instance for a file (created on first use, kept for the process lifetime).
    static std::shared_ptr<PreferencesFile> open(const QString& filePath);
    // The standard preferences of the signed-in person: "preferences.json" in the per-user config
    // location.
    static std::shared_ptr<PreferencesFile> standard();
    static QString standardFilePath();

    // The file lives in `files`: the disk, or memory (tests and fuzzing keep no file).
    explicit PreferencesFile(QString filePath, std::shared_ptr<FileStore> files = FileStore::disk());
    PreferencesFile(const PreferencesFile&) = delete;
    PreferencesFile& operator=(const PreferencesFile&) = delete;

    const QString& filePath() const { return filePath_; }

    std::optional<PreferenceValue> object(const QString& key) const;
    // An unencodable value removes the key instead, so a later read finds nothing rather than an
    // older value, and the file stays writable.
    void set(const QString& key, PreferenceValue value);
    void remove(const QString& key);
    void removeKeys(const QStringList& keys);
    // Every key that starts with `prefix`, values this release cannot read included.
    void removeKeysWithPrefix(const QString& prefix);
    // Several changes made together and written once; unencodable values are dropped as by set().
    void update(const std::function<void(Dictionary&)>& change);
    // A snapshot of every key and value.
    Dictionary dictionaryRepresentation() const;

    // False when the last write of the file failed (the values stay in memory).
    bool lastWriteSucceeded() const;

    // Told of every write of any preferences file, on the writing thread, with the file and whether
    // it reached the disk, for as long as the returned handle is held: how the learner hears that a
    // setting they changed (on any screen) is not kept.
    using WriteObserver = std::function<void(const QString& filePath, bool written)>;
    [[nodiscard]] static std::shared_ptr<const WriteObserver> observeWrites(WriteObserver observer);

private:
    void load();
    void persist();

    QString filePath_;
    std::shared_ptr<FileStore> files_;
    mutable std::mutex stateMutex_;
    Dictionary values_;
    QJsonObject unread_;
    quint64 generation_ = 0;

    // Serialises file writes without blocking readers: each writer writes the newest snapshot.
    mutable std::mutex writeMutex_;
    quint64 writtenGeneration_ = 0;
    bool lastWriteOk_ = true;
};

} // namespace sorvel
