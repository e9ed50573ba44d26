// The quiz and support replies over any JSON: every record reads it or fails with DecodingError
// alone; a quiz record that reads and can be written reads back equal, and a support record becomes
// its domain value or fails validation, never anything else.
#include "FuzzSupport.h"

#include "SorvelData/APIs/QuizAPI.h"
#include "SorvelData/APIs/SupportAPI.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptMasteryAuthority.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

using namespace sorvel;

namespace {

// Turns a DecodingError, the one failure a decoder may report for bad input, into an empty
// optional. The catch names that type alone on purpose: any other exception leaves the function
// and ends the fuzz run as a finding, so widening it would hide the failures this target looks
// for.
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
    const std::optional<Record> record = read<Record>(value);
    // Chosen at compile time for each type. One without toJson() or operator== drops the check and
    // is still decoded above, so reply types that are only ever read can share the list with those
    // that are also written.
    if constexpr (requires(const Record& r) {
                      r.toJson();
                      r == r;
                  }) {
        if (record)
            FUZZ_CHECK(fuzz::survivesJson(*record));
    }
}

// The comma fold runs the types one after another, left to right. A type that rejects the value
// doesn't stop the next, because read() has already absorbed its DecodingError.
template <class... Records>
void roundTripEach(const QJsonValue& value)
{
    (roundTrip<Records>(value), ...);
}

// The snapshot reads its missing times from a clock, so it has no plain decoder.
void roundTripSnapshot(const QJsonValue& value)
{
    // Both decodes below use this one clock, so a time absent from the input is filled from the
    // same source each time and doesn't by itself make the two snapshots differ.
    static const ManualClock clock;
    // Declared outside the try so that a rejected input returns early, while the write and second
    // read get their own, wider catch.
    std::optional<QuizProgressSnapshot> snapshot;
    try {
        snapshot = QuizProgressSnapshot::fromJson(value, clock);
    } catch (const DecodingError&) {
        return;
    }
    try {
        const auto bytes = json::toCompactJson(snapshot->toJson());
        FUZZ_CHECK(QuizProgressSnapshot::fromJson(json::parseOrThrow(bytes), clock) == *snapshot);
    } catch (const Error&) {
        // A grade JSON cannot carry is not written.
    }
}

// Two stages with separate permitted failures: DecodingError while reading, handled in read(),
// then SorvelError while converting. The domain value is dropped, since only the way of failing
// matters here.
template <class Record>
void toDomain(const QJsonValue& value)
{
    if (const auto record = read<Record>(value)) {
        try {
            (void)record->toDomain();
        } catch (const SorvelError&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    // Bytes that aren't JSON end here, as the decoders take only a parsed value.
    if (!value)
        return 0;
    // The same value goes to every type, so one input exercises all these decoders, mostly on
    // shapes meant for another.
    roundTripEach<Quiz, QuizQuestion, QuizSettings, QuizGeneration, QuizStimulus, QuizQuestionGroup, QuizAttemptRecord,
                  QuizAttemptReadResult, QuizAttemptAnswerSubmitResult, QuizAttemptAnswerRecord, QuizAttemptConflict,
                  QuizAttemptResetResult, QuizAttemptCursor, QuizAttemptCursorWriteOutcome, QuizAttemptPlannedCompletion,
                  LongAnswerGrade, QuestionRubric, QuizOptionReason, QuizFigure, QuizOcclusion, QuizCompletionObjectives,
                  QuizAttemptAuthorityContext, QuizAttemptCursorCommand, QuizAttemptResetCommand, QuizAttemptRestartLimit,
                  QuizAttemptMasteryAuthority, QuizAttemptUserAnswer, QuizAnswerTelemetry, QuizAttemptAnswerSource, QuizAPI::ReadResponse, QuizAPI::CompletionWire,
                  QuizAPI::ObjectivesWire, QuizAPI::AttemptObjectivesWire, QuizAPI::ImportRetryAccepted,
                  QuizAPI::ImportRetryPending, QuizAPI::ImportRetryStatus, SupportAPI::PresenceDTO,
                  SupportAPI::ThreadResponse, SupportAPI::SendResponse, SupportAPI::Acknowledgement>(*value);
    roundTripSnapshot(*value);
    toDomain<SupportAPI::ThreadDTO>(*value);
    toDomain<SupportAPI::MessageDTO>(*value);
    return 0;
}
