#pragma once

#include "SorvelData/Journal/JournalSupport.h"
#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/JsonSpans.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QString>
#include <concepts>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace sorvel {

// What a durable journal takes from its surroundings.
struct MutationJournalEnvironment {
    // Dates the copy of a file that could not be read.
    std::shared_ptr<Clock> clock;
    // The Application Support root; empty: the platform's.
    QString applicationSupport{};
    // Where the journal file lives: the disk, or memory (fuzzing).
    std::shared_ptr<FileStore> files = FileStore::disk();
};

// One durable journal of records: the list in memory and "<name>-<uid>.json" under DurableMutations
// (AtomicMutationJournalFile), a JSON array of every record rewritten whole at each change. The
// owner (the planner journal, the quiz answer and cursor journals) keeps only its own queries and
// says what it is through `Traits`:
//
//   static constexpr bool strictLoad;              // see below
//   static QString name();                         // file name stem, "planner-v2"
//   static QString legacyKeyPrefix();              // "planner.mutation-journal.v1."
//   static QString events();                       // log event prefix, "planner.journal"
//   static QString unreadable();                   // "The journal file could not be read."
//   static QString unavailable(const QString&);    // "... journal is unavailable: %1"
//   static QString persistFailed(const QString&);  // "... journal could not be persisted: %1"
//   static QString migrationVerificationFailed();
//   static QList<Record> normalize(QList<Record>); // what a loaded list becomes
//   static QString key(const Record&);             // optional: the record's identity, when the
//                                                  // owner asks Edit::holds() for it
//   struct Patch;                                  // optional, with the two below: a change of
//   static void applyPatch(Record&, const Patch&); // fields that a record's text can take where
//   static bool appendPatched(QByteArray& out,     // it stands (Edit::patch); appendPatched
//                             QByteArrayView text, // appends what the text becomes, or nothing and
//                             const Patch&);       // false when it cannot tell (the record is then
//                                                  // encoded); a patch never changes the key
//   static bool patchInPlace(char* text,           // optional, with Patch: makes the patch in the
//                            qsizetype size,       // text itself when its length stays (false, the
//                            const Patch&);        // text untouched, when not); patchOf(record) is
//   static Patch patchOf(const Record&);           // the patch that gives the record's text back
//
// Changes run one at a time: change() holds the write lock across the file write, builds the edit
// over the current list, writes the whole new list and only then makes it the list, so the list
// never shows a change that is not on disk and a failed write changes nothing. Each record is
// encoded once, when it enters the journal or changes: the file is spliced from the bytes of the
// records that stayed (those read at start included), so a change costs its own records, not the
// journal's. A patched record is neither copied nor encoded again: its text, when this journal
// encoded it, takes the patch where it stands (a text read at start is encoded afresh, as an edit
// would). Patches that keep their text's length, from the first record on, are made in the bytes
// where they stand (Traits::patchInPlace), and only what follows the first other change is spliced
// again, so raising a field on every record of a long journal copies none of it; a failed write
// puts those bytes back. Reads take the list under a second lock that is never held across I/O, so
// they see it before or after a change, never during one.
//
// Loading never fails. A file that cannot be read or decoded (damaged, or written by a newer
// release) is moved aside as "<file>.unreadable-<UTC time>" ("<events>.unreadable") and the journal
// starts empty; when even that fails the journal is unavailable, and its owner refuses every
// operation with loadFailure(), so the file is never overwritten. With no file, the list an earlier
// release kept in the preferences (legacyKeyPrefix + uid) is migrated once: the key goes only after
// the file reads back equal. A loaded list that normalize() changes is written back at once. When
// that write, the migration or its read-back fails, or the legacy entry does not decode, a strict
// journal becomes unavailable ("<events>.unavailable"); any other keeps working from the list it
// has, notes loadIssue() and logs "<events>.normalize.failed", "<events>.migration.failed" or
// "<events>.legacy.unreadable" (the legacy entry then stays for the next start).
namespace journal_detail {
template <class Traits>
struct PatchOf {
    using type = std::monostate;
};
template <class Traits>
    requires requires { typename Traits::Patch; }
struct PatchOf<Traits> {
    using type = typename Traits::Patch;
};
} // namespace journal_detail

