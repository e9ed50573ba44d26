// The study activity records over any JSON: an event, an item and the server's summary each read it
// or fail with DecodingError alone; what reads is written and reads back equal, hashing alike.
#include "FuzzSupport.h"

#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Progress/StudyActivitySummary.h"

using namespace sorvel;

namespace {

template <class Record>
void roundTrip(const QJsonValue& value)
{
    std::optional<Record> record;
    try {
        record = Record::fromJson(value);
    } catch (const DecodingError&) {
        return;
    }
    FUZZ_CHECK(fuzz::survivesJson(*record));
    FUZZ_CHECK(qHash(*record) == qHash(Record::fromJson(record->toJson())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    roundTrip<StudyActivityEvent>(*value);
    roundTrip<StudyActivityItem>(*value);
    roundTrip<StudyActivityResponse>(*value);
    return 0;
}
