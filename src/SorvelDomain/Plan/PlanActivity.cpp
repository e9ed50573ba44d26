/*
 * Builds the reports that tell the server a section was read or a quiz was finished, and decodes
 * the answer. A request holds one of the two reports and adds a "type" key when it is written. For
 * a quiz taken outside the plan, adHocCredit decides whether it earns coverage credit and, if so,
 * assembles the report from its questions. A refusal goes through throwPlanActivityRefusal, which
 * turns two known status and code pairs into typed errors.
 */
#include "SorvelDomain/Plan/PlanActivity.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// Looked up on each call, so the text follows the translator installed at that moment; a static
// string would freeze the first language used.
QString sectionChanged()
{
    return QCoreApplication::translate("Plan", "This section changed. Open it again from the map.");
}

constexpr auto planSectionReadFields = json::fields(
    json::required("activityId", &PlanSectionRead::activityId),
    json::required("fileHash", &PlanSectionRead::fileHash),
    json::required("unitId", &PlanSectionRead::unitId),
    json::optional("completedAt", &PlanSectionRead::completedAt),
    json::optional("minutesSpent", &PlanSectionRead::minutesSpent),
    json::optional("actualSeconds", &PlanSectionRead::actualSeconds),
    json::optional("observedProgressResetGeneration", &PlanSectionRead::observedProgressResetGeneration));
} // namespace

PlanSectionRead PlanSectionRead::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planSectionReadFields, value);
}

QJsonValue PlanSectionRead::toJson() const
{
    return json::encodeFields(planSectionReadFields, *this);
}

size_t qHash(const PlanSectionRead& r, size_t seed)
{
    return json::hashFields(planSectionReadFields, r, seed);
}

namespace {
// The timing keys, the score and the attempt and quiz ids are optional, but the file, the question
// count and the credited questions are listed as required, since they say what is being credited.
constexpr auto planQuizCompleteFields = json::fields(
    json::required("activityId", &PlanQuizComplete::activityId),
    json::optional("attemptId", &PlanQuizComplete::attemptId),
    json::optional("quizId", &PlanQuizComplete::quizId),
    json::required("fileHash", &PlanQuizComplete::fileHash),
    json::required("questionCount", &PlanQuizComplete::questionCount),
    json::optional("submittedQuestionCount", &PlanQuizComplete::submittedQuestionCount),
    json::optional("submittedQuestionIds", &PlanQuizComplete::submittedQuestionIds),
    json::optional("accuracy", &PlanQuizComplete::accuracy),
    json::required("questions", &PlanQuizComplete::questions),
    json::optional("completedAt", &PlanQuizComplete::completedAt),
    json::optional("observedProgressResetGeneration", &PlanQuizComplete::observedProgressResetGeneration),
    json::optional("actualDurationMs", &PlanQuizComplete::actualDurationMs),
    json::optional("actualSeconds", &PlanQuizComplete::actualSeconds),
    json::optional("minutesSpent", &PlanQuizComplete::minutesSpent),
    json::optional("timerSource", &PlanQuizComplete::timerSource),
    json::optional("timerReliability", &PlanQuizComplete::timerReliability));
} // namespace

PlanQuizComplete PlanQuizComplete::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planQuizCompleteFields, value);
}

QJsonValue PlanQuizComplete::toJson() const
{
    return json::encodeFields(planQuizCompleteFields, *this);
}

size_t qHash(const PlanQuizComplete& q, size_t seed)
{
    return json::hashFields(planQuizCompleteFields, q, seed);
}

QJsonValue PlanActivityRequest::toJson() const
{
    // The reports do not carry their own type, so it is added to the encoded object here. The last
    // branch assumes a quiz: a further kind of activity without a branch of its own would make
    // std::get throw std::bad_variant_access.
    if (const auto* read = std::get_if<PlanSectionRead>(&activity))
        return json::Writer(read->toJson().toObject()).set("type", QStringLiteral("section_read")).value();
    return json::Writer(std::get<PlanQuizComplete>(activity).toJson().toObject())
        .set("type", QStringLiteral("quiz_complete"))
        .value();
}

size_t qHash(const PlanActivityRequest& r, size_t seed)
{
    // The 0 or 1 mixed into the seed marks the kind of activity, so a read and a quiz do not start
    // from the same seed.
    if (const auto* read = std::get_if<PlanSectionRead>(&r.activity))
        return qHash(*read, qHashMulti(seed, 0));
    return qHash(std::get<PlanQuizComplete>(r.activity), qHashMulti(seed, 1));
}

namespace {
// Both flags name false as their fallback, so a reply that leaves them out does not claim a
// pending projection or a telemetry-only result.
constexpr auto planActivityResultFields = json::fields(
    json::lenient("snapshot", &PlanActivityResult::snapshot),
    json::lenientValue("updatedUnitIds", &PlanActivityResult::updatedUnitIds),
    json::lenientValue("projectionPending", &PlanActivityResult::projectionPending, false),
    json::lenientValue("telemetryOnly", &PlanActivityResult::telemetryOnly, false));
} // namespace

PlanActivityResult PlanActivityResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planActivityResultFields, value);
}

QJsonValue PlanActivityResult::toJson() const
{
    return json::encodeFields(planActivityResultFields, *this);
}

size_t qHash(const PlanActivityResult& r, size_t seed)
{
    return json::hashFields(planActivityResultFields, r, seed);
}

PlanSectionNotFound::PlanSectionNotFound() : Error(sectionChanged()) {}