template <class R, class Traits>
class MutationJournal {
public:
    using Record = R;
    using WriteFailurePoint = AtomicMutationJournalWriteFailurePoint;
    using Environment = MutationJournalEnvironment;
    static constexpr bool HasKey = requires(const Record& record) {
        { Traits::key(record) } -> std::convertible_to<QString>;
    };
    // Traits::Patch, or nothing for an owner without patches.
    using Patch = typename journal_detail::PatchOf<Traits>::type;
    static constexpr bool HasPatch =
        requires(Record& record, const Patch& patch, QByteArray& out, QByteArrayView text) {
            typename Traits::Patch;
            Traits::applyPatch(record, patch);
            { Traits::appendPatched(out, text, patch) } -> std::same_as<bool>;
        };
    static constexpr bool HasInPlacePatch =
        HasPatch && requires(char* text, qsizetype size, const Patch& patch, const Record& record) {
            { Traits::patchInPlace(text, size, patch) } -> std::same_as<bool>;
            { Traits::patchOf(record) } -> std::convertible_to<Patch>;
        };

    // `uid` is trimmed ("anonymous" when blank). A given file path replaces the computed one.
    MutationJournal(std::shared_ptr<PreferencesFile> defaults, const QString& uid, const std::optional<QString>& filePath,
                    Environment environment)
        : file_(Traits::name(), text::trimmed(uid), filePath, std::nullopt, environment.applicationSupport, environment.files),
          environment_(std::move(environment))
    {
        if (environment_.files->exists(file_.url()))
            loadFile();
        else if (defaults)
            migrateLegacy(*defaults, legacyKey(uid));
        countKeys();
    }
    MutationJournal(const MutationJournal&) = delete;
    MutationJournal& operator=(const MutationJournal&) = delete;

    static QString legacyKey(const QString& uid)
    {
        const QString owner = text::trimmed(uid);
        return Traits::legacyKeyPrefix() + (owner.isEmpty() ? QStringLiteral("anonymous") : owner);
    }

    // Set during creation only; read without a lock afterwards.
    const std::optional<QString>& loadFailure() const { return loadFailure_; }
    const std::optional<QString>& loadIssue() const { return loadIssue_; }
    const QString& filePath() const { return file_.url(); }
    const std::shared_ptr<FileStore>& files() const { return environment_.files; }
    const Environment& environment() const { return environment_; }

    // Throws DurableMutationJournalError (loadFailure()) when loading failed.
    void requireAvailable() const
    {
        if (loadFailure_)
            throw DurableMutationJournalError::unavailable(*loadFailure_);
    }

    // ---- reading ----

    // `read(list)` under the list's lock. It may copy records, never the list itself: a copy of the
    // list would share storage that the next change writes in place.
    template <class Read>
    decltype(auto) read(Read&& read) const
    {
        std::lock_guard state(stateMutex_);
        return read(std::as_const(records_));
    }

    // A copy of every record, in journal order.
    QList<Record> records() const
    {
        return read([](const QList<Record>& records) { return QList<Record>(records.cbegin(), records.cend()); });
    }

    // The sequence after the largest held (1 when none), for an owner whose records carry one.
    quint64 sequenceAfterHighest() const
        requires requires(const Record& record) { record.sequence; }
    {
        quint64 highest = 0;
        read([&](const QList<Record>& records) {
            for (const Record& record : records)
                highest = std::max<quint64>(highest, record.sequence);
        });
        return journal::sequenceAfter(highest);
    }

    // ---- changing ----

    // The changes of one write, made on the list as it was: records replaced, removed, inserted
    // before a position (at size(): appended), or the whole list replaced.
    class Edit {
    public:
        const QList<Record>& records() const { return records_; }

