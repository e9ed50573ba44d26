// The journal file loader over any file content: an owner decodes the bytes as its list of records;
// whatever decodes is written through the journal file and reads back the same, and a second write
// of the list in reverse order (which reuses the bytes of the first) gives the bytes of encoding
// that list afresh.
#include "FuzzSupport.h"

#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelStorage/FileStore.h"

#include <algorithm>

using namespace sorvel;

namespace {

// Shaped like the records the journals keep: ids, counters, a server payload and optional fields.
struct Entry {
    QString id;
    qint64 sequence = 0;
    AnyCodable payload;
    std::optional<double> weight;
    std::optional<QDateTime> recordedAt;

    static Entry fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {.id = in.required<QString>(QStringLiteral("id")),
                .sequence = in.required<qint64>(QStringLiteral("sequence")),
                .payload = AnyCodable::fromJson(in.raw(QStringLiteral("payload"))),
                .weight = in.optional<double>(QStringLiteral("weight")),
                .recordedAt = in.optional<QDateTime>(QStringLiteral("recordedAt"))};
    }
    QJsonValue toJson() const
    {
        return json::Writer()
            .set(QStringLiteral("id"), id)
            .set(QStringLiteral("sequence"), sequence)
            .setRaw(QStringLiteral("payload"), payload.toJson())
            .setIfPresent(QStringLiteral("weight"), weight)
            .setIfPresent(QStringLiteral("recordedAt"), recordedAt)
            .value();
    }
    bool operator==(const Entry&) const = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    QList<Entry> records;
    try {
        records = json::decodeBytes<QList<Entry>>(fuzz::bytes(data, size));
    } catch (const DecodingError&) {
        return 0; // the owner starts with an empty journal
    }
    // The file lives in memory: no file system call per input.
    const auto files = std::make_shared<MemoryFileStore>();
    const QString path = QStringLiteral("/journal.json");
    const AtomicMutationJournalFile<Entry> journal(QStringLiteral("fuzz"), QStringLiteral("uid"), path, std::nullopt, {}, files);

    journal.write(records);
    const std::optional<QByteArray> written = files->read(path);
    FUZZ_CHECK(written == AtomicMutationJournalFile<Entry>::encode(records));
    FUZZ_CHECK(json::decodeBytes<QList<Entry>>(*written) == records);

    std::reverse(records.begin(), records.end());
    journal.write(records);
    FUZZ_CHECK(files->read(path) == AtomicMutationJournalFile<Entry>::encode(records));
    return 0;
}
