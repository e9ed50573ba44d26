/*
 * Maps the onboarding records to and from JSON and holds the two list rules for chosen study
 * options. Each record has one field table that its decoder, encoder and, for all but the
 * selection, its hash share. Two answers need more than a plain field read: the major, which may
 * come from an older key, and the current focus, whose errors are swallowed. The selection rules
 * compare options by id alone, while equality and hashing take in the whole option.
 */
#include "SorvelDomain/Onboarding/OnboardingRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <algorithm>

namespace sorvel {

namespace {

// Takes the whole reader because the result can depend on the sibling keys "studyTrack" and
// "graduateSchoolType". An old school type found this way is kept as the major from then on, as
// the table has no field for the older key.
std::optional<QString> readMajor(const json::Reader& in, const json::Key& key)
{
    return resolveRetiredTrackMajor(in.optional<QString>(key), in);
}

// A null is the skip answer; anything unreadable leaves the question unanswered.
std::optional<OnboardingCurrentFocusAnswer> readCurrentFocus(const json::Reader& in, const json::Key& key)
{
    // The presence test keeps a missing key, which is unanswered, apart from a null, which goes on
    // to the focus decoder as an answer.
    if (!in.contains(key))
        return std::nullopt;
    try {
        return OnboardingCurrentFocusAnswer::fromJson(in.raw(key));
    } catch (const DecodingError&) {
        // Only decoding errors end here; any other exception still leaves the function. The
        // unreadable value is not kept, so encoding the record afterwards cannot bring it back.
        return std::nullopt;
    }
}

constexpr auto documentFields = json::fields(json::required("name", &OnboardingStudyOption::Document::name));

// Every text field and the document list must be present; only the two flags may be missing.
constexpr auto optionFields = json::fields(
    json::required("id", &OnboardingStudyOption::id), json::required("vertical", &OnboardingStudyOption::vertical),
    json::required("title", &OnboardingStudyOption::title), json::required("code", &OnboardingStudyOption::code),
    json::required("subjectName", &OnboardingStudyOption::subjectName),
    json::required("parent", &OnboardingStudyOption::parent), json::required("provider", &OnboardingStudyOption::provider),
    json::required("group", &OnboardingStudyOption::group), json::required("documents", &OnboardingStudyOption::documents),
    json::optional("examOnly", &OnboardingStudyOption::examOnly),
    json::optional("exclusive", &OnboardingStudyOption::exclusive));

constexpr auto selectionFields = json::fields(json::required("option", &OnboardingStudySelection::option));

constexpr auto budgetFields = json::fields(json::required("minutesPerDay", &OnboardingStudyBudget::minutesPerDay));

// The exam and schedule lists are the only required keys here. Answers with two empty lists and
// nothing else decode, while an empty object does not.
constexpr auto answersFields = json::fields(
    json::optional("studyOptionIds", &OnboardingAnswers::studyOptionIds),
    json::optional("studyTrack", &OnboardingAnswers::studyTrack),
    json::custom("major", &OnboardingAnswers::major, readMajor),
    json::optional("professionalExamType", &OnboardingAnswers::professionalExamType),
    json::optional("learningGoal", &OnboardingAnswers::learningGoal),
    json::optional("aiStudyPlannerEnabled", &OnboardingAnswers::aiStudyPlannerEnabled),
    json::optional("reviewStartDate", &OnboardingAnswers::reviewStartDate),
    json::optional("pureLearningMode", &OnboardingAnswers::pureLearningMode),
    json::required("upcomingExams", &OnboardingAnswers::upcomingExams),
    json::required("courseSchedules", &OnboardingAnswers::courseSchedules),
    json::optional("coachingStyle", &OnboardingAnswers::coachingStyle),
    json::optional("motivationPhrase", &OnboardingAnswers::motivationPhrase),
    json::optional("timeZone", &OnboardingAnswers::timeZone),
    json::optional("publicCurriculumVertical", &OnboardingAnswers::publicCurriculumVertical),
    json::optional("firstUploadedSetId", &OnboardingAnswers::firstUploadedSetId),
    json::optional("inferredCurriculumId", &OnboardingAnswers::inferredCurriculumId),
    json::optional("studyBudget", &OnboardingAnswers::studyBudget),
    json::optional("targetStudyHoursPerDay", &OnboardingAnswers::targetStudyHoursPerDay),
    json::optional("weeklyStudyDays", &OnboardingAnswers::weeklyStudyDays),
    json::optional("excludedPageRanges", &OnboardingAnswers::excludedPageRanges),
    json::custom("currentFocus", &OnboardingAnswers::currentFocus, readCurrentFocus));

constexpr auto tovoFields = json::fields(json::optional("focusSubjectId", &OnboardingResponse::Tovo::focusSubjectId));

// "firstUploadSetId" here and "firstUploadedSetId" in the answers are separate keys with different
// spellings; neither is filled from the other.
constexpr auto responseFields = json::fields(
    json::required("version", &OnboardingResponse::version), json::required("completed", &OnboardingResponse::completed),
    json::optional("completedAt", &OnboardingResponse::completedAt),
    json::optional("updatedAt", &OnboardingResponse::updatedAt), json::optional("answers", &OnboardingResponse::answers),
    json::optional("firstUploadSetId", &OnboardingResponse::firstUploadSetId),
    json::optional("tovo", &OnboardingResponse::tovo));

} // namespace

OnboardingStudyOption::Document OnboardingStudyOption::Document::fromJson(const QJsonValue& value)
{
    return json::decodeFields(documentFields, value);
}

QJsonValue OnboardingStudyOption::Document::toJson() const { return json::encodeFields(documentFields, *this); }

OnboardingStudyOption OnboardingStudyOption::fromJson(const QJsonValue& value)
{
    return json::decodeFields(optionFields, value);
}

QJsonValue OnboardingStudyOption::toJson() const { return json::encodeFields(optionFields, *this); }

// Walks the catalogue and not the selections, which gives the order and the fresh values and folds
// repeated selections into one. With catalogue ids 1, 2, 3 and selections 3, 9, 1 the result is 1,
// 3. An empty catalogue drops every selection, so pass one that has been loaded.
QList<OnboardingStudySelection> OnboardingStudySelection::reconciled(const QList<OnboardingStudySelection>& selections,
                                                                     const QList<OnboardingStudyOption>& catalogue)
{
    QList<OnboardingStudySelection> kept;
    for (const OnboardingStudyOption& option : catalogue)
        if (std::any_of(selections.begin(), selections.end(), [&](const auto& s) { return s.id() == option.id; }))
            kept.append({option});
    return kept;
}

QList<OnboardingStudySelection> OnboardingStudySelection::toggled(const OnboardingStudyOption& option,
                                                                  const QList<OnboardingStudySelection>& selections)
{
    // Works on a copy; the caller's list is untouched.
    QList<OnboardingStudySelection> result = selections;
    // The removal doubles as the test for whether the option was chosen. It must come before the
    // exclusive rule, or a second tap on an exclusive option would choose it again and never clear
    // it.
    if (result.removeIf([&](const OnboardingStudySelection& s) { return s.id() == option.id; }) > 0)
        return result;
    // Comparing the optional with true makes none and false behave alike; testing it as a bool
    // would count a stored false as exclusive.
    if (option.exclusive == true)
        return {{option}};
    // Tapping an ordinary option while an exclusive one is chosen leaves just the tapped one; with
    // two ordinary ones chosen it becomes the third. The flag is read from the copy stored in each
    // selection, which may be older than the catalogue until the list is reconciled.
    result.removeIf([](const OnboardingStudySelection& s) { return s.option.exclusive == true; });
    result.append({option});
    return result;
}

OnboardingStudySelection OnboardingStudySelection::fromJson(const QJsonValue& value)
{
    return json::decodeFields(selectionFields, value);
}

QJsonValue OnboardingStudySelection::toJson() const { return json::encodeFields(selectionFields, *this); }

OnboardingStudyBudget OnboardingStudyBudget::fromJson(const QJsonValue& value)
{
    return json::decodeFields(budgetFields, value);
}

QJsonValue OnboardingStudyBudget::toJson() const { return json::encodeFields(budgetFields, *this); }

// Reading and writing back may change an old record: a retired study track decodes as
// course_or_degree, and the major may have been filled from the older key.
OnboardingAnswers OnboardingAnswers::fromJson(const QJsonValue& value)
{
    return json::decodeFields(answersFields, value);
}

QJsonValue OnboardingAnswers::toJson() const { return json::encodeFields(answersFields, *this); }

OnboardingResponse::Tovo OnboardingResponse::Tovo::fromJson(const QJsonValue& value)
{
    return json::decodeFields(tovoFields, value);
}

QJsonValue OnboardingResponse::Tovo::toJson() const { return json::encodeFields(tovoFields, *this); }

OnboardingResponse OnboardingResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(responseFields, value);
}

QJsonValue OnboardingResponse::toJson() const { return json::encodeFields(responseFields, *this); }

size_t qHash(const OnboardingStudyOption::Document& document, size_t seed)
{
    return json::hashFields(documentFields, document, seed);
}

size_t qHash(const OnboardingStudyOption& option, size_t seed) { return json::hashFields(optionFields, option, seed); }

// Skips the selection's table and hashes the option itself, which fits equality because the option
// is the only member.
size_t qHash(const OnboardingStudySelection& selection, size_t seed) { return qHash(selection.option, seed); }

size_t qHash(const OnboardingStudyBudget& budget, size_t seed) { return json::hashFields(budgetFields, budget, seed); }

size_t qHash(const OnboardingAnswers& answers, size_t seed) { return json::hashFields(answersFields, answers, seed); }

size_t qHash(const OnboardingResponse::Tovo& tovo, size_t seed) { return json::hashFields(tovoFields, tovo, seed); }

size_t qHash(const OnboardingResponse& response, size_t seed)
{
    return json::hashFields(responseFields, response, seed);
}

} // namespace sorvel