        // A copy of the record at `index` to change, made on first use (later calls return it),
        // with the record's patch of this edit applied.
        Record& edited(qsizetype index)
        {
            auto found = replaced_.find(index);
            if (found == replaced_.end()) {
                found = replaced_.insert(index, records_.at(index));
                replacedLow_ = std::min(replacedLow_, index);
                replacedHigh_ = std::max(replacedHigh_, index);
                if constexpr (HasPatch) {
                    if (index < qsizetype(patches_.size()) && patches_[size_t(index)]) {
                        Traits::applyPatch(*found, *patches_[size_t(index)]);
                        patches_[size_t(index)].reset();
                        --patchCount_;
                    }
                }
            }
            return *found;
        }
        // Changes the record at `index` by `patch` (Traits::Patch) without copying it, unless it is
        // edited already or patched before in this edit (the patches then go on its copy).
        void patch(qsizetype index, const Patch& patch)
            requires HasPatch
        {
            if (patches_.empty())
                patches_.resize(size_t(records_.size()));
            std::optional<Patch>& slot = patches_[size_t(index)];
            // A patch over every record of a long list looks up only those within the span copied.
            const bool replaced = index >= replacedLow_ && index <= replacedHigh_ && replaced_.contains(index);
            if (replaced || slot) {
                Traits::applyPatch(edited(index), patch);
                return;
            }
            slot = patch;
            ++patchCount_;
        }
        void replace(qsizetype index, Record record) { edited(index) = std::move(record); }
        void remove(qsizetype index) { removed_.insert(index); }
        // Removes the records `keep` refuses; how many.
        template <class Keep>
        qsizetype removeUnless(Keep&& keep)
        {
            qsizetype count = 0;
            for (qsizetype i = 0; i < records_.size(); ++i) {
                if (!keep(records_.at(i))) {
                    removed_.insert(i);
                    ++count;
                }
            }
            return count;
        }
        void insertBefore(qsizetype index, Record record) { inserted_[index].append(std::move(record)); }
        void append(Record record) { insertBefore(records_.size(), std::move(record)); }
        void replaceAll(QList<Record> records) { whole_ = std::move(records); }
        // For a change whose loss to a power cut only means records are sent again (noting what
        // the server took): the file's bytes are flushed, the rename is not waited for.
        void flushContentOnly() { durability_ = Durability::contentSynced; }

        bool isEmpty() const
        {
            return replaced_.isEmpty() && removed_.isEmpty() && inserted_.isEmpty() && !whole_ && patchCount_ == 0;
        }

        // Whether a record of that key (Traits::key) is in the list as it was, without looking
        // through it.
        bool holds(const QString& key) const
            requires HasKey
        {
            return keys_.contains(key);
        }

    private:
        friend class MutationJournal;
        Edit(const QList<Record>& records, const QHash<QString, qsizetype>& keys) : records_(records), keys_(keys) {}

        bool appendsOnly() const
        {
            return !whole_ && replaced_.isEmpty() && removed_.isEmpty() && patchCount_ == 0
                && (inserted_.isEmpty() || (inserted_.size() == 1 && inserted_.firstKey() == records_.size()));
        }

        const QList<Record>& records_;
        const QHash<QString, qsizetype>& keys_;
        QHash<qsizetype, Record> replaced_;
        // The lowest and highest position in replaced_ (none: an empty span).
        qsizetype replacedLow_ = std::numeric_limits<qsizetype>::max();
        qsizetype replacedHigh_ = -1;
        QSet<qsizetype> removed_;
        QMap<qsizetype, QList<Record>> inserted_;
        std::optional<QList<Record>> whole_;
        // By position: the patch of each record patched and not copied; empty until the first.
        std::vector<std::optional<Patch>> patches_;
        qsizetype patchCount_ = 0;
        Durability durability_ = Durability::synced;
    };

    // Runs `decide(edit)` under the write lock and writes the edit it makes (nothing when it makes
    // none), then applies it and, still under the lock, runs `committed` with what `decide` returned
    // (the owner's own bookkeeping of the change, such as its next sequence). Returns what `decide`
    // returns. Throws what `decide` throws, and DurableMutationJournalError::unavailable
    // (Traits::persistFailed) when the write fails; the list is then as it was.
    template <class Decide, class Committed = std::nullptr_t>
    decltype(auto) change(Decide&& decide, Committed&& committed = nullptr)
    {
        std::lock_guard write(writeMutex_);
        Edit edit(records_, keys_);
        if constexpr (std::is_void_v<std::invoke_result_t<Decide, Edit&>>) {
            decide(edit);
            commit(edit);
            if constexpr (!std::is_same_v<std::decay_t<Committed>, std::nullptr_t>)
                committed();
        } else {
            decltype(auto) result = decide(edit);
            commit(edit);
            if constexpr (!std::is_same_v<std::decay_t<Committed>, std::nullptr_t>)
                committed(std::as_const(result));
            return result;
        }
    }

