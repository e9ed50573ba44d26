// The mastery replies over any JSON: each reads it or fails with DecodingError alone; what reads is
// written and reads back equal, hashing alike; a snapshot's evidence stays within its bounds.
#include "FuzzSupport.h"

#include "SorvelDomain/Progress/MasteryRecords.h"

using namespace sorvel;

namespace {

// Only DecodingError counts as a refusal. Another exception type is not caught here and ends the
// run.
template <class Record>
std::optional<Record> read(const QJsonValue& value)
{
    try {
        return Record::fromJson(value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <class Record>
void roundTrip(const QJsonValue& value)
{
    if (const std::optional<Record> record = read<Record>(value)) {
        FUZZ_CHECK(fuzz::survivesJson(*record));
        // Equal records must hash alike, or a hashed container could miss one after it was stored
        // and read back.
        FUZZ_CHECK(qHash(*record) == qHash(Record::fromJson(record->toJson())));
    }
}

// Tries the same JSON as each record type in turn, left to right; a type that refuses it is
// skipped and the next still runs.
template <class... Records>
void roundTripEach(const QJsonValue& value)
{
    (roundTrip<Records>(value), ...);
}

void presentEvidence(const QJsonValue& value)
{
    const auto snapshot = read<SubjectMasterySnapshot>(value);
    if (!snapshot)
        return;
    const auto evidence = SubjectMasteryEvidencePresentation::fromSnapshot(*snapshot);
    // NaN fails these range checks too, since it compares false with both bounds.
    FUZZ_CHECK(evidence.seen >= 0 && evidence.seen <= 1);
    FUZZ_CHECK(evidence.depth >= 0 && evidence.depth <= 1);
    FUZZ_CHECK(!evidence.mastery || (*evidence.mastery >= 0 && *evidence.mastery <= 1));
    FUZZ_CHECK(evidence.measuredConcepts >= 0 && evidence.measuredConcepts <= evidence.totalConcepts);
    FUZZ_CHECK(evidence.answers >= 0);
    // Holds in both directions: 3 measured concepts with 0 answers must give none, and 3 with 5
    // answers must give something other than none.
    FUZZ_CHECK((evidence.strength == SubjectMasteryEvidenceStrength::none)
               == (evidence.measuredConcepts == 0 || evidence.answers == 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    roundTripEach<QuizLoProgress, SpanObjectives, SpanObjectives::Entry, SubjectMasterySnapshot, SubjectMasterySummary,
                  SubjectMasterySkillRecord, SubjectLoOverview>(*value);
    presentEvidence(*value);
    return 0;
}
