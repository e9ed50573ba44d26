/*
 * Implements a quiz question that holds one of three payloads: a single choice, a multiple choice
 * or a long answer. Reading picks the payload by which answer key the JSON has, and each payload
 * has its own field table for JSON, equality and hash. The accessors visit the payload and return
 * nullopt for a field its kind lacks, so callers need not know the kind. On top of them, the
 * repeat functions build a text key per question and collect the ids of questions whose key came
 * up before.
 */
#include "SorvelDomain/Quiz/QuizQuestion.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QStringList>

namespace sorvel {

namespace {
constexpr auto optionReasonFields = json::fields(json::required("option", &QuizOptionReason::option),
                                                 json::required("reason", &QuizOptionReason::reason));
} // namespace

QuizOptionReason QuizOptionReason::fromJson(const QJsonValue& value)
{
    return json::decodeFields(optionReasonFields, value);
}

QJsonValue QuizOptionReason::toJson() const
{
    return json::encodeFields(optionReasonFields, *this);
}

bool QuizOptionReason::operator==(const QuizOptionReason& other) const
{
    return json::canonicallyEqualFields(optionReasonFields, *this, other);
}

size_t qHash(const QuizOptionReason& reason, size_t seed)
{
    return json::hashCanonicalFields(optionReasonFields, reason, seed);
}

namespace {
using Single = QuizQuestion::MCQSingle;
// The only table with an occlusion, so occlusion() is nullopt for the other two kinds. A new field
// needs a member and a row here, and an accessor if it is to be read through QuizQuestion.
constexpr auto singleFields = json::fields(
    json::required("id", &Single::id),
    json::required("question", &Single::question),
    json::optional("answerOrigin", &Single::answerOrigin),
    json::optional("answerEvidencePageIndices", &Single::answerEvidencePageIndices),
    json::optional("questionNum", &Single::questionNum),
    json::required("options", &Single::options),
    json::required("correctAnswer", &Single::correctAnswer),
    json::optional("sourceChunkIds", &Single::sourceChunkIds),
    json::optional("sourcePageIndices", &Single::sourcePageIndices),
    json::optional("sourceHeadingPath", &Single::sourceHeadingPath),
    json::optional("reason", &Single::reason),
    json::optional("cognitiveLevel", &Single::cognitiveLevel),
    json::optional("stimulusId", &Single::stimulusId),
    json::optional("groupId", &Single::groupId),
    json::optional("partLabel", &Single::partLabel),
    json::optional("figures", &Single::figures),
    json::optional("occlusion", &Single::occlusion),
    json::optional("optionReasons", &Single::optionReasons));
} // namespace

Single Single::fromJson(const QJsonValue& value)
{
    return json::decodeFields(singleFields, value);
}

QJsonValue Single::toJson() const
{
    return json::encodeFields(singleFields, *this);
}

bool Single::operator==(const Single& other) const
{
    // Source and layout fields count too, so two questions with the same wording and options can
    // still be unequal. Finding repeated wording is the job of verbatimRepeatKey.
    return json::canonicallyEqualFields(singleFields, *this, other);
}

size_t qHash(const Single& question, size_t seed)
{
    return json::hashCanonicalFields(singleFields, question, seed);
}

namespace {
using Multiple = QuizQuestion::MCQMultiple;
// The correct answers are a list under a key of their own. That key is what QuizQuestion::fromJson
// recognises this kind by.
constexpr auto multipleFields = json::fields(
    json::required("id", &Multiple::id),
    json::required("question", &Multiple::question),
    json::optional("answerOrigin", &Multiple::answerOrigin),
    json::optional("answerEvidencePageIndices", &Multiple::answerEvidencePageIndices),
    json::optional("questionNum", &Multiple::questionNum),
    json::required("options", &Multiple::options),
    json::required("correctAnswers", &Multiple::correctAnswers),
    json::optional("sourceChunkIds", &Multiple::sourceChunkIds),
    json::optional("sourcePageIndices", &Multiple::sourcePageIndices),
    json::optional("sourceHeadingPath", &Multiple::sourceHeadingPath),
    json::optional("reason", &Multiple::reason),
    json::optional("cognitiveLevel", &Multiple::cognitiveLevel),
    json::optional("stimulusId", &Multiple::stimulusId),
    json::optional("groupId", &Multiple::groupId),
    json::optional("partLabel", &Multiple::partLabel),
    json::optional("figures", &Multiple::figures),
    json::optional("optionReasons", &Multiple::optionReasons));
} // namespace

Multiple Multiple::fromJson(const QJsonValue& value)
{
    return json::decodeFields(multipleFields, value);
}

QJsonValue Multiple::toJson() const
{
    return json::encodeFields(multipleFields, *this);
}

bool Multiple::operator==(const Multiple& other) const
{
    return json::canonicallyEqualFields(multipleFields, *this, other);
}

size_t qHash(const Multiple& question, size_t seed)
{
    return json::hashCanonicalFields(multipleFields, question, seed);
}

namespace {
using Long = QuizQuestion::LongAnswer;
// Has no options, option reasons or correct answer. options() is therefore nullopt for this kind,
// and a repeat key is built from the question text without an options half.
constexpr auto longFields = json::fields(
    json::required("id", &Long::id),
    json::required("question", &Long::question),
    json::optional("answerOrigin", &Long::answerOrigin),
    json::optional("answerEvidencePageIndices", &Long::answerEvidencePageIndices),
    json::optional("questionNum", &Long::questionNum),
    json::optional("scoreCount", &Long::scoreCount),
    json::optional("sourceChunkIds", &Long::sourceChunkIds),
    json::optional("sourcePageIndices", &Long::sourcePageIndices),
    json::optional("sourceHeadingPath", &Long::sourceHeadingPath),
    json::optional("modelAnswer", &Long::modelAnswer),
    json::optional("cognitiveLevel", &Long::cognitiveLevel),
    json::optional("stimulusId", &Long::stimulusId),
    json::optional("groupId", &Long::groupId),
    json::optional("partLabel", &Long::partLabel),
    json::optional("rubric", &Long::rubric),
    json::optional("figures", &Long::figures));
} // namespace

Long Long::fromJson(const QJsonValue& value)
{
    return json::decodeFields(longFields, value);
}

QJsonValue Long::toJson() const
{
    return json::encodeFields(longFields, *this);
}

bool Long::operator==(const Long& other) const
{
    return json::canonicallyEqualFields(longFields, *this, other);
}

size_t qHash(const Long& question, size_t seed)
{
    return json::hashCanonicalFields(longFields, question, seed);
}

// ---- the question ----

const QString& QuizQuestion::id() const
{
    // Every payload has an id, so no fallback is needed. The explicit reference return type
    // matters: without it the lambda would return a copy, and the caller would get a reference to
    // a destroyed string. The result is valid only while this question exists and keeps its
    // payload.
    return std::visit([](const auto& p) -> const QString& { return p.id; }, value);
}

const QString& QuizQuestion::question() const
{
    // Returns a reference into the payload, with the same limits as id().
    return std::visit([](const auto& p) -> const QString& { return p.question; }, value);
}

// Defines one getter. The `requires` test is made for each payload type at compile time, so a kind
// without the member takes the nullopt branch. A name that no payload has also compiles and then
// gives nullopt for every kind, so check the spelling. The result is a copy, unlike that of id().
#define SORVEL_QUIZ_QUESTION_ACCESSOR(Type, name)                                    \
    Type QuizQuestion::name() const                                                  \
    {                                                                                \
        return std::visit(                                                           \
            [](const auto& p) -> Type {                                              \
                if constexpr (requires { p.name; })                                  \
                    return p.name;                                                   \
                else                                                                 \
                    return std::nullopt;                                             \
            },                                                                       \
            value);                                                                  \
    }

// The preprocessor splits arguments at commas outside parentheses, so a type such as a map with
// two template arguments needs an alias before it can be used here.
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QString>, answerOrigin)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QList<qint64>>, answerEvidencePageIndices)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<qint64>, questionNum)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QList<QString>>, sourceHeadingPath)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QList<qint64>>, sourcePageIndices)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QString>, cognitiveLevel)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QString>, stimulusId)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QString>, groupId)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QString>, partLabel)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QList<QuizFigure>>, figures)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QList<QString>>, options)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QuizOcclusion>, occlusion)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QString>, modelAnswer)
SORVEL_QUIZ_QUESTION_ACCESSOR(std::optional<QuestionRubric>, rubric)