    // Writes `records` as the whole file; the list stays as it is.
    void persist(const QList<Record>& records)
    {
        std::lock_guard write(writeMutex_);
        try {
            file_.write(records);
        } catch (const std::exception& error) {
            throw persistFailure(error);
        }
    }

    // Fails the following writes at `point` (none: writes succeed again).
    void setInjectedWriteFailure(std::optional<WriteFailurePoint> point)
    {
        std::lock_guard write(writeMutex_);
        file_.setInjectedFailurePoint(point);
    }

private:
    // ---- creation ----

    void loadFile()
    {
        QList<Record> decoded;
        std::optional<QByteArray> bytes = environment_.files->read(file_.url());
        try {
            if (!bytes)
                throw Error(Traits::unreadable());
            decoded = json::decodeBytes<QList<Record>>(*bytes);
        } catch (const Error& error) {
            // Refusing every action until someone repairs the file by hand would leave the learner
            // stuck for good; the file is kept for diagnosis and the journal starts afresh.
            loadIssue_ = error.description();
            if (!journal::moveAside(*environment_.files, file_.url(), *environment_.clock, Traits::events() + QStringLiteral(".unreadable"),
                                    error.description()))
                becomeUnavailable(error.description(), Traits::strictLoad);
            return;
        }
        QList<Record> normalized = Traits::normalize(decoded);
        if (normalized == decoded) {
            records_ = std::move(decoded);
            adoptLoadedBytes(*bytes);
            return;
        }
        try {
            writeWhole(normalized);
        } catch (const std::exception& error) {
            if constexpr (Traits::strictLoad) {
                becomeUnavailable(journal::describe(error), true);
                records_ = std::move(decoded);
                return;
            } else {
                // The next change writes the whole normalised list anyway.
                noteIssue(QStringLiteral(".normalize.failed"), journal::describe(error));
            }
        }
        records_ = std::move(normalized);
    }

    void migrateLegacy(PreferencesFile& defaults, const QString& key)
    {
        const std::optional<PreferenceValue> stored = defaults.object(key);
        const QByteArray* bytes = stored ? stored->asData() : nullptr;
        if (!bytes)
            return;
        QList<Record> legacy;
        try {
            legacy = json::decodeBytes<QList<Record>>(*bytes);
        } catch (const DecodingError& error) {
            // Kept where it is: a later release may read it.
            if constexpr (Traits::strictLoad)
                becomeUnavailable(error.description(), true);
            else
                noteIssue(QStringLiteral(".legacy.unreadable"), error.description());
            return;
        }
        records_ = Traits::normalize(legacy);
        // The legacy copy goes only once the file is known to hold exactly the migrated list; until
        // then the next start migrates again.
        try {
            writeWhole(records_);
            if (!environment_.files->exists(file_.url()))
                throw DurableMutationJournalError::unavailable(Traits::migrationVerificationFailed());
            const std::optional<QByteArray> written = environment_.files->read(file_.url());
            if (!written)
                throw Error(Traits::unreadable());
            if (json::decodeBytes<QList<Record>>(*written) != records_)
                throw DurableMutationJournalError::unavailable(Traits::migrationVerificationFailed());
        } catch (const std::exception& error) {
            if constexpr (Traits::strictLoad)
                becomeUnavailable(journal::describe(error), true);
            else
                noteIssue(QStringLiteral(".migration.failed"), journal::describe(error));
            return;
        }
        defaults.remove(key);
    }

    void noteIssue(const QString& step, const QString& reason)
    {
        loadIssue_ = reason;
        Log::error(Traits::events() + step, {{QStringLiteral("error"), reason}});
    }

    void becomeUnavailable(const QString& reason, bool logged)
    {
        loadFailure_ = Traits::unavailable(reason);
        if (logged)
            Log::error(Traits::events() + QStringLiteral(".unavailable"), {{QStringLiteral("error"), reason}});
    }

