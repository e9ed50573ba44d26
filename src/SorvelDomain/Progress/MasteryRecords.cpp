/*
 * Converts learning objective progress and the objectives of page spans to and from JSON and
 * hashes them. Each type has one field table that its reading, writing and hashing share, so a
 * field is added in a single place. The only logic beyond the tables is the text key that names a
 * page span of a file.
 */
#include "SorvelDomain/Progress/MasteryRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The page range is optional at both ends, each on its own, so code using an objective has to
// expect one page without the other.
constexpr auto progressObjectiveFields = json::fields(
    json::required("loId", &QuizLoProgress::Objective::loId),
    json::required("masteryMeasured", &QuizLoProgress::Objective::masteryMeasured),
    json::optional("pageStart", &QuizLoProgress::Objective::pageStart),
    json::optional("pageEnd", &QuizLoProgress::Objective::pageEnd));

constexpr auto progressFields = json::fields(
    json::required("projectionPending", &QuizLoProgress::projectionPending),
    json::required("los", &QuizLoProgress::los));

// No key is required, so an object with none of them still reads as a module, with nothing filled
// in.
constexpr auto moduleFields = json::fields(
    json::optional("ordinal", &SpanObjectives::Module::ordinal),
    json::optional("label", &SpanObjectives::Module::label),
    json::optional("pageStart", &SpanObjectives::Module::pageStart),
    json::optional("pageEnd", &SpanObjectives::Module::pageEnd));

// Only the status and the objectives must be there. The module and the two counts are read
// independently, and nothing here checks that the done count stays within the module count.
constexpr auto entryFields = json::fields(
    json::required("status", &SpanObjectives::Entry::status),
    json::optional("sourceTitle", &SpanObjectives::Entry::sourceTitle),
    json::optional("module", &SpanObjectives::Entry::module),
    json::optional("moduleCount", &SpanObjectives::Entry::moduleCount),
    json::optional("doneModuleCount", &SpanObjectives::Entry::doneModuleCount),
    json::required("objectives", &SpanObjectives::Entry::objectives));

constexpr auto spanObjectivesFields = json::fields(json::required("spans", &SpanObjectives::spans));
} // namespace

QuizLoProgress::Objective QuizLoProgress::Objective::fromJson(const QJsonValue& value)
{
    return json::decodeFields(progressObjectiveFields, value);
}
QJsonValue QuizLoProgress::Objective::toJson() const { return json::encodeFields(progressObjectiveFields, *this); }

QuizLoProgress QuizLoProgress::fromJson(const QJsonValue& value) { return json::decodeFields(progressFields, value); }
QJsonValue QuizLoProgress::toJson() const { return json::encodeFields(progressFields, *this); }

SpanObjectives::Module SpanObjectives::Module::fromJson(const QJsonValue& value)
{
    return json::decodeFields(moduleFields, value);
}
QJsonValue SpanObjectives::Module::toJson() const { return json::encodeFields(moduleFields, *this); }

SpanObjectives::Entry SpanObjectives::Entry::fromJson(const QJsonValue& value)
{
    return json::decodeFields(entryFields, value);
}
QJsonValue SpanObjectives::Entry::toJson() const { return json::encodeFields(entryFields, *this); }

SpanObjectives SpanObjectives::fromJson(const QJsonValue& value) { return json::decodeFields(spanObjectivesFields, value); }
QJsonValue SpanObjectives::toJson() const { return json::encodeFields(spanObjectivesFields, *this); }

// Pages 3 to 7 of a file with the hash "ab12" give "ab12:3-7", and the single page 5 gives
// "ab12:5-5". The pages are neither ordered nor checked, so 7 and 3 make a different key from 3
// and 7. Numbers are not padded, so keys sorted as text do not follow page order.
QString SpanObjectives::spanKey(const QString& fileHash, qint64 firstPage, qint64 lastPage)
{
    return fileHash + u':' + QString::number(firstPage) + u'-' + QString::number(lastPage);
}

// Hashing walks the same table as the JSON form, so a member without a row there does not count
// towards the hash either.
size_t qHash(const QuizLoProgress::Objective& objective, size_t seed)
{
    return json::hashFields(progressObjectiveFields, objective, seed);
}
size_t qHash(const QuizLoProgress& progress, size_t seed) { return json::hashFields(progressFields, progress, seed); }
size_t qHash(const SpanObjectives::Module& module, size_t seed) { return json::hashFields(moduleFields, module, seed); }
size_t qHash(const SpanObjectives::Entry& entry, size_t seed) { return json::hashFields(entryFields, entry, seed); }
size_t qHash(const SpanObjectives& objectives, size_t seed)
{
    return json::hashFields(spanObjectivesFields, objectives, seed);
}

} // namespace sorvel
