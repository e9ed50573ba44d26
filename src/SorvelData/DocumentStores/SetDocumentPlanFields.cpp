/*
 * Turns a set document into a snapshot of plan settings, using functions that share no state.
 * decodeSetDocumentPlanFields() finds the configuration map, reads the cognitive mix nested in it,
 * and passes both to learningPlanConfigFromFirestoreFields(). Each setting is looked up on its
 * own, so one unreadable value does not cost the others.
 */
#include "SorvelData/DocumentStores/SetDocumentPlanFields.h"

#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

// Text is trimmed before the empty test, so a value of only spaces reads as absent and " abc "
// gives "abc".
std::optional<QString> nonEmptyTrimmed(const DocumentValue* value)
{
    const QString* text = stringValue(value);
    if (!text)
        return std::nullopt;
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Matches the trimmed text against the raw values of `E`; a word outside that vocabulary reads as
// absent, not as an error.
template <class E>
std::optional<E> vocabulary(const DocumentValue* value)
{
    const auto text = nonEmptyTrimmed(value);
    return text ? fromRaw<E>(*text) : std::nullopt;
}

} // namespace

std::optional<bool> firestoreBoolValue(const DocumentValue* value)
{
    // Missing and null must leave before the fallback below, which would turn "not set" into
    // false. A text such as "yes" does reach the fallback and reads as false.
    if (!value || value->isNull())
        return std::nullopt;
    return booleanOrNumber(value).value_or(false);
}

// `day` is empty for a null as well as for an unreadable value, so the two flags carry the
// difference: null is a served "no day", while 7 or a text counts as not served.
PlanServedValue<int> reviewWeekdayServedValue(bool isPresent, bool isNull, std::optional<qint64> day)
{
    if (isPresent && isNull)
        return PlanServedValue<int>::make(true, std::nullopt);
    // The range test comes before the cast, so narrowing to int cannot lose anything.
    if (isPresent && day && *day >= 0 && *day <= 6)
        return PlanServedValue<int>::make(true, int(*day));
    return PlanServedValue<int>::make(false, std::nullopt);
}

CognitiveMix cognitiveMixFromFirestoreFields(const DocumentFields& map)
{
    return {.knowledge = firestoreDoubleValue(documentField(map, QStringLiteral("knowledge"))),
            .understanding = firestoreDoubleValue(documentField(map, QStringLiteral("understanding"))),
            .thinking = firestoreDoubleValue(documentField(map, QStringLiteral("thinking")))};
}

// The mix comes from the caller; "targetCognitiveMix" in `map` is not read here, so passing
// nothing leaves it absent even when the map holds one.
LearningPlanConfig learningPlanConfigFromFirestoreFields(const DocumentFields& map, std::optional<CognitiveMix> mix)
{
    const auto field = [&](const char* key) { return documentField(map, QString::fromLatin1(key)); };
    // The pointer is kept because it tells a missing weekday (no pointer) from a stored null (a
    // null value), which reviewWeekdayServedValue() treats differently.
    const DocumentValue* weekday = field("reviewWeekday");
    return {.targetDate = nonEmptyTrimmed(field("targetDate")),
            .reviewStartDate = nonEmptyTrimmed(field("reviewStartDate")),
            .examDate = nonEmptyTrimmed(field("examDate")),
            .timeZone = nonEmptyTrimmed(field("timeZone")),
            .weeklyStudyDays = firestoreIntValue(field("weeklyStudyDays")),
            .reviewWeekday = reviewWeekdayServedValue(weekday != nullptr, weekday && weekday->isNull(), firestoreIntValue(weekday)),
            .preferredSessionMinutes = firestoreIntValue(field("preferredSessionMinutes")),
            .targetStudyHoursPerDay = firestoreDoubleValue(field("targetStudyHoursPerDay")),
            .preferLargerTasks = firestoreBoolValue(field("preferLargerTasks")),
            .pureLearningMode = firestoreBoolValue(field("pureLearningMode")),
            .assessmentMode = nonEmptyTrimmed(field("assessmentMode")),
            .reviewOnly = firestoreBoolValue(field("reviewOnly")),
            .reviewEocqSpineFirst = firestoreBoolValue(field("reviewEocqSpineFirst")),
            .quizDifficulty = vocabulary<LearningPlanQuizDifficulty>(field("quizDifficulty")),
            .quizQuestionVolume = vocabulary<LearningPlanQuizQuestionVolume>(field("quizQuestionVolume")),
            .quizMcqOnly = firestoreBoolValue(field("quizMcqOnly")),
            .curriculumId = nonEmptyTrimmed(field("curriculumId")),
            .examSittingId = nonEmptyTrimmed(field("examSittingId")),
            .targetCognitiveMix = std::move(mix)};
}

LearningPlanSettingsSnapshot decodeSetDocumentPlanFields(const DocumentFields& fields)
{
    // Stays empty when the field is missing or not a map, which differs from a configuration whose
    // settings are all absent.
    std::optional<LearningPlanConfig> config;
    if (const DocumentFields* map = mapValue(documentField(fields, QStringLiteral("learningPlanConfig")))) {
        std::optional<CognitiveMix> mix;
        if (const DocumentFields* mixMap = mapValue(documentField(*map, QStringLiteral("targetCognitiveMix"))); mixMap && !map->isEmpty())
            mix = cognitiveMixFromFirestoreFields(*mixMap);
        config = learningPlanConfigFromFirestoreFields(*map, std::move(mix));
    }
    const auto revision = firestoreIntValue(documentField(fields, QStringLiteral("plannerInputRevision")));
    // Revisions start from 0 for anything unusable: 5 stays 5, while -2 or a missing value gives
    // 0.
    return {.plannerInputRevision = revision && *revision > 0 ? *revision : 0,
            .learningPlanConfig = std::move(config),
            .targetNewCardsPerDay = firestoreIntValue(documentField(fields, QStringLiteral("targetNewCardsPerDay")))};
}

} // namespace sorvel