    // The loaded file's elements become the records' bytes; a file whose elements cannot be told
    // apart is encoded afresh at the next change.
    void adoptLoadedBytes(const QByteArray& loaded)
    {
        const auto elements = json::arrayElementSpans(loaded);
        if (!elements || elements->size() != records_.size())
            return;
        bytes_.reserve(loaded.size());
        bytes_.append('[');
        bounds_.reserve(records_.size() + 1);
        bounds_.append(1);
        for (qsizetype i = 0; i < elements->size(); ++i) {
            if (i)
                bytes_.append(',');
            const auto [begin, end] = elements->at(i);
            bytes_.append(loaded.constData() + begin, end - begin);
            bounds_.append(bytes_.size() + 1);
        }
        bytes_.append(']');
        // Read, not written here: a patch cannot know that the rest of such a text is as this
        // journal writes it.
        encodedHere_.fill(false, records_.size());
        bytesCurrent_ = true;
    }

    // ---- writing ----

    DurableMutationJournalError persistFailure(const std::exception& error) const
    {
        return DurableMutationJournalError::unavailable(Traits::persistFailed(journal::describe(error)));
    }

    // Every record encoded: `bytes_` and `bounds_` become the list's.
    void writeWhole(const QList<Record>& records)
    {
        QByteArray bytes;
        QList<qsizetype> bounds;
        encodeInto(bytes, bounds, records.size(), [&](qsizetype i) -> const Record& { return records.at(i); });
        file_.writeBytes(bytes);
        bytes_ = std::move(bytes);
        bounds_ = std::move(bounds);
        encodedHere_.fill(true, records.size());
        bytesCurrent_ = true;
    }

    template <class At>
    static void encodeInto(QByteArray& bytes, QList<qsizetype>& bounds, qsizetype count, At&& at)
    {
        bytes.reserve(2 + count * 64);
        bytes.append('[');
        bounds.reserve(count + 1);
        bounds.append(1);
        for (qsizetype i = 0; i < count; ++i) {
            if (i)
                bytes.append(',');
            json::appendCompact(bytes, at(i));
            bounds.append(bytes.size() + 1);
        }
        bytes.append(']');
    }

    void commit(Edit& edit)
    {
        if (edit.isEmpty())
            return;
        KeyChange keys;
        if constexpr (HasKey)
            keys = keyChangeOf(edit);
        try {
            if (bytesCurrent_ && edit.appendsOnly())
                commitAppends(edit);
            else
                commitSpliced(edit);
        } catch (const std::exception& error) {
            throw persistFailure(error);
        }
        if constexpr (HasKey)
            applyKeys(std::move(keys));
    }

    // What an edit does to the keys held, worked out before it is applied (its records move then).
    struct KeyChange {
        std::optional<QHash<QString, qsizetype>> whole;
        QList<QString> out;
        QList<QString> in;
    };

    KeyChange keyChangeOf(const Edit& edit) const
    {
        KeyChange change;
        if (edit.whole_) {
            change.whole.emplace();
            for (const Record& record : *edit.whole_)
                ++(*change.whole)[Traits::key(record)];
            return change;
        }
        for (const qsizetype index : edit.removed_)
            change.out.append(Traits::key(records_.at(index)));
        for (auto it = edit.replaced_.cbegin(); it != edit.replaced_.cend(); ++it) {
            if (edit.removed_.contains(it.key()))
                continue;
            change.out.append(Traits::key(records_.at(it.key())));
            change.in.append(Traits::key(it.value()));
        }
        for (const QList<Record>& records : edit.inserted_)
            for (const Record& record : records)
                change.in.append(Traits::key(record));
        return change;
    }

    void applyKeys(KeyChange change)
    {
        if (change.whole) {
            keys_ = std::move(*change.whole);
            return;
        }
        for (const QString& key : std::as_const(change.out)) {
            const auto found = keys_.find(key);
            if (found != keys_.end() && --*found <= 0)
                keys_.erase(found);
        }
        for (const QString& key : std::as_const(change.in))
            ++keys_[key];
    }

    void countKeys()
    {
        if constexpr (HasKey) {
            keys_.clear();
            for (const Record& record : records_)
                ++keys_[Traits::key(record)];
        }
    }

