#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonSpans.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanSnapshotOrderKey.h"

#include <QFileInfo>

namespace sorvel {

namespace {

constexpr QByteArrayView stampKey("observedProgressResetGeneration");

// One task's text without its observed reset generation, and where that goes back in: a task kept
// from one snapshot to the next is written from it, whatever generation the new one stamps.
struct TaskText {
    QByteArray unstamped;
    // Where the generation's member goes in `unstamped`: before the member that begins there, or
    // (`beforeMember` false) before the closing brace there. Nothing: the text could not be taken
    // apart and is used as it is.
    std::optional<qsizetype> stampAt;
    bool beforeMember = false;

    static TaskText of(QByteArray text)
    {
        const auto members = json::objectMemberSpans(text);
        if (!members)
            return {std::move(text), std::nullopt, false};
        for (qsizetype i = 0; i < members->size(); ++i) {
            const auto& [member, key, value] = members->at(i);
            if (QByteArrayView(text).sliced(key.first, key.second - key.first) != stampKey)
                continue;
            // The member goes with one separator: the one after it, else the one before it.
            if (i + 1 < members->size())
                text.remove(member.first, members->at(i + 1).member.first - member.first);
            else if (i > 0)
                text.remove(members->at(i - 1).member.second, member.second - members->at(i - 1).member.second);
            else
                text.remove(member.first, member.second - member.first);
            break;
        }
        const auto rest = json::objectMemberSpans(text);
        if (!rest)
            return {std::move(text), std::nullopt, false};
        for (const auto& [member, key, value] : *rest) {
            if (QByteArrayView(text).sliced(key.first, key.second - key.first) > stampKey)
                return {std::move(text), member.first, true};
        }
        const qsizetype brace = text.lastIndexOf('}');
        return {std::move(text), brace, false};
    }

    void appendStamped(QByteArray& out, std::optional<qint64> generation) const
    {
        if (!generation || !stampAt) {
            out.append(unstamped);
            return;
        }
        const QByteArrayView head = QByteArrayView(unstamped).first(*stampAt);
        out.append(head);
        if (!beforeMember && head.trimmed() != "{")
            out.append(',');
        out.append('"').append(stampKey).append("\":");
        json::appendInteger(out, *generation);
        if (beforeMember)
            out.append(',');
        out.append(QByteArrayView(unstamped).sliced(*stampAt));
    }
};

// A snapshot kept only for its tasks' text, from which the next one is written.
struct TextSource {
    QList<SubjectPlanTask> tasks;
    QList<TaskText> texts;
};

} // namespace

// The newest reset known for a subject. Its time is the server's text, stored and never compared.
struct PlannerCanonicalSnapshotStore::ResetWatermark {
    qint64 generation = 0;
    std::optional<QString> resetAt{};

    static ResetWatermark fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<qint64>("generation"), in.optional<QString>("resetAt")};
    }
    QJsonValue toJson() const { return json::Writer().set("generation", generation).setIfPresent("resetAt", resetAt).value(); }
    void toJson(json::CompactWriter& out) const { out.set("generation", generation).setIfPresent("resetAt", resetAt); }
    bool operator==(const ResetWatermark&) const = default;
};

// What the store holds of one subject: the file's two values once read.
struct PlannerCanonicalSnapshotStore::Subject {
    QString setId;
    QString path;
    bool read = false;
    std::optional<ResetWatermark> watermark;
    std::optional<SubjectPlanSnapshot> snapshot;
    // The file holds a snapshot member (readable or not).
    bool fileHoldsSnapshot = false;
    // The text of the last snapshot kept (it may have been removed since), task by task, to write
    // the next one from.
    TextSource text;
    // The last file written: its room serves the next one.
    QByteArray buffer;
};

// One operation's hold on a subject: operations on the same subject wait for each other, so each
// one's reads and writes of the subject form one step.
class PlannerCanonicalSnapshotStore::SubjectTurn {
public:
    SubjectTurn(PlannerCanonicalSnapshotStore& store, const QString& setId) : store_(store), setId_(setId)
    {
        std::unique_lock lock(store_.turnsMutex_);
        store_.turnEnded_.wait(lock, [&] { return !store_.busySubjects_.contains(setId_); });
        store_.busySubjects_.insert(setId_);
    }
    ~SubjectTurn()
    {
        {
            std::lock_guard lock(store_.turnsMutex_);
            store_.busySubjects_.remove(setId_);
        }
        store_.turnEnded_.notify_all();
    }
    SubjectTurn(const SubjectTurn&) = delete;
    SubjectTurn& operator=(const SubjectTurn&) = delete;

private:
    PlannerCanonicalSnapshotStore& store_;
    const QString& setId_;
};

