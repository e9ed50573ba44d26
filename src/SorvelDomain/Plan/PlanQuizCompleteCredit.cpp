/*
 * Builds the completion credit for a quiz that is not linked to the plan, and normalises the page
 * numbers and cognitive levels it carries. The credit is refused early for quizzes that do not
 * qualify; otherwise one pass over the questions gathers their ids and page coverage, and the
 * timing fields are filled last. Nothing is kept between calls apart from the constant set of
 * level names.
 */
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/Quiz/QuizQuestion.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// Whole units of a duration, rounded up; a negative duration counts as none.
qint64 wholeUnitsUp(qint64 durationMs, double unitMs)
{
    // The division is done in double so that a part unit survives until it is rounded up: 61500 ms
    // gives 62 seconds or 2 minutes, and -500 ms gives 0.
    return std::max<qint64>(qint64(std::ceil(double(durationMs) / unitMs)), 0);
}

} // namespace

QList<qint64> PlanQuizComplete::normalizedPageNumbers(const std::optional<QList<qint64>>& pages)
{
    QList<qint64> numbers;
    if (!pages)
        return numbers;
    numbers.reserve(pages->size());
    // Raising low pages to 1 comes before sorting and removing duplicates, so they merge with a
    // real page 1: {0, 3, 1, 3} becomes {1, 1, 3, 3}, then {1, 3}.
    for (const qint64 page : *pages)
        numbers.append(std::max<qint64>(page, 1));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // The list is sorted by now, so the cut keeps the lowest page numbers.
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
    // The lookup is exact, letter case included: "Thinking" yields no level.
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
    // Trimmed before the check, so a hash of white space alone counts as missing.
    const QString file = fileHash ? text::trimmed(*fileHash) : QString();
    if (planLinked || quizId.startsWith(QLatin1StringView("warmup:")) || file.isEmpty() || questions.isEmpty())
        return std::nullopt;

    QList<CoverageActivityQuizQuestion> credited;
    QList<QString> submittedIds;
    submittedIds.reserve(questions.size());
    for (const QuizQuestion& question : questions) {
        // The id is recorded before the page check: a question without pages still counts as
        // submitted but adds no coverage.
        submittedIds.append(question.id());
        QList<qint64> pages = normalizedPageNumbers(question.sourcePageIndices());
        if (pages.isEmpty())
            continue;
        credited.append({.pageNumbers = std::move(pages),
                         .cognitiveLevel = knownCognitiveLevel(question.cognitiveLevel())});
    }
    if (credited.isEmpty())
        return std::nullopt;
    // Only the coverage list is cut; the counts and ids below still cover all the questions.
    if (credited.size() > maxQuestions)
        credited.resize(maxQuestions);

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
    // Without a duration no timer source or reliability is claimed.
    if (durationMs) {
        credit.actualSeconds = wholeUnitsUp(*durationMs, 1000.0);
        credit.minutesSpent = wholeUnitsUp(*durationMs, 60000.0);
        credit.timerSource = QStringLiteral("measured");
        credit.timerReliability = QStringLiteral("reliable");
    }
    return credit;
}

} // namespace sorvel