    // The common change: records added at the end, written after the bytes already there.
    void commitAppends(Edit& edit)
    {
        QList<Record>& added = edit.inserted_.first();
        const qsizetype oldSize = bytes_.size();
        const qsizetype oldBounds = bounds_.size();
        try {
            bytes_.chop(1);
            for (const Record& record : added) {
                if (bytes_.size() > 1)
                    bytes_.append(',');
                json::appendCompact(bytes_, record);
                bounds_.append(bytes_.size() + 1);
            }
            bytes_.append(']');
            file_.writeBytes(bytes_, edit.durability_);
        } catch (...) {
            bytes_.truncate(oldSize - 1);
            bytes_.append(']');
            bounds_.resize(oldBounds);
            throw;
        }
        encodedHere_.insert(encodedHere_.size(), added.size(), true);
        std::lock_guard state(stateMutex_);
        for (Record& record : added)
            records_.append(std::move(record));
    }

    // What an edit does at one old position: removes it, replaces or patches it, inserts records
    // before it.
    struct Touch {
        bool removed = false;
        Record* replacement = nullptr;
        const Patch* patch = nullptr;
        QList<Record>* inserted = nullptr;
    };
    // By ascending position, one entry each.
    using Touches = std::vector<std::pair<qsizetype, Touch>>;

    void commitSpliced(Edit& edit)
    {
        if (edit.whole_ || !bytesCurrent_) {
            QList<Record> next = edit.whole_ ? std::move(*edit.whole_) : applied(edit);
            QByteArray bytes;
            QList<qsizetype> bounds;
            encodeInto(bytes, bounds, next.size(), [&](qsizetype i) -> const Record& { return next.at(i); });
            file_.writeBytes(bytes, edit.durability_);
            bytes_ = std::move(bytes);
            bounds_ = std::move(bounds);
            encodedHere_.fill(true, next.size());
            bytesCurrent_ = true;
            std::lock_guard state(stateMutex_);
            records_ = std::move(next);
            return;
        }

        const Touches touches = touchesOf(edit);
        // The leading patches that keep their text's length, made where the texts stand.
        const size_t patchedInPlace = patchLeadingInPlace(touches);
        // The rest is spliced after the records before the first other change: the bytes from the
        // separator before it on are written again (`tail`, read from the old bytes in `oldTail`).
        const qsizetype tailFrom = patchedInPlace < touches.size() ? touches[patchedInPlace].first : records_.size();
        const qsizetype cut = tailFrom ? bounds_.at(tailFrom) - 1 : 1; // the separator before it, or after "["
        // Until the file holds the new bytes, any failure (the write's, or an allocation's on the
        // way) puts the old ones back, so the kept bytes always match the list.
        QByteArray oldTail;
        bool tailReplaced = false;
        auto putBack = qScopeGuard([&] {
            if (tailReplaced) {
                bytes_.truncate(cut);
                bytes_.append(oldTail);
            }
            unpatchInPlace(touches, patchedInPlace);
        });
        oldTail = bytes_.sliced(cut);
        auto oldText = [&](qsizetype begin) { return oldTail.constData() + (begin - cut); };
        QByteArray tail;
        QList<qsizetype> bounds;
        QList<bool> encodedHere;
        qsizetype count = tailFrom; // elements written so far
        auto separate = [&] {
            if (count)
                tail.append(',');
        };
        // Where the next element's text ends in the new bytes, plus one.
        auto bound = [&] { return cut + tail.size() + 1; };
        // Old records [from, to) unchanged: their text, separators included, copied as one run.
        auto keep = [&](qsizetype from, qsizetype to) {
            if (from >= to)
                return;
            separate();
            const qsizetype begin = bounds_.at(from);
            const qsizetype shift = cut + tail.size() - begin;
            tail.append(oldText(begin), bounds_.at(to) - 1 - begin);
            for (qsizetype i = from + 1; i <= to; ++i)
                bounds.append(bounds_.at(i) + shift);
            encodedHere.append(encodedHere_.sliced(from, to - from));
            count += to - from;
        };
        auto encode = [&](const Record& record) {
            separate();
            json::appendCompact(tail, record);
            bounds.append(bound());
            encodedHere.append(true);
            ++count;
        };
        // Old record `index` with `patch`: its text patched where this journal wrote it.
        auto patched = [&](qsizetype index, const Patch& patch) {
            if constexpr (HasPatch) {
                const qsizetype begin = bounds_.at(index);
                const QByteArrayView text(oldText(begin), bounds_.at(index + 1) - 1 - begin);
                separate();
                if (!encodedHere_.at(index) || !Traits::appendPatched(tail, text, patch)) {
                    Record record = records_.at(index);
                    Traits::applyPatch(record, patch);
                    json::appendCompact(tail, record);
                }
                bounds.append(bound());
                encodedHere.append(true);
                ++count;
            }
        };
        qsizetype next = tailFrom;
        for (size_t t = patchedInPlace; t < touches.size(); ++t) {
            const auto& [index, touch] = touches[t];
            keep(next, index);
            if (touch.inserted)
                for (const Record& record : *touch.inserted)
                    encode(record);
            next = index + 1;
            if (index == records_.size())
                break;
            if (touch.removed)
                continue;
            if (touch.replacement)
                encode(*touch.replacement);
            else if (touch.patch)
                patched(index, *touch.patch);
            else
                keep(index, index + 1);
        }
        keep(next, records_.size());
        tail.append(']');

        tailReplaced = true;
        bytes_.truncate(cut);
        bytes_.append(tail);
        file_.writeBytes(bytes_, edit.durability_);
        putBack.dismiss();
        bounds_.resize(tailFrom + 1);
        bounds_.append(bounds);
        encodedHere_.resize(tailFrom);
        encodedHere_.append(encodedHere);
        // The list changes in place, so readers wait for the new one.
        std::lock_guard state(stateMutex_);
        applyInPlace(touches);
    }

