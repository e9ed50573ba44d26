/*
 * Converts rubrics and long-answer grades between JSON and structs, and turns a grade into a
 * fraction of its maximum. Each type has one field table that serves decoding, encoding, equality
 * and hashing alike. Because equality goes through the table too, a member left out of it would be
 * ignored when two values are compared.
 */
#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

#include <algorithm>

namespace sorvel {

namespace {
// The three word lists are optional, so a missing list and an empty one remain different states.
constexpr auto rubricCriterionFields = json::fields(
    json::required("id", &QuestionRubricCriterion::id),
    json::required("label", &QuestionRubricCriterion::label),
    json::required("maxPoints", &QuestionRubricCriterion::maxPoints),
    json::optional("keywords", &QuestionRubricCriterion::keywords),
    json::optional("mustMention", &QuestionRubricCriterion::mustMention),
    json::optional("disallow", &QuestionRubricCriterion::disallow));
} // namespace

QuestionRubricCriterion QuestionRubricCriterion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(rubricCriterionFields, value);
}

QJsonValue QuestionRubricCriterion::toJson() const
{
    return json::encodeFields(rubricCriterionFields, *this);
}

// A letter with an accent equals the same letter followed by a combining accent, although the
// strings differ in their code units.
bool QuestionRubricCriterion::operator==(const QuestionRubricCriterion& other) const
{
    return json::canonicallyEqualFields(rubricCriterionFields, *this, other);
}

// Has to stay on the canonical helper as long as equality does: a hash of the raw code units could
// give equal criteria different hashes and break lookups in a QHash or QSet.
size_t qHash(const QuestionRubricCriterion& criterion, size_t seed)
{
    return json::hashCanonicalFields(rubricCriterionFields, criterion, seed);
}

namespace {
constexpr auto rubricFields = json::fields(json::required("criteria", &QuestionRubric::criteria));
} // namespace

QuestionRubric QuestionRubric::fromJson(const QJsonValue& value)
{
    return json::decodeFields(rubricFields, value);
}

QJsonValue QuestionRubric::toJson() const
{
    return json::encodeFields(rubricFields, *this);
}

bool QuestionRubric::operator==(const QuestionRubric& other) const
{
    return json::canonicallyEqualFields(rubricFields, *this, other);
}

size_t qHash(const QuestionRubric& rubric, size_t seed)
{
    return json::hashCanonicalFields(rubricFields, rubric, seed);
}

namespace {
// Points are taken as sent; awardedPoints is not checked against maxPoints, which may be absent.
constexpr auto criterionFields = json::fields(
    json::required("criterionId", &LongAnswerGrade::Criterion::criterionId),
    json::optional("label", &LongAnswerGrade::Criterion::label),
    json::required("awardedPoints", &LongAnswerGrade::Criterion::awardedPoints),
    json::optional("maxPoints", &LongAnswerGrade::Criterion::maxPoints),
    json::optional("feedback", &LongAnswerGrade::Criterion::feedback));
} // namespace

LongAnswerGrade::Criterion LongAnswerGrade::Criterion::fromJson(const QJsonValue& value)
{
    return json::decodeFields(criterionFields, value);
}

QJsonValue LongAnswerGrade::Criterion::toJson() const
{
    return json::encodeFields(criterionFields, *this);
}

bool LongAnswerGrade::Criterion::operator==(const Criterion& other) const
{
    return json::canonicallyEqualFields(criterionFields, *this, other);
}

size_t qHash(const LongAnswerGrade::Criterion& criterion, size_t seed)
{
    return json::hashCanonicalFields(criterionFields, criterion, seed);
}

namespace {
// The fallback matches the member's default in the header, so a decoded grade and a newly built
// one agree on the maximum. A zero or negative maximum is still a number and is kept;
// scoreFraction deals with it.
constexpr auto longAnswerGradeFields = json::fields(
    json::required("score", &LongAnswerGrade::score),
    json::lenientValue("maxScore", &LongAnswerGrade::maxScore, 1.0),
    json::optional("scoreSource", &LongAnswerGrade::scoreSource),
    json::optional("feedback", &LongAnswerGrade::feedback),
    json::optional("criteria", &LongAnswerGrade::criteria));
} // namespace

// A score of 7 out of 10 gives 0.7, 12 out of 10 gives 1 and -1 out of 10 gives 0. With a maximum
// of 0, a score of 0.4 stays 0.4 and a score of 5 becomes 1.
double LongAnswerGrade::scoreFraction() const
{
    // Dividing only by a positive maximum avoids a division by zero and a sign flipped by a
    // negative maximum.
    const double fraction = maxScore > 0 ? score / maxScore : score;
    return std::max(std::min(fraction, 1.0), 0.0);
}

LongAnswerGrade LongAnswerGrade::fromJson(const QJsonValue& value)
{
    return json::decodeFields(longAnswerGradeFields, value);
}

QJsonValue LongAnswerGrade::toJson() const
{
    return json::encodeFields(longAnswerGradeFields, *this);
}

bool LongAnswerGrade::operator==(const LongAnswerGrade& other) const
{
    return json::canonicallyEqualFields(longAnswerGradeFields, *this, other);
}

size_t qHash(const LongAnswerGrade& grade, size_t seed)
{
    return json::hashCanonicalFields(longAnswerGradeFields, grade, seed);
}

} // namespace sorvel
