// The account and onboarding records over any JSON: each reads it or fails with DecodingError
// alone; what reads is written and reads back equal (the plan preview, which is never written,
// reads the same twice and hashes alike); a syllabus item's schedule can be stored too.
#include "FuzzSupport.h"

#include "SorvelDomain/Account/AccountRecords.h"
#include "SorvelDomain/Account/InfluencerAttribution.h"
#include "SorvelDomain/Onboarding/OnboardingCurriculum.h"
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/Onboarding/OnboardingPlanPreview.h"
#include "SorvelDomain/Onboarding/UploadIdentity.h"

using namespace sorvel;

namespace {

// Only DecodingError counts as a refusal. Any other exception leaves the target uncaught and ends
// the run as a finding.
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
        // Hashes a second record, built again from the first one's JSON, because equal records
        // made separately must land in the same hash bucket. Comparing a record's hash with itself
        // would prove nothing.
        FUZZ_CHECK(qHash(*record) == qHash(Record::fromJson(record->toJson())));
    }
}

// The fold runs roundTrip for one record type after another over the same value, so a single input
// exercises the whole list. A refusal by one type does not stop the next.
template <class... Records>
void roundTripEach(const QJsonValue& value)
{
    (roundTrip<Records>(value), ...);
}

void readPreview(const QJsonValue& value)
{
    if (const auto preview = read<OnboardingPlanPreview>(value)) {
        // The preview has no written form to go through, so the same value is decoded a second
        // time and compared. The excluded page ranges of a ready preview are still sent through
        // JSON one by one.
        FUZZ_CHECK(OnboardingPlanPreview::fromJson(value) == *preview);
        FUZZ_CHECK(qHash(OnboardingPlanPreview::fromJson(value)) == qHash(*preview));
        if (const auto* ready = preview->ready())
            for (const OnboardingPageRange& range : ready->excludedPageRanges())
                FUZZ_CHECK(fuzz::survivesJson(range));
    }
}

void makeSchedule(const QJsonValue& value)
{
    if (const auto item = read<SyllabusExtractionItem>(value)) {
        const std::optional<OnboardingSubjectSchedule> schedule = item->makeSubjectSchedule();
        // Holds in both directions: an item with status error must give no schedule, and an item
        // with any other status must give one. A schedule that is made must also carry a subject
        // name.
        FUZZ_CHECK(schedule.has_value() == (item->status != SyllabusExtractionStatus::error));
        if (schedule)
            FUZZ_CHECK(fuzz::survivesJson(*schedule) && !schedule->subjectName.isEmpty());
    }
}

// The results are dropped: the check is only that nothing but DecodingError comes out. The reader
// is built inside the try, so a refusal there is accepted too, and a refused major skips the study
// track.
void resolveMajor(const QJsonValue& value)
{
    try {
        const json::Reader in(value);
        (void)resolveRetiredTrackMajor(in.optional<QString>("major"), in);
        (void)in.optional<OnboardingStudyTrack>("studyTrack");
    } catch (const DecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    roundTripEach<AccountEmailPreferences, AccountProfile, AccountProfileUpdate, AccountSession, AccountTwoFactorStatus,
                  AccountTwoFactorEnrollment, AccountTwoFactorConfirmResponse, InfluencerAttribution, OnboardingCurriculum,
                  OnboardingCurriculumMatch, OnboardingCurriculumResolution, OnboardingPageRange, UploadIdentity,
                  UploadIdentity::File, OnboardingMaterialFile, OnboardingExam, AcademicDeadline, RecommendedTextbook,
                  AcademicEventException, AcademicEventOccurrence, AcademicCourseEvent, SyllabusOcrArtifact,
                  OnboardingSubjectSchedule, SyllabusExtractionItem>(*value);
    readPreview(*value);
    makeSchedule(*value);
    resolveMajor(*value);
    // The matches are computed only to show that the call copes with any resolution that decodes.
    if (const auto resolution = read<OnboardingCurriculumResolution>(*value))
        (void)resolution->viableMatches();
    return 0;
}