    // Record `index`'s text in bytes_, to change in place.
    std::pair<char*, qsizetype> textAt(char* bytes, qsizetype index) const
    {
        const qsizetype begin = bounds_.at(index);
        return {bytes + begin, bounds_.at(index + 1) - 1 - begin};
    }

    // Makes the leading touches that are patches of this journal's own texts in place, up to the
    // first that is something else or would change its text's length; how many.
    size_t patchLeadingInPlace(const Touches& touches)
    {
        size_t done = 0;
        if constexpr (HasInPlacePatch) {
            char* bytes = nullptr;
            for (; done < touches.size(); ++done) {
                // The texts lie hundreds of bytes apart: a few patches ahead, the next ones are
                // asked for while this one is made.
                constexpr size_t ahead = 8;
                if (bytes && done + ahead < touches.size() && touches[done + ahead].first < records_.size())
                    __builtin_prefetch(bytes + bounds_.at(touches[done + ahead].first), 1);
                const auto& [index, touch] = touches[done];
                if (index == records_.size() || touch.removed || touch.replacement || touch.inserted || !touch.patch
                    || !encodedHere_.at(index))
                    break;
                if (!bytes)
                    bytes = bytes_.data();
                const auto [text, size] = textAt(bytes, index);
                if (!Traits::patchInPlace(text, size, *touch.patch))
                    break;
            }
        }
        return done;
    }

    // Puts back the texts of the first `count` touches, patched in place.
    void unpatchInPlace(const Touches& touches, size_t count)
    {
        if constexpr (HasInPlacePatch) {
            for (size_t i = 0; i < count; ++i) {
                const qsizetype index = touches[i].first;
                const auto [text, size] = textAt(bytes_.data(), index);
                Traits::patchInPlace(text, size, Traits::patchOf(records_.at(index)));
            }
        }
    }

    Touches touchesOf(Edit& edit) const
    {
        std::map<qsizetype, Touch> sparse;
        for (const qsizetype index : edit.removed_)
            sparse[index].removed = true;
        for (auto it = edit.replaced_.begin(); it != edit.replaced_.end(); ++it)
            sparse[it.key()].replacement = &it.value();
        for (auto it = edit.inserted_.begin(); it != edit.inserted_.end(); ++it)
            sparse[it.key()].inserted = &it.value();
        // The patches come by position already; the rest is merged in.
        Touches touches;
        touches.reserve(sparse.size() + size_t(edit.patchCount_));
        auto other = sparse.begin();
        for (size_t index = 0; index < edit.patches_.size(); ++index) {
            if (!edit.patches_[index])
                continue;
            while (other != sparse.end() && other->first < qsizetype(index))
                touches.push_back(*other++);
            Touch touch;
            if (other != sparse.end() && other->first == qsizetype(index))
                touch = (other++)->second;
            touch.patch = &*edit.patches_[index];
            touches.emplace_back(qsizetype(index), touch);
        }
        touches.insert(touches.end(), other, sparse.end());
        return touches;
    }

