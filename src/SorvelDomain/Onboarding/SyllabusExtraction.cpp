/*
 * Converts one syllabus extraction record to and from JSON and derives a subject schedule from it.
 * A single field table drives decoding, encoding and hashing, so the three work on the same set of
 * members. The schedule is built from the decoded record alone: a name is chosen first, then the
 * record's lists and optional values are copied across.
 */
#include "SorvelDomain/Onboarding/SyllabusExtraction.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

// A member added to the struct but not here would still count in the defaulted equality, yet would
// be neither read, written nor hashed.
constexpr auto itemFields = json::fields(
    json::required("status", &SyllabusExtractionItem::status),
    json::required("fileName", &SyllabusExtractionItem::fileName),
    json::required("courseName", &SyllabusExtractionItem::courseName),
    json::optional("courseCode", &SyllabusExtractionItem::courseCode),
    json::required("suggestedSubjectName", &SyllabusExtractionItem::suggestedSubjectName),
    json::optional("timeZone", &SyllabusExtractionItem::timeZone),
    json::required("recommendedTextbooks", &SyllabusExtractionItem::recommendedTextbooks),
    json::required("events", &SyllabusExtractionItem::events),
    json::required("uploadOcrArtifacts", &SyllabusExtractionItem::uploadOcrArtifacts),
    json::required("deadlines", &SyllabusExtractionItem::deadlines),
    json::required("warnings", &SyllabusExtractionItem::warnings),
    json::optional("examName", &SyllabusExtractionItem::examName));

// The last path component without its extension: "dir/Notes v2.pdf" gives "Notes v2". A name that
// only starts with a dot (".notes") has no extension.
QString fileStem(QStringView path)
{
    // Trailing slashes go first, or "dir/Notes/" would end in an empty component. A path of
    // slashes alone becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
    QStringView name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last extension goes: "a.tar.gz" gives "a.tar".
    if (dot > 0)
        name = name.first(dot);
    return name.toString();
}

} // namespace

std::optional<OnboardingSubjectSchedule> SyllabusExtractionItem::makeSubjectSchedule() const
{
    if (status == SyllabusExtractionStatus::error)
        return std::nullopt;
    const QString suggested = text::trimmed(suggestedSubjectName);
    const QString course = text::trimmed(courseName);
    // Both candidates are compared after trimming, so a suggested name of spaces gives way to the
    // course name. The stem is used untrimmed.
    QString name = !suggested.isEmpty() ? suggested : !course.isEmpty() ? course : fileStem(fileName);
    // Reached when both names are blank and the file name has no stem, as with "" or "/".
    if (name.isEmpty())
        name = QStringLiteral("Study material");
    return OnboardingSubjectSchedule{
        .subjectId = std::nullopt,
        .subjectName = name,
        .courseName = course.isEmpty() ? std::nullopt : std::optional(course),
        .courseCode = courseCode,
        .source = QStringLiteral("syllabus"),
        .sourceFiles = {fileName},
        .timeZone = timeZone,
        .recommendedTextbooks = recommendedTextbooks,
        .events = events,
        .syllabusOcrArtifacts = uploadOcrArtifacts,
        .extractionWarnings = warnings,
        .deadlines = deadlines,
    };
}

SyllabusExtractionItem SyllabusExtractionItem::fromJson(const QJsonValue& value)
{
    return json::decodeFields(itemFields, value);
}
QJsonValue SyllabusExtractionItem::toJson() const { return json::encodeFields(itemFields, *this); }
size_t qHash(const SyllabusExtractionItem& item, size_t seed) { return json::hashFields(itemFields, item, seed); }

} // namespace sorvel