PlanActivityEpochStale::PlanActivityEpochStale() : Error(sectionChanged()) {}

// Returns normally for whatever it does not recognise, so the caller still has to raise its own
// error afterwards. The two errors show the same text and differ only in type.
void throwPlanActivityRefusal(std::optional<qint64> statusCode, const std::optional<QString>& code)
{
    if (!statusCode || !code)
        return;
    // Status and code must both match: a 409 with some other code passes through without a throw.
    if (*statusCode == 409 && *code == PlanActivityEpochStale::code)
        throw PlanActivityEpochStale();
    if (*statusCode == 404 && *code == PlanSectionNotFound::code)
        throw PlanSectionNotFound();
}

namespace {

// Whole units of a duration, rounded up; a negative duration counts as none.
qint64 wholeUnitsUp(qint64 durationMs, double unitMs)
{
    // For 61000 ms this gives 61 seconds but 2 minutes, as 1.02 rounds up. A duration of -5000 ms
    // gives -5 and is raised to 0.
    return std::max<qint64>(qint64(std::ceil(double(durationMs) / unitMs)), 0);
}

} // namespace

QList<qint64> PlanQuizComplete::normalizedPageNumbers(const std::optional<QList<qint64>>& pages)
{
    QList<qint64> numbers;
    if (!pages)
        return numbers;
    numbers.reserve(pages->size());
    // Numbers below 1 are raised to 1, not shifted. The list 5, 0, 1, 5 becomes 5, 1, 1, 5 here
    // and ends as 1, 5 after sorting and removing repeats.
    for (const qint64 page : *pages)
        numbers.append(std::max<qint64>(page, 1));
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // Cutting last keeps the lowest page numbers and lets no repeat use up a place.
    if (numbers.size() > maxPageNumbersPerQuestion)
        numbers.resize(maxPageNumbersPerQuestion);
    return numbers;
}

const QSet<QString>& PlanQuizComplete::knownCognitiveLevels()
{
    static const QSet<QString> levels{QStringLiteral("knowledge"), QStringLiteral("understanding"),
                                      QStringLiteral("thinking")};
    return levels;
}

std::optional<QString> PlanQuizComplete::knownCognitiveLevel(const std::optional<QString>& level)
{
    // The match is exact, case included; a level outside the set is dropped and its question is
    // still credited without one.
    if (level && knownCognitiveLevels().contains(*level))
        return level;
    return std::nullopt;
}

std::optional<PlanQuizComplete> PlanQuizComplete::adHocCredit(const QString& activityId, const QString& quizId,
                                                              bool planLinked, const std::optional<QString>& fileHash,
                                                              double accuracy, const QList<QuizQuestion>& questions,
                                                              const std::optional<QString>& completedAt,
                                                              std::optional<qint64> durationMs,
                                                              std::optional<qint64> observedProgressResetGeneration)
{
    // Trimmed before the empty test, so a hash of blanks counts as no file, and the trimmed form
    // is what the report carries.
    const QString file = fileHash ? text::trimmed(*fileHash) : QString();
    if (planLinked || quizId.startsWith(QLatin1StringView("warmup:")) || file.isEmpty() || questions.isEmpty())
        return std::nullopt;

    QList<CoverageActivityQuizQuestion> credited;
    QList<QString> submittedIds;
    submittedIds.reserve(questions.size());
    for (const QuizQuestion& question : questions) {
        // The id is recorded before the page test, so questions without pages still count as
        // submitted. With 5 questions, 2 of them without pages, the report has 5 ids and a count
        // of 5 but 3 credited questions.
        submittedIds.append(question.id());
        QList<qint64> pages = normalizedPageNumbers(question.sourcePageIndices());
        if (pages.isEmpty())
            continue;
        credited.append({.pageNumbers = std::move(pages),
                         .cognitiveLevel = knownCognitiveLevel(question.cognitiveLevel())});
    }
    // With no pages on any question there is nothing to credit, so no report is made.
    if (credited.isEmpty())
        return std::nullopt;
    // Keeps the first questions in quiz order. The counts and submitted ids are not cut and go on
    // describing the whole quiz.
    if (credited.size() > maxQuestions)
        credited.resize(maxQuestions);

    // The activity id doubles as the attempt id. NaN is tested before the clamp because std::clamp
    // would hand it back unchanged; a score of 1.3 becomes 1.0.
    PlanQuizComplete credit{.activityId = activityId,
                            .attemptId = activityId,
                            .quizId = quizId,
                            .fileHash = file,
                            .questionCount = questions.size(),
                            .submittedQuestionCount = questions.size(),
                            .submittedQuestionIds = std::move(submittedIds),
                            // A score that is no number credits nothing rather than making the body unwritable.
                            .accuracy = std::isnan(accuracy) ? 0.0 : std::clamp(accuracy, 0.0, 1.0),
                            .questions = std::move(credited),
                            .completedAt = completedAt,
                            .observedProgressResetGeneration = observedProgressResetGeneration,
                            .actualDurationMs = durationMs};
    // Without a duration the timer fields stay empty, so the report makes no claim about timing.
    // With 90500 ms it says 91 seconds and 2 minutes, next to the exact milliseconds.
    if (durationMs) {
        credit.actualSeconds = wholeUnitsUp(*durationMs, 1000.0);
        credit.minutesSpent = wholeUnitsUp(*durationMs, 60000.0);
        credit.timerSource = QStringLiteral("measured");
        credit.timerReliability = QStringLiteral("reliable");
    }
    return credit;
}

} // namespace sorvel
