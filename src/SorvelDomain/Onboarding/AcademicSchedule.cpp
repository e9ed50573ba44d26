/*
 * Converts the onboarding schedule types to and from JSON and hashes them, driven by one constant
 * table of fields per type. A table pairs each JSON key with a pointer to the member that holds
 * it, and the type's fromJson(), toJson() and qHash() all pass that same table to the json
 * helpers. A member missing from its table is therefore neither read, written nor hashed. The one
 * function that builds a value without JSON is OnboardingSubjectSchedule::manual().
 */
#include "SorvelDomain/Onboarding/AcademicSchedule.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// The key strings are the stored format: renaming a member needs a change only to the pointer,
// while changing a string changes the JSON that is read and written. json::decodeFields() decides
// what a missing required key leads to.
constexpr auto examFields = json::fields(json::required("label", &OnboardingExam::label),
                                         json::required("examDate", &OnboardingExam::examDate));

// Four keys are enough for a deadline. The page, source file and confidence may be absent, so one
// that was not taken from a file fits the same shape.
constexpr auto deadlineFields = json::fields(
    json::required("id", &AcademicDeadline::id), json::required("title", &AcademicDeadline::title),
    json::required("kind", &AcademicDeadline::kind), json::required("date", &AcademicDeadline::date),
    json::optional("page", &AcademicDeadline::page),
    json::optional("sourceFileName", &AcademicDeadline::sourceFileName),
    json::optional("confidence", &AcademicDeadline::confidence));

// The key "required" is a property of the book and has nothing to do with json::required(); the
// key itself is optional.
constexpr auto textbookFields = json::fields(
    json::required("id", &RecommendedTextbook::id), json::required("title", &RecommendedTextbook::title),
    json::optional("authors", &RecommendedTextbook::authors),
    json::optional("edition", &RecommendedTextbook::edition),
    json::optional("required", &RecommendedTextbook::required),
    json::optional("sourceFileName", &RecommendedTextbook::sourceFileName),
    json::optional("confidence", &RecommendedTextbook::confidence));

// An exception needs just its date and status, so it can be stated without times of its own.
constexpr auto exceptionFields = json::fields(
    json::required("date", &AcademicEventException::date), json::required("status", &AcademicEventException::status),
    json::optional("startTimeLocal", &AcademicEventException::startTimeLocal),
    json::optional("endTimeLocal", &AcademicEventException::endTimeLocal),
    json::optional("note", &AcademicEventException::note));

// The keys "weekdays" and "exceptions" are required whatever the mode, while the dates, times and
// interval are optional. The table ties no field to a mode, so code that reads an occurrence has
// to look at `mode` and allow for absent values.
constexpr auto occurrenceFields = json::fields(
    json::required("mode", &AcademicEventOccurrence::mode), json::optional("date", &AcademicEventOccurrence::date),
    json::required("weekdays", &AcademicEventOccurrence::weekdays),
    json::optional("startTimeLocal", &AcademicEventOccurrence::startTimeLocal),
    json::optional("endTimeLocal", &AcademicEventOccurrence::endTimeLocal),
    json::optional("intervalWeeks", &AcademicEventOccurrence::intervalWeeks),
    json::optional("startDate", &AcademicEventOccurrence::startDate),
    json::optional("endDate", &AcademicEventOccurrence::endDate),
    json::required("exceptions", &AcademicEventOccurrence::exceptions));

// The timing sits under "occurrence" as one required value, not beside the title, so an event
// cannot be described without it.
constexpr auto courseEventFields = json::fields(
    json::required("id", &AcademicCourseEvent::id), json::required("kind", &AcademicCourseEvent::kind),
    json::required("title", &AcademicCourseEvent::title),
    json::required("occurrence", &AcademicCourseEvent::occurrence),
    json::optional("location", &AcademicCourseEvent::location), json::optional("host", &AcademicCourseEvent::host),
    json::optional("notes", &AcademicCourseEvent::notes),
    json::optional("sourceFileName", &AcademicCourseEvent::sourceFileName),
    json::optional("confidence", &AcademicCourseEvent::confidence));

constexpr auto ocrArtifactFields = json::fields(json::required("fileName", &SyllabusOcrArtifact::fileName),
                                                json::optional("storagePath", &SyllabusOcrArtifact::storagePath),
                                                json::optional("extractedAt", &SyllabusOcrArtifact::extractedAt));

