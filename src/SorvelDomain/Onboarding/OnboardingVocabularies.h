#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QSet>
#include <QString>
#include <array>
#include <optional>

// The closed choices of onboarding. Each travels as its bare string and decodes strictly: a value
// this build does not know fails the record that holds it.
namespace sorvel {

enum class OnboardingStudyTrack { course_or_degree, professional_exam, other };
SORVEL_ENUM_STRINGS(OnboardingStudyTrack, {OnboardingStudyTrack::course_or_degree, "course_or_degree"},
                    {OnboardingStudyTrack::professional_exam, "professional_exam"},
                    {OnboardingStudyTrack::other, "other"})
inline constexpr std::array allOnboardingStudyTracks{
    OnboardingStudyTrack::course_or_degree, OnboardingStudyTrack::professional_exam, OnboardingStudyTrack::other};

enum class OnboardingCoachingStyle { light_sustainable, steady, maximize_grade };
SORVEL_ENUM_STRINGS(OnboardingCoachingStyle, {OnboardingCoachingStyle::light_sustainable, "light_sustainable"},
                    {OnboardingCoachingStyle::steady, "steady"},
                    {OnboardingCoachingStyle::maximize_grade, "maximize_grade"})
inline constexpr std::array allOnboardingCoachingStyles{
    OnboardingCoachingStyle::light_sustainable, OnboardingCoachingStyle::steady, OnboardingCoachingStyle::maximize_grade};

enum class AcademicDeadlineKind { exam, midterm, assignment };
SORVEL_ENUM_STRINGS(AcademicDeadlineKind, {AcademicDeadlineKind::exam, "exam"},
                    {AcademicDeadlineKind::midterm, "midterm"}, {AcademicDeadlineKind::assignment, "assignment"})

enum class AcademicEventKind { lecture, office_hours, lab, tutorial, discussion, review_session, other };
SORVEL_ENUM_STRINGS(AcademicEventKind, {AcademicEventKind::lecture, "lecture"},
                    {AcademicEventKind::office_hours, "office_hours"}, {AcademicEventKind::lab, "lab"},
                    {AcademicEventKind::tutorial, "tutorial"}, {AcademicEventKind::discussion, "discussion"},
                    {AcademicEventKind::review_session, "review_session"}, {AcademicEventKind::other, "other"})

enum class AcademicEventMode { one_off, recurring };
SORVEL_ENUM_STRINGS(AcademicEventMode, {AcademicEventMode::one_off, "one_off"},
                    {AcademicEventMode::recurring, "recurring"})

enum class AcademicEventExceptionStatus { cancelled, rescheduled };
SORVEL_ENUM_STRINGS(AcademicEventExceptionStatus, {AcademicEventExceptionStatus::cancelled, "cancelled"},
                    {AcademicEventExceptionStatus::rescheduled, "rescheduled"})

enum class AcademicWeekday { monday, tuesday, wednesday, thursday, friday, saturday, sunday };
SORVEL_ENUM_STRINGS(AcademicWeekday, {AcademicWeekday::monday, "monday"}, {AcademicWeekday::tuesday, "tuesday"},
                    {AcademicWeekday::wednesday, "wednesday"}, {AcademicWeekday::thursday, "thursday"},
                    {AcademicWeekday::friday, "friday"}, {AcademicWeekday::saturday, "saturday"},
                    {AcademicWeekday::sunday, "sunday"})

enum class SyllabusExtractionStatus { ok, partial, error };
SORVEL_ENUM_STRINGS(SyllabusExtractionStatus, {SyllabusExtractionStatus::ok, "ok"},
                    {SyllabusExtractionStatus::partial, "partial"}, {SyllabusExtractionStatus::error, "error"})

// camelCase on the wire, unlike the others.
enum class OnboardingPlanShape { scheduledReadingsAndQuizzes, quizzesOnly };
SORVEL_ENUM_STRINGS(OnboardingPlanShape, {OnboardingPlanShape::scheduledReadingsAndQuizzes, "scheduledReadingsAndQuizzes"},
                    {OnboardingPlanShape::quizzesOnly, "quizzesOnly"})

// "undergraduate" and "graduate": study tracks of older answers and drafts, both read as
// course_or_degree.
const QSet<QString>& retiredStudyTrackValues();

// What an answers or draft record stores as its `major`, given the one it read from `in`: a record
// on a retired track whose major is absent or blank takes its old "graduateSchoolType" instead, when
// it has one. Throws DecodingError when "studyTrack" or that key holds something other than text.
std::optional<QString> resolveRetiredTrackMajor(const std::optional<QString>& major, const json::Reader& in);

} // namespace sorvel

namespace sorvel::json {

// The retired values read as course_or_degree; anything else fails with "Unknown study track <value>".
template <>
struct Codec<OnboardingStudyTrack> {
    static OnboardingStudyTrack decode(const QJsonValue& v) { return fromText(Codec<QString>::decode(v)); }
    static OnboardingStudyTrack fromText(const QString& raw);
    static QJsonValue encode(OnboardingStudyTrack v) { return toRaw(v); }
};

} // namespace sorvel::json