    // The edit made on the list, from the last old position to the first, so that the positions
    // still to come do not move; a run of removals goes at once (a run at the head costs nothing).
    void applyInPlace(const Touches& touches)
    {
        for (auto it = touches.rbegin(); it != touches.rend();) {
            const qsizetype index = it->first;
            const Touch& touch = it->second;
            if constexpr (HasPatch && requires(const Record& record) { Traits::patchedPlace(record); }) {
                // Records lie over a kilobyte apart: the place a patch a few touches on writes is
                // asked for while this one is made.
                constexpr std::ptrdiff_t ahead = 8;
                if (touches.rend() - it > ahead) {
                    const auto& [later, laterTouch] = *(it + ahead);
                    if (laterTouch.patch && later < records_.size())
                        __builtin_prefetch(Traits::patchedPlace(std::as_const(records_).at(later)), 1);
                }
            }
            if (!touch.removed) {
                if (touch.replacement)
                    records_[index] = std::move(*touch.replacement);
                else if constexpr (HasPatch) {
                    if (touch.patch)
                        Traits::applyPatch(records_[index], *touch.patch);
                }
                if (touch.inserted)
                    insertAt(index, *touch.inserted);
                ++it;
                continue;
            }
            // Removals next to each other go as one run, down to one that has records inserted
            // before it: those take the run's place.
            auto first = it;
            while (!first->second.inserted) {
                const auto lower = std::next(first);
                if (lower == touches.rend() || lower->first != first->first - 1 || !lower->second.removed)
                    break;
                first = lower;
            }
            records_.remove(first->first, index - first->first + 1);
            if (first->second.inserted)
                insertAt(first->first, *first->second.inserted);
            it = std::next(first);
        }
    }

    void insertAt(qsizetype index, QList<Record>& records)
    {
        if (index == records_.size()) {
            for (Record& record : records)
                records_.append(std::move(record));
            return;
        }
        records_.insert(index, records.size(), Record{});
        for (qsizetype i = 0; i < records.size(); ++i)
            records_[index + i] = std::move(records[i]);
    }

    // The list the edit makes, built apart (for a list whose bytes are not known).
    QList<Record> applied(Edit& edit) const
    {
        QList<Record> next;
        next.reserve(records_.size() + 1);
        const Touches touches = touchesOf(edit);
        auto touched = touches.cbegin();
        for (qsizetype i = 0; i <= records_.size(); ++i) {
            const Touch* touch = touched != touches.cend() && touched->first == i ? &(touched++)->second : nullptr;
            if (touch && touch->inserted)
                next.append(*touch->inserted);
            if (i == records_.size())
                break;
            if (touch && touch->removed)
                continue;
            if (touch && touch->replacement) {
                next.append(*touch->replacement);
                continue;
            }
            next.append(records_.at(i));
            if constexpr (HasPatch) {
                if (touch && touch->patch)
                    Traits::applyPatch(next.last(), *touch->patch);
            }
        }
        return next;
    }

    AtomicMutationJournalFile<Record> file_;
    Environment environment_;
    std::optional<QString> loadFailure_;
    std::optional<QString> loadIssue_;

    // Held by every change across its write, so changes run one at a time. Guards bytes_, bounds_
    // and bytesCurrent_, which only changes touch.
    std::mutex writeMutex_;
    // The file the list makes: "[", the records' texts with "," between, "]"; record i's text ends
    // just before bounds_[i + 1] - 1 and begins at bounds_[i].
    QByteArray bytes_;
    QList<qsizetype> bounds_;
    // Whether record i's text is this journal's own encoding (not a text read at start).
    QList<bool> encodedHere_;
    // False until bytes_ are the list's (a file whose elements could not be told apart is encoded
    // afresh at the next change).
    bool bytesCurrent_ = false;
    // How many records hold each key (Traits::key), for Edit::holds(); only changes touch it.
    QHash<QString, qsizetype> keys_;
    // Guards records_ against readers; never held across I/O. Only changes (holding writeMutex_)
    // write records_.
    mutable std::mutex stateMutex_;
    QList<Record> records_;
};

} // namespace sorvel
