// The closed choices of onboarding decode strictly; only the retired study tracks and the retired
// graduate-school key are still read.
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Onboarding/OnboardingVocabularies.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::roundTrip;

namespace {

// A record holding a track and a major the way the answers and the draft do.
struct TrackAndMajor {
    std::optional<OnboardingStudyTrack> studyTrack;
    std::optional<QString> major;

    static TrackAndMajor fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        TrackAndMajor record;
        // Both retired names decode to course_or_degree, so after this line the record no longer
        // shows whether the track was retired.
        record.studyTrack = in.optional<OnboardingStudyTrack>("studyTrack");
        // Gets the reader as well as the major, because the decision needs the raw track name and
        // the old graduateSchoolType key. The school is looked at only for a retired track with a
        // missing or blank major.
        record.major = resolveRetiredTrackMajor(in.optional<QString>("major"), in);
        return record;
    }
    // Absent values leave no key behind. The old school key is never written, so its value lives
    // on only as the major.
    QJsonValue toJson() const
    {
        return json::Writer().setIfPresent("studyTrack", studyTrack).setIfPresent("major", major).value();
    }
};

// Decodes a value and encodes it again, so a retired name shows up as its replacement. A failure
// becomes text with the full description, since the tracks and the other choices word their errors
// differently. Being a template, it gives each type a function with the same signature, which the
// table below can store.
template <class E>
QByteArray decoded(const QByteArray& value)
{
    try {
        return json::toCompactJson(json::encode(json::decodeBytes<E>(value)));
    } catch (const DecodingError& e) {
        return "fails: " + e.debugDescription().toUtf8();
    }
}

} // namespace

// Matching is exact: case, blanks and underscores all count, so "Monday" and "monday " both fail.
// The two retired tracks are the exception and come back as "course_or_degree".
TEST(OnboardingVocabularies, MatchExactlyAndKeepTheirOwnSpelling)
{
    struct Case {
        QByteArray (*decode)(const QByteArray&);
        QByteArray value;
        QByteArray result;
    } cases[] = {
        {decoded<OnboardingStudyTrack>, R"("graduate")", R"("course_or_degree")"},
        {decoded<OnboardingStudyTrack>, R"("undergraduate")", R"("course_or_degree")"},
        {decoded<OnboardingStudyTrack>, R"("professional_exam")", R"("professional_exam")"},
        {decoded<OnboardingStudyTrack>, R"("Graduate")", "fails: Unknown study track Graduate"},
        {decoded<OnboardingStudyTrack>, R"(" other")", "fails: Unknown study track  other"},
        {decoded<AcademicWeekday>, R"("monday")", R"("monday")"},
        {decoded<AcademicWeekday>, R"("Monday")", R"(fails: Unknown value "Monday")"},
        {decoded<AcademicWeekday>, R"("monday ")", R"(fails: Unknown value "monday ")"},
        {decoded<OnboardingPlanShape>, R"("quizzesOnly")", R"("quizzesOnly")"},
        {decoded<OnboardingPlanShape>, R"("quizzes_only")", R"(fails: Unknown value "quizzes_only")"},
        {decoded<OnboardingCoachingStyle>, R"("maximize_grade")", R"("maximize_grade")"},
        {decoded<AcademicEventKind>, R"("office_hours")", R"("office_hours")"},
        {decoded<SyllabusExtractionStatus>, R"("unknown")", R"(fails: Unknown value "unknown")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.decode(c.value), c.result) << c.value.toStdString();
    // The list of all tracks holds the current three in this order and none of the retired names.
    EXPECT_EQ((QList<OnboardingStudyTrack>(allOnboardingStudyTracks.begin(), allOnboardingStudyTracks.end())),
              (QList{OnboardingStudyTrack::course_or_degree, OnboardingStudyTrack::professional_exam,
                     OnboardingStudyTrack::other}));
    // The plain lookup does not know retired names. They are translated during decoding, so code
    // that calls fromRaw on old data gets no value.
    EXPECT_EQ(fromRaw<OnboardingStudyTrack>(u"graduate"), std::nullopt);
}

// A major of one blank gives way to the school "Law", but a blank major without a school is kept
// as it was. An empty school name still counts as a name and yields an empty major. A school of
// the wrong type, 5, fails only when it is needed: with the major "Physics" it is never read.
TEST(OnboardingVocabularies, ARetiredTrackWithoutAMajorTakesTheOldSchoolName)
{
    struct Case {
        const char* name;
        QByteArray json;
        QByteArray written;
    } cases[] = {
        {"school name for a missing major", R"({"graduateSchoolType":"Law","studyTrack":"graduate"})",
         R"({"major":"Law","studyTrack":"course_or_degree"})"},
        {"blank major kept when there is no school", "{\"major\":\"  \\n\",\"studyTrack\":\"undergraduate\"}",
         "{\"major\":\"  \\n\",\"studyTrack\":\"course_or_degree\"}"},
        {"blank major replaced", R"({"graduateSchoolType":"Law","major":" ","studyTrack":"graduate"})",
         R"({"major":"Law","studyTrack":"course_or_degree"})"},
        {"a real major wins and the school is never read",
         R"({"graduateSchoolType":5,"major":"Physics","studyTrack":"undergraduate"})",
         R"({"major":"Physics","studyTrack":"course_or_degree"})"},
        {"current track keeps its major", R"({"graduateSchoolType":"Law","studyTrack":"course_or_degree"})",
         R"({"studyTrack":"course_or_degree"})"},
        {"no track keeps its major", R"({"graduateSchoolType":"Law","major":"Art"})", R"({"major":"Art"})"},
        {"an empty school name is a name", R"({"graduateSchoolType":"","studyTrack":"graduate"})",
         R"({"major":"","studyTrack":"course_or_degree"})"},
        {"a numeric school name without a major fails", R"({"graduateSchoolType":5,"studyTrack":"graduate"})",
         "fails at graduateSchoolType"},
        {"a numeric track fails", R"({"studyTrack":1})", "fails at studyTrack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the exact bytes written, or the failing path, so the expected texts list their
        // keys in alphabetical order.
        EXPECT_EQ(roundTrip<TrackAndMajor>(c.json), c.written);
    }
}