#undef SORVEL_QUIZ_QUESTION_ACCESSOR

std::optional<QString> QuizQuestion::optionText(const QString& option) const
{
    // Points at the payload's own list to avoid copying it. It stays null for a long answer, which
    // is why the pointer is tested before the optional it points to.
    const std::optional<QList<QuizOptionReason>>* reasons = nullptr;
    if (const auto* single = mcqSingle())
        reasons = &single->optionReasons;
    else if (const auto* multiple = mcqMultiple())
        reasons = &multiple->optionReasons;
    if (!reasons || !*reasons)
        return std::nullopt;
    for (const QuizOptionReason& entry : **reasons) {
        // Matches by canonical equivalence, so an accented letter written as one code point
        // matches the same letter written as two.
        if (!text::canonicallyEqual(entry.option, option))
            continue;
        QString reason = text::trimmed(entry.reason);
        // A blank reason does not end the search: with entries ("A", " ") and ("A", "Too early"),
        // option "A" gives "Too early".
        if (!reason.isEmpty())
            return reason;
    }
    return std::nullopt;
}

namespace {

// Lowercased, split at white space, joined with single spaces.
QString normalizedForRepeats(const QString& text)
{
    return text.toLower().simplified();
}

} // namespace

// Builds the text by which two questions count as the same. Headings "Cells" and "Mitosis", number
// 3, the question "What is DNA?" and the options "An acid" and "A base" give "sec:cells >
// mitosis|num:3|what is dna? || an acid | a base". Parts that are missing or empty are left out
// together with their separators.
QString QuizQuestion::verbatimRepeatKey(const QuizQuestion& question)
{
    QStringList parts;

    QStringList headings;
    for (const QString& heading : question.sourceHeadingPath().value_or(QList<QString>())) {
        QString trimmed = text::trimmed(heading);
        if (!trimmed.isEmpty())
            headings.append(std::move(trimmed));
    }
    // Cuts by grapheme, so a character made of several code points is not split. Paths that differ
    // only after the first 180 graphemes give the same section.
    const QString section = text::prefixGraphemes(headings.join(QStringLiteral(" > ")).toLower(), 180);
    if (!section.isEmpty())
        parts.append(QStringLiteral("sec:") + section);

    // A number below 1 is treated like a missing one.
    if (const auto number = question.questionNum(); number && *number >= 1)
        parts.append(QStringLiteral("num:") + QString::number(*number));

    QStringList options;
    // The options keep their order, so the same options in another order make a different key.
    for (const QString& option : question.options().value_or(QList<QString>())) {
        QString normalized = normalizedForRepeats(option);
        if (!normalized.isEmpty())
            options.append(std::move(normalized));
    }
    QStringList halves;
    // The elements of a braced list are const, so each is copied into `half`, and that copy can
    // then be moved. Skipping empty halves keeps a stray " || " out of a long answer's key.
    for (QString half : {normalizedForRepeats(question.question()), options.join(QStringLiteral(" | "))})
        if (!half.isEmpty())
            halves.append(std::move(half));
    // The limit covers the question and its options together, so the longer the question text, the
    // less of the options reaches the key.
    const QString body = text::prefixGraphemes(halves.join(QStringLiteral(" || ")), 220);
    if (!body.isEmpty())
        parts.append(body);

    // Empty when the question has no headings, number, text or options; verbatimRepeatIds treats
    // that case separately.
    return parts.join(QLatin1Char('|'));
}