// A schedule needs a subject name but not a subject id. Textbooks and deadlines are required keys,
// while events, OCR artifacts and extraction warnings are optional, so JSON without those three
// still matches the table.
constexpr auto scheduleFields = json::fields(
    json::optional("subjectId", &OnboardingSubjectSchedule::subjectId),
    json::required("subjectName", &OnboardingSubjectSchedule::subjectName),
    json::optional("courseName", &OnboardingSubjectSchedule::courseName),
    json::optional("courseCode", &OnboardingSubjectSchedule::courseCode),
    json::required("source", &OnboardingSubjectSchedule::source),
    json::required("sourceFiles", &OnboardingSubjectSchedule::sourceFiles),
    json::optional("timeZone", &OnboardingSubjectSchedule::timeZone),
    json::required("recommendedTextbooks", &OnboardingSubjectSchedule::recommendedTextbooks),
    json::optional("events", &OnboardingSubjectSchedule::events),
    json::optional("syllabusOcrArtifacts", &OnboardingSubjectSchedule::syllabusOcrArtifacts),
    json::optional("extractionWarnings", &OnboardingSubjectSchedule::extractionWarnings),
    json::required("deadlines", &OnboardingSubjectSchedule::deadlines));

} // namespace

OnboardingExam OnboardingExam::fromJson(const QJsonValue& value) { return json::decodeFields(examFields, value); }
QJsonValue OnboardingExam::toJson() const { return json::encodeFields(examFields, *this); }
// Equal values must hash alike for QHash and QSet. The hash is built from the table's fields, so a
// member that operator== compares but the table lacks would not break this, only cause more
// collisions.
size_t qHash(const OnboardingExam& exam, size_t seed) { return json::hashFields(examFields, exam, seed); }

AcademicDeadline AcademicDeadline::fromJson(const QJsonValue& value) { return json::decodeFields(deadlineFields, value); }
QJsonValue AcademicDeadline::toJson() const { return json::encodeFields(deadlineFields, *this); }
// Optional fields are in the table too, so they are handed to the hash along with the required
// ones.
size_t qHash(const AcademicDeadline& deadline, size_t seed) { return json::hashFields(deadlineFields, deadline, seed); }

RecommendedTextbook RecommendedTextbook::fromJson(const QJsonValue& value)
{
    return json::decodeFields(textbookFields, value);
}
QJsonValue RecommendedTextbook::toJson() const { return json::encodeFields(textbookFields, *this); }
size_t qHash(const RecommendedTextbook& textbook, size_t seed) { return json::hashFields(textbookFields, textbook, seed); }

AcademicEventException AcademicEventException::fromJson(const QJsonValue& value)
{
    return json::decodeFields(exceptionFields, value);
}
QJsonValue AcademicEventException::toJson() const { return json::encodeFields(exceptionFields, *this); }
size_t qHash(const AcademicEventException& exception, size_t seed)
{
    return json::hashFields(exceptionFields, exception, seed);
}

AcademicEventOccurrence AcademicEventOccurrence::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occurrenceFields, value);
}
QJsonValue AcademicEventOccurrence::toJson() const { return json::encodeFields(occurrenceFields, *this); }
size_t qHash(const AcademicEventOccurrence& occurrence, size_t seed)
{
    return json::hashFields(occurrenceFields, occurrence, seed);
}

AcademicCourseEvent AcademicCourseEvent::fromJson(const QJsonValue& value)
{
    return json::decodeFields(courseEventFields, value);
}
QJsonValue AcademicCourseEvent::toJson() const { return json::encodeFields(courseEventFields, *this); }
size_t qHash(const AcademicCourseEvent& event, size_t seed) { return json::hashFields(courseEventFields, event, seed); }

SyllabusOcrArtifact SyllabusOcrArtifact::fromJson(const QJsonValue& value)
{
    return json::decodeFields(ocrArtifactFields, value);
}
QJsonValue SyllabusOcrArtifact::toJson() const { return json::encodeFields(ocrArtifactFields, *this); }
size_t qHash(const SyllabusOcrArtifact& artifact, size_t seed)
{
    return json::hashFields(ocrArtifactFields, artifact, seed);
}

// Builds a schedule from a subject name and its deadlines alone; the other members keep their
// defaults. Both arguments are taken by value and moved on, so a caller that passes temporaries
// avoids copying the list.
OnboardingSubjectSchedule OnboardingSubjectSchedule::manual(QString subjectName, QList<AcademicDeadline> deadlines)
{
    OnboardingSubjectSchedule schedule;
    schedule.subjectName = std::move(subjectName);
    // "source" is a required key in scheduleFields, so it is set here and marks the schedule as
    // entered by hand.
    schedule.source = QStringLiteral("manual");
    schedule.deadlines = std::move(deadlines);
    return schedule;
}

OnboardingSubjectSchedule OnboardingSubjectSchedule::fromJson(const QJsonValue& value)
{
    return json::decodeFields(scheduleFields, value);
}
QJsonValue OnboardingSubjectSchedule::toJson() const { return json::encodeFields(scheduleFields, *this); }
// Passes the caller's seed on, as Qt's hash containers expect, so the result depends on the seed
// as well as on the fields.
size_t qHash(const OnboardingSubjectSchedule& schedule, size_t seed)
{
    return json::hashFields(scheduleFields, schedule, seed);
}

} // namespace sorvel
