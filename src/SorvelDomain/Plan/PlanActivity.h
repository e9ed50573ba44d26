#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Plan/CoverageActivity.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"

#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

// Plan activities: study done outside the plan's own task flow that still counts towards it (a
// section read from the book map, a quiz no plan task launched). The server applies each to the
// plan and coverage and answers with what changed, or refuses a section that no longer fits.
namespace sorvel {

struct QuizQuestion;

// A section read through to the end.
struct PlanSectionRead {
    QString activityId{};
    QString fileHash{};
    // The coverage unit that was read.
    QString unitId{};
    // Internet date-time text of the moment the reading was saved.
    std::optional<QString> completedAt{};
    std::optional<qint64> minutesSpent{};
    std::optional<qint64> actualSeconds{};
    // The plan's progress-reset generation as the client last saw it.
    std::optional<qint64> observedProgressResetGeneration{};

    static PlanSectionRead fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanSectionRead&) const = default;
};

size_t qHash(const PlanSectionRead& read, size_t seed = 0);

// A finished quiz, with the source pages its questions exercised.
struct PlanQuizComplete {
    static constexpr qsizetype maxQuestions = 200;
    static constexpr qsizetype maxPageNumbersPerQuestion = 32;

    QString activityId{};
    std::optional<QString> attemptId{};
    std::optional<QString> quizId{};
    QString fileHash{};
    qint64 questionCount = 0;
    std::optional<qint64> submittedQuestionCount{};
    // In attempt order.
    std::optional<QList<QString>> submittedQuestionIds{};
    // The attempt's mean score as a fraction, 0 to 1.
    std::optional<double> accuracy{};
    QList<CoverageActivityQuizQuestion> questions{};
    std::optional<QString> completedAt{};
    std::optional<qint64> observedProgressResetGeneration{};
    std::optional<qint64> actualDurationMs{};
    std::optional<qint64> actualSeconds{};
    std::optional<qint64> minutesSpent{};
    // Where the duration came from ("measured") and how far it can be trusted ("reliable").
    std::optional<QString> timerSource{};
    std::optional<QString> timerReliability{};

    static PlanQuizComplete fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanQuizComplete&) const = default;

    // The credit of a quiz taken outside any plan task, or nothing when it must not be credited
    // this way: plan-linked, a warm-up quiz, no file, or no question that names its source pages.
    static std::optional<PlanQuizComplete> adHocCredit(const QString& activityId, const QString& quizId,
                                                       bool planLinked, const std::optional<QString>& fileHash,
                                                       double accuracy, const QList<QuizQuestion>& questions,
                                                       const std::optional<QString>& completedAt,
                                                       std::optional<qint64> durationMs,
                                                       std::optional<qint64> observedProgressResetGeneration);
    // One question's pages: at least 1, without repeats, ascending, the first 32.
    static QList<qint64> normalizedPageNumbers(const std::optional<QList<qint64>>& pages);
    static const QSet<QString>& knownCognitiveLevels();
    // The level when it is exactly one of the known ones; no trimming, case counts.
    static std::optional<QString> knownCognitiveLevel(const std::optional<QString>& level);
};

size_t qHash(const PlanQuizComplete& quiz, size_t seed = 0);

// The body of a plan activity report: "type" beside the payload's own keys. Only ever written.
struct PlanActivityRequest {
    std::variant<PlanSectionRead, PlanQuizComplete> activity{};

    QJsonValue toJson() const;
    bool operator==(const PlanActivityRequest&) const = default;
};

size_t qHash(const PlanActivityRequest& request, size_t seed = 0);

// The reply of a plan activity report. Reading fails only on a reply that is not an object; a bad
// field takes its default (a snapshot that does not read is none). Written only so that the reply
// pipeline, which codes both ways, can carry it.
struct PlanActivityResult {
    std::optional<SubjectPlanSnapshot> snapshot{};
    QList<QString> updatedUnitIds{};
    bool projectionPending = false;
    bool telemetryOnly = false;

    static PlanActivityResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanActivityResult&) const = default;
};

size_t qHash(const PlanActivityResult& result, size_t seed = 0);

// The server no longer has the section the report names (404 "section_not_found").
class PlanSectionNotFound : public Error {
public:
    static constexpr QLatin1StringView code{"section_not_found"};
    PlanSectionNotFound();
    bool operator==(const PlanSectionNotFound&) const { return true; }
};

// The report was admitted under an earlier plan epoch (409 "admission_epoch_stale"); sending it
// again cannot succeed.
class PlanActivityEpochStale : public Error {
public:
    static constexpr QLatin1StringView code{"admission_epoch_stale"};
    PlanActivityEpochStale();
    bool operator==(const PlanActivityEpochStale&) const { return true; }
};

inline size_t qHash(const PlanSectionNotFound&, size_t seed = 0) { return seed; }
inline size_t qHash(const PlanActivityEpochStale&, size_t seed = 0) { return seed; }

// Throws the refusal a failed plan activity report stands for, when both the status and the
// server's code (exact text) match one; returns otherwise.
void throwPlanActivityRefusal(std::optional<qint64> statusCode, const std::optional<QString>& code);

} // namespace sorvel
