// A durable upload record file, any bytes: decoding fails only with DecodingError; a record that
// reads writes back to a record that reads again and writes the same bytes (dates settle on whole
// seconds), and its part geometry stays within the file whatever the sizes say.
#include "FuzzSupport.h"

#include "SorvelData/Uploads/DurableUploadRecord.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    std::optional<DurableUploadRecord> record;
    try {
        record = DurableUploadRecord::fromJsonBytes(fuzz::bytes(data, size));
    } catch (const DecodingError&) {
        return 0;
    }
    const QByteArray written = record->toJsonBytes();
    const DurableUploadRecord settled = DurableUploadRecord::fromJsonBytes(written);
    FUZZ_CHECK(settled.toJsonBytes() == written);
    FUZZ_CHECK(DurableUploadRecord::fromJsonBytes(settled.toJsonBytes()) == settled);
    FUZZ_CHECK(settled.uploadId == record->uploadId && settled.phase == record->phase);

    const qint64 count = record->partCount();
    FUZZ_CHECK(count >= 0);
    FUZZ_CHECK((record->partSize <= 0) == (count == 0));
    if (record->fileSize >= 0 && record->partSize > 0)
        FUZZ_CHECK(record->confirmedBytes() >= 0 && record->confirmedBytes() <= record->fileSize);
    // Parts are listed one by one: only where a real file could have that many.
    if (count <= 4096) {
        const QList<qint64> missing = record->missingPartIndices();
        for (qint64 index : missing)
            FUZZ_CHECK(index >= 0 && index < count && !record->confirmedParts.contains(index));
        FUZZ_CHECK(missing.size() + record->confirmedParts.size() >= count);
        if (record->fileSize >= 0) {
            qint64 total = 0;
            for (qint64 i = 0; i < count; ++i)
                total += record->partLength(i);
            FUZZ_CHECK(count == 0 || total == record->fileSize);
        }
    }
    return 0;
}