QSet<QString> QuizQuestion::verbatimRepeatIds(const QList<QuizQuestion>& questions)
{
    QSet<QString> seenKeys;
    QSet<QString> firstIds;
    QSet<QString> repeatIds;
    for (const QuizQuestion& question : questions) {
        // The key includes the section and the number, so the same wording under another heading
        // or number is not a repeat.
        const QString key = verbatimRepeatKey(question);
        // The first question with a key is the one to keep. Later ones with that key are repeats,
        // and so is a question whose key is empty, even when it is the only one.
        if (!key.isEmpty() && !seenKeys.contains(key)) {
            seenKeys.insert(key);
            firstIds.insert(question.id());
        } else {
            repeatIds.insert(question.id());
        }
    }
    // An id can land in both sets when the list holds the same id twice. For q1, q2, q1 with one
    // shared key, the repeats are q1 and q2 and the first is q1, so only q2 is returned.
    return repeatIds.subtract(firstIds);
}

QuizQuestion QuizQuestion::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The order of the tests decides: an object with both answer keys is read as a single choice.
    // One with neither is read as a long answer, even if it has options. The chosen payload then
    // decodes the whole value again by its own table.
    if (in.optional<QString>("correctAnswer"))
        return Single::fromJson(value);
    if (in.optional<QList<QString>>("correctAnswers"))
        return Multiple::fromJson(value);
    return Long::fromJson(value);
}

QJsonValue QuizQuestion::toJson() const
{
    // Adds no tag for the kind. Reading the result back relies on the answer key that the payload
    // writes.
    return std::visit([](const auto& payload) { return payload.toJson(); }, value);
}

size_t qHash(const QuizQuestion& question, size_t seed)
{
    // The position of the payload type in the variant goes in first, so payloads of different
    // kinds with similar contents start from different seeds.
    seed = qHashMulti(seed, question.value.index());
    return std::visit([seed](const auto& payload) { return qHash(payload, seed); }, question.value);
}

} // namespace sorvel
