// The canonical plan snapshot store over any stored values and incoming snapshots. The input is up
// to four parts separated by a line "---": the stored watermark, the stored snapshot, an incoming
// snapshot and a plan read (JSON). Nothing throws; the order key is never newer than itself; a
// merge answers the stored or the stamped incoming snapshot; the watermark never goes down; and
// what the store keeps is current for its watermark and reads back equal.
#include "FuzzSupport.h"

#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelDomain/Plan/PlanSnapshotOrderKey.h"
#include "SorvelStorage/FileStore.h"

using namespace sorvel;

namespace {

const QString setId = QStringLiteral("s1");

// The stored watermark's generation, when the store can read it (a whole number, and a reset time
// that is text or absent): the one an earlier release left in the preferences while it is there,
// else the one in the subject's file.
std::optional<qint64> generationOf(const UserDefaultsStore& defaults, const PlannerCanonicalSnapshotStore& store,
                                   const FileStore& files)
{
    std::optional<QByteArray> bytes = defaults.data(store.watermarkKey(setId));
    if (!bytes) {
        const std::optional<QByteArray> file = files.read(store.filePath(setId));
        const auto object = file ? json::parse(*file) : std::nullopt;
        if (object && object->isObject() && object->toObject().contains(QStringLiteral("watermark")))
            bytes = json::toCompactJson(object->toObject().value(QStringLiteral("watermark")));
    }
    const auto value = bytes ? json::parse(*bytes) : std::nullopt;
    if (!value || !value->isObject())
        return std::nullopt;
    const QJsonValue resetAt = value->toObject().value(QStringLiteral("resetAt"));
    if (!resetAt.isUndefined() && !resetAt.isNull() && !resetAt.isString())
        return std::nullopt;
    return json::wholeNumber(value->toObject().value(QStringLiteral("generation")));
}

template <class T>
std::optional<T> decoded(const QByteArray& bytes)
{
    try {
        return json::decodeBytes<T>(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// The watermark may only rise, and what is kept must be current and read back equal.
void checkKept(UserDefaultsStore& defaults, PlannerCanonicalSnapshotStore& store, const FileStore& files,
               std::optional<qint64>& watermark)
{
    const std::optional<qint64> now = generationOf(defaults, store, files);
    if (watermark && now)
        FUZZ_CHECK(*now >= *watermark);
    if (now)
        watermark = now;
    if (const auto kept = store.loadSnapshot(setId)) {
        FUZZ_CHECK(store.isCurrentForWatermark(*kept, setId));
        FUZZ_CHECK(store.loadSnapshot(setId) == kept);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QList<QByteArray> parts = fuzz::bytes(data, size).replace("\n---\n", "\x1e").split('\x1e');
    auto part = [&](qsizetype i) { return i < parts.size() ? std::optional(parts.at(i)) : std::nullopt; };

    // The preferences and the store's files live in memory: no file system call per input.
    const auto files = std::make_shared<MemoryFileStore>();
    UserDefaultsStore defaults(std::make_shared<PreferencesFile>(QStringLiteral("/preferences.json"), files));
    PlannerCanonicalSnapshotStore store(defaults, QStringLiteral("u"), files);
    if (const auto watermark = part(0); watermark && !watermark->isEmpty())
        defaults.setData(store.watermarkKey(setId), *watermark);
    if (const auto stored = part(1); stored && !stored->isEmpty())
        defaults.setData(store.snapshotKey(setId), *stored);
    std::optional<qint64> watermark = generationOf(defaults, store, *files);

    const std::optional<SubjectPlanSnapshot> before = decoded<SubjectPlanSnapshot>(part(1).value_or(QByteArray()));
    const std::optional<SubjectPlanSnapshot> incoming = decoded<SubjectPlanSnapshot>(part(2).value_or(QByteArray()));
    if (incoming) {
        const PlanSnapshotOrderKey key = PlanSnapshotOrderKey::of(*incoming);
        FUZZ_CHECK(!key.isNewer(key));
        if (before) {
            const PlanSnapshotOrderKey storedKey = PlanSnapshotOrderKey::of(*before);
            FUZZ_CHECK(!storedKey.isNewer(storedKey));
            (void)key.isNewer(storedKey);
        }
        const bool current = store.isCurrentForWatermark(*incoming, setId);
        const std::optional<SubjectPlanSnapshot> storedNow = store.loadSnapshot(setId);
        const std::optional<SubjectPlanSnapshot> merged = store.mergeSnapshots(*incoming, setId);
        const SubjectPlanSnapshot stamped = PlannerCanonicalSnapshotStore::stampObservedResetGeneration(*incoming);
        if (!current)
            FUZZ_CHECK(merged == storedNow);
        else
            FUZZ_CHECK(merged && (*merged == stamped || merged == storedNow));
        checkKept(defaults, store, *files, watermark);
    }
    if (const auto read = decoded<PlanSnapshotReadResult>(part(3).value_or(QByteArray()))) {
        store.adoptSnapshot(*read, setId);
        checkKept(defaults, store, *files, watermark);
        store.noteResetGeneration(read->progressResetGeneration, read->progressResetAt, setId);
        checkKept(defaults, store, *files, watermark);
        store.saveSnapshot(read->snapshot, setId, read->progressResetGeneration, read->progressResetAt);
        checkKept(defaults, store, *files, watermark);
        store.storeResetWatermark(setId, read->progressResetGeneration, read->progressResetAt);
        checkKept(defaults, store, *files, watermark);
    }
    return 0;
}