namespace {

// A reset generation and time folded into a snapshot: a generation at least the snapshot's own (a
// snapshot without one counts as -1) replaces it, with the time when one is given.
SubjectPlanSnapshot folded(SubjectPlanSnapshot snapshot, std::optional<qint64> generation,
                           const std::optional<QString>& resetAt)
{
    if (generation && *generation >= snapshot.progressResetGeneration.value_or(-1)) {
        snapshot.progressResetGeneration = generation;
        if (resetAt)
            snapshot.progressResetAt = resetAt;
    }
    return snapshot;
}

template <class T>
std::optional<T> decodedOrNone(QByteArrayView text)
{
    try {
        return json::decodeBytes<T>(text.toByteArray());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace

PlannerCanonicalSnapshotStore::PlannerCanonicalSnapshotStore(UserDefaultsStore store, const QString& uid,
                                                             std::shared_ptr<FileStore> files)
    : store_(std::move(store)), uid_(text::trimmed(uid)), files_(std::move(files))
{
    if (uid_.isEmpty())
        uid_ = QStringLiteral("anonymous");
    // The file name leaves room for ".json" and the temporary written beside it.
    folder_ = QFileInfo(store_.defaults()->filePath()).absolutePath() + QStringLiteral("/PlanSnapshots/")
        + text::safePathComponent(uid_);
}

PlannerCanonicalSnapshotStore::~PlannerCanonicalSnapshotStore() = default;

PreferenceKey PlannerCanonicalSnapshotStore::snapshotKey(const QString& setId) const
{
    return {QStringLiteral("planner.canonical-snapshot.v2.") + uid_ + QLatin1Char('.') + setId};
}

PreferenceKey PlannerCanonicalSnapshotStore::watermarkKey(const QString& setId) const
{
    return {QStringLiteral("planner.reset-watermark.v1.") + uid_ + QLatin1Char('.') + setId};
}

QString PlannerCanonicalSnapshotStore::filePath(const QString& setId) const
{
    constexpr qsizetype temporaryExtra = 1 + 1 + 36 + 4;
    return folder_ + QLatin1Char('/') + text::safePathComponent(setId, 255 - 5 - temporaryExtra) + QStringLiteral(".json");
}

SubjectPlanSnapshot PlannerCanonicalSnapshotStore::stampObservedResetGeneration(SubjectPlanSnapshot snapshot)
{
    // Written only where it differs: a snapshot stamped already is not copied task by task.
    const QList<SubjectPlanTask>& tasks = std::as_const(snapshot.tasks);
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (tasks.at(i).observedProgressResetGeneration != snapshot.progressResetGeneration)
            snapshot.tasks[i].observedProgressResetGeneration = snapshot.progressResetGeneration;
    }
    return snapshot;
}

// ---- the subject's file ----

PlannerCanonicalSnapshotStore::Subject& PlannerCanonicalSnapshotStore::subject(const QString& setId)
{
    Subject* held = nullptr;
    {
        std::lock_guard lock(turnsMutex_);
        std::shared_ptr<Subject>& entry = subjects_[setId];
        if (!entry) {
            entry = std::make_shared<Subject>();
            entry->setId = setId;
            entry->path = filePath(setId);
        }
        held = entry.get();
    }
    // The caller holds the subject's turn: nobody else reads or changes it now.
    if (!held->read) {
        readFile(*held);
        held->read = true;
    }
    absorbLegacy(*held);
    return *held;
}

void PlannerCanonicalSnapshotStore::readFile(Subject& subject) const
{
    const std::optional<QByteArray> bytes = files_->read(subject.path);
    if (!bytes)
        return;
    const auto members = json::objectMemberSpans(*bytes);
    if (!members)
        return;
    for (const json::MemberSpan& member : *members) {
        const QByteArrayView key = QByteArrayView(*bytes).sliced(member.key.first, member.key.second - member.key.first);
        const QByteArrayView value = QByteArrayView(*bytes).sliced(member.value.first, member.value.second - member.value.first);
        if (key == "watermark") {
            subject.watermark = decodedOrNone<ResetWatermark>(value);
        } else if (key == "snapshot") {
            subject.fileHoldsSnapshot = true;
            subject.snapshot = decodedOrNone<SubjectPlanSnapshot>(value);
            if (!subject.snapshot)
                continue;
            // The tasks' text as the file holds it, for the next write.
            const auto fields = json::objectMemberSpans(value);
            for (const json::MemberSpan& field : fields.value_or(QList<json::MemberSpan>{})) {
                if (value.sliced(field.key.first, field.key.second - field.key.first) != "tasks")
                    continue;
                const QByteArrayView tasks = value.sliced(field.value.first, field.value.second - field.value.first);
                const auto elements = json::arrayElementSpans(tasks);
                if (!elements || elements->size() != subject.snapshot->tasks.size())
                    break;
                subject.text.tasks = subject.snapshot->tasks;
                for (const auto& [begin, end] : *elements)
                    subject.text.texts.append(TaskText::of(tasks.sliced(begin, end - begin).toByteArray()));
            }
        }
    }
}

void PlannerCanonicalSnapshotStore::absorbLegacy(Subject& subject)
{
    const std::shared_ptr<PreferencesFile>& defaults = store_.defaults();
    const QString snapshotName = snapshotKey(subject.setId).rawValue;
    const QString watermarkName = watermarkKey(subject.setId).rawValue;
    const bool hasSnapshot = defaults->object(snapshotName).has_value();
    const bool hasWatermark = defaults->object(watermarkName).has_value();
    if (!hasSnapshot && !hasWatermark)
        return;
    bool changed = false;
    if (hasWatermark) {
        // The watermark never goes down, whoever wrote it.
        const std::optional<ResetWatermark> legacy = store_.loadCodable<ResetWatermark>(watermarkKey(subject.setId));
        if (legacy && (!subject.watermark || legacy->generation >= subject.watermark->generation)) {
            subject.watermark = legacy;
            changed = true;
        }
    }
    if (hasSnapshot) {
        if (const auto legacy = store_.loadCodable<SubjectPlanSnapshot>(snapshotKey(subject.setId))) {
            keepSnapshot(subject, *legacy);
            changed = true;
        } else {
            // The newest word does not read: it stays where it is, and reads as none.
            subject.snapshot.reset();
        }
    }
    if (changed)
        write(subject);
}

void PlannerCanonicalSnapshotStore::keepSnapshot(Subject& subject, const SubjectPlanSnapshot& snapshot)
{
    subject.snapshot = snapshot;
    // Each task's text: the one kept for an equal task (at the same place, else of the same id),
    // whatever generation each is stamped with; encoded anew only for the rest.
    const TextSource& previous = subject.text;
    QHash<QString, qsizetype> byId;
    auto same = [](const SubjectPlanTask& a, const SubjectPlanTask& b) {
        return a.observedProgressResetGeneration == b.observedProgressResetGeneration ? a == b
                                                                                     : a.equalsApartFromObservedGeneration(b);
    };
    TextSource next;
    next.tasks = snapshot.tasks;
    next.texts.reserve(snapshot.tasks.size());
    try {
        for (qsizetype i = 0; i < snapshot.tasks.size(); ++i) {
            const SubjectPlanTask& task = snapshot.tasks.at(i);
            qsizetype found = -1;
            if (i < previous.tasks.size() && same(task, previous.tasks.at(i))) {
                found = i;
            } else {
                if (byId.isEmpty()) {
                    for (qsizetype j = 0; j < previous.tasks.size(); ++j)
                        byId.insert(previous.tasks.at(j).id, j);
                }
                const qsizetype candidate = byId.value(task.id, -1);
                if (candidate >= 0 && same(task, previous.tasks.at(candidate)))
                    found = candidate;
            }
            if (found >= 0
                && (previous.texts.at(found).stampAt
                    || task.observedProgressResetGeneration == previous.tasks.at(found).observedProgressResetGeneration)) {
                next.texts.append(previous.texts.at(found));
                continue;
            }
            QByteArray text;
            json::appendCompact(text, task);
            next.texts.append(TaskText::of(std::move(text)));
        }
    } catch (const EncodingError& error) {
        // What cannot be encoded is left out, so a later read finds nothing rather than an older one.
        Log::error(QStringLiteral("planner.snapshot.encoding.failed"), {{QStringLiteral("error"), error.description()}});
        subject.snapshot.reset();
        return;
    }
    subject.text = std::move(next);
}

void PlannerCanonicalSnapshotStore::write(Subject& subject)
{
    // A snapshot read from a file whose tasks could not be told apart is taken apart now.
    if (subject.snapshot && subject.text.texts.size() != subject.snapshot->tasks.size())
        keepSnapshot(subject, *subject.snapshot);
    QByteArray& bytes = subject.buffer;
    bytes.resize(0);
    bytes.append('{');
    if (subject.snapshot) {
        // The snapshot's other members are written apart (they are few), and its tasks' text goes
        // in where theirs would be.
        QByteArray head;
        try {
            json::CompactWriter out(head);
            subject.snapshot->toJson(out, "[]");
            out.finish();
        } catch (const EncodingError& error) {
            Log::error(QStringLiteral("planner.snapshot.encoding.failed"), {{QStringLiteral("error"), error.description()}});
            subject.snapshot.reset();
        }
        std::optional<json::TextSpan> tasks;
        if (subject.snapshot) {
            for (const json::MemberSpan& member : json::objectMemberSpans(head).value_or(QList<json::MemberSpan>{}))
                if (QByteArrayView(head).sliced(member.key.first, member.key.second - member.key.first) == "tasks")
                    tasks = member.value;
        }
        if (tasks) {
            bytes.append("\"snapshot\":");
            bytes.append(QByteArrayView(head).first(tasks->first));
            bytes.append('[');
            for (qsizetype i = 0; i < subject.text.texts.size(); ++i) {
                if (i)
                    bytes.append(',');
                subject.text.texts.at(i).appendStamped(bytes, subject.text.tasks.at(i).observedProgressResetGeneration);
            }
            bytes.append(']');
            bytes.append(QByteArrayView(head).sliced(tasks->second));
        }
    }
    if (subject.watermark) {
        if (bytes.size() > 1)
            bytes.append(',');
        bytes.append("\"watermark\":");
        json::appendCompact(bytes, *subject.watermark);
    }
    bytes.append('}');
    try {
        files_->write(subject.path, bytes);
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("planner.snapshot.write.failed"),
                   {{QStringLiteral("error"), QString::fromUtf8(error.what())}});
        return;
    }
    subject.fileHoldsSnapshot = subject.snapshot.has_value();
    // Values an earlier release left are superseded by what was just written.
    const std::shared_ptr<PreferencesFile>& defaults = store_.defaults();
    QStringList superseded;
    for (const PreferenceKey& key : {snapshotKey(subject.setId), watermarkKey(subject.setId)})
        if (defaults->object(key.rawValue))
            superseded.append(key.rawValue);
    if (!superseded.isEmpty())
        defaults->removeKeys(superseded);
}

// ---- the operations, each on its subject's turn ----

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::loadSnapshot(const QString& setId)
{
    SubjectTurn turn(*this, setId);
    return load(subject(setId));
}

bool PlannerCanonicalSnapshotStore::storeResetWatermark(const QString& setId, std::optional<qint64> generation,
                                                        const std::optional<QString>& resetAt)
{
    SubjectTurn turn(*this, setId);
    return storeReset(subject(setId), generation, resetAt);
}

bool PlannerCanonicalSnapshotStore::isCurrentForWatermark(const SubjectPlanSnapshot& snapshot, const QString& setId)
{
    SubjectTurn turn(*this, setId);
    return isCurrent(subject(setId), snapshot);
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::mergeSnapshots(const SubjectPlanSnapshot& snapshot,
                                                                                 const QString& setId)
{
    SubjectTurn turn(*this, setId);
    return merge(subject(setId), snapshot);
}

bool PlannerCanonicalSnapshotStore::noteResetGeneration(std::optional<qint64> generation,
                                                        const std::optional<QString>& resetAt, const QString& setId)
{
    SubjectTurn turn(*this, setId);
    Subject& held = subject(setId);
    if (!generation)
        return true;
    if (!held.watermark) {
        if (*generation >= 0)
            storeReset(held, generation, resetAt);
        return true;
    }
    if (*generation < held.watermark->generation)
        return false;
    if (*generation > held.watermark->generation)
        storeReset(held, generation, resetAt);
    return true;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::saveSnapshot(const std::optional<SubjectPlanSnapshot>& snapshot,
                                                                               const QString& setId,
                                                                               std::optional<qint64> generation,
                                                                               const std::optional<QString>& resetAt)
{
    SubjectTurn turn(*this, setId);
    Subject& held = subject(setId);
    if (held.watermark && (!generation || *generation < held.watermark->generation))
        return load(held);
    // The reset and the snapshot after it are one write.
    if (generation)
        held.watermark = ResetWatermark{*generation, resetAt};
    if (!snapshot) {
        held.snapshot.reset();
        write(held);
        return std::nullopt;
    }
    SubjectPlanSnapshot saved = stampObservedResetGeneration(folded(*snapshot, generation, resetAt));
    keepSnapshot(held, saved);
    write(held);
    return saved;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::adoptSnapshot(const PlanSnapshotReadResult& readResult,
                                                                                const QString& setId)
{
    SubjectTurn turn(*this, setId);
    Subject& held = subject(setId);
    if (!readResult.snapshot) {
        if (readResult.availability == PlanReadAvailability::building) {
            // A plan being rebuilt under the same reset: the stored one is still the best to show.
            std::optional<SubjectPlanSnapshot> stored = load(held);
            if (stored && stored->progressResetGeneration.value_or(0) == readResult.progressResetGeneration.value_or(0))
                return stored;
        }
        if (storeReset(held, readResult.progressResetGeneration, readResult.progressResetAt))
            return std::nullopt;
        return load(held);
    }
    const SubjectPlanSnapshot snapshot = folded(*readResult.snapshot, readResult.progressResetGeneration, readResult.progressResetAt);
    if (isCurrent(held, snapshot))
        return merge(held, snapshot);
    return load(held);
}

// ---- steps ----

bool PlannerCanonicalSnapshotStore::isCurrent(const Subject& subject, const SubjectPlanSnapshot& snapshot)
{
    const std::optional<ResetWatermark>& stored = subject.watermark;
    if (!stored || stored->generation <= 0)
        return true;
    return snapshot.progressResetGeneration && *snapshot.progressResetGeneration >= stored->generation;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::load(Subject& subject)
{
    if (!subject.snapshot || isCurrent(subject, *subject.snapshot))
        return subject.snapshot;
    subject.snapshot.reset();
    write(subject);
    return std::nullopt;
}

bool PlannerCanonicalSnapshotStore::storeReset(Subject& subject, std::optional<qint64> generation,
                                               const std::optional<QString>& resetAt)
{
    const std::optional<ResetWatermark> stored = subject.watermark;
    if (stored && (generation ? *generation < stored->generation : stored->generation > 0))
        return false;
    const std::optional<ResetWatermark> watermark = generation ? std::optional(ResetWatermark{*generation, resetAt}) : stored;
    // Nothing to write when the file would read the same.
    if (watermark == stored && !subject.snapshot && !subject.fileHoldsSnapshot)
        return true;
    subject.watermark = watermark;
    subject.snapshot.reset();
    write(subject);
    return true;
}

std::optional<SubjectPlanSnapshot> PlannerCanonicalSnapshotStore::merge(Subject& subject, const SubjectPlanSnapshot& snapshot)
{
    if (!isCurrent(subject, snapshot))
        return load(subject);
    const SubjectPlanSnapshot incoming = stampObservedResetGeneration(snapshot);
    const std::optional<SubjectPlanSnapshot> stored = load(subject);
    if (stored) {
        const PlanSnapshotOrderKey incomingKey = PlanSnapshotOrderKey::of(incoming);
        const PlanSnapshotOrderKey storedKey = PlanSnapshotOrderKey::of(*stored);
        // Neither newer (a tie, or keys the order cannot rank): the incoming one is shown, the stored
        // one stays stored.
        if (!incomingKey.isNewer(storedKey))
            return storedKey.isNewer(incomingKey) ? stored : std::optional(incoming);
    }
    if (const std::optional<qint64> generation = incoming.progressResetGeneration) {
        const std::optional<ResetWatermark>& current = subject.watermark;
        if (current ? current->generation < *generation : *generation >= 0)
            subject.watermark = ResetWatermark{*generation, incoming.progressResetAt};
    }
    keepSnapshot(subject, incoming);
    write(subject);
    return incoming;
}

} // namespace sorvel
