#pragma once

#include "SorvelData/APIs/MasteryAPI.h"
#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelDomain/Plan/PlanSnapshotSummaries.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"

#include <functional>

namespace sorvel {

// Mastery views over the mastery API; errors pass through, but for the span objectives below.
class LiveMasteryRepository final : public MasteryRepository {
public:
    explicit LiveMasteryRepository(MasteryAPI api) : api_(std::move(api)) {}

    SubjectMasterySnapshot fetchMasterySnapshot(const QString& setId) override;
    QuizLoProgress fetchQuizLoProgress(const QString& setId, const QString& quizId) override;
    std::optional<SubjectLoOverview> fetchLoOverview(const QString& setId) override;
    // No keys: no spans, without a request. A 404 (nothing known for the subject): nothing.
    std::optional<SpanObjectives> fetchSpanObjectives(const QString& setId, const QList<QString>& spans) override;

private:
    MasteryAPI api_;
};

// Mastery in the demo session: one cell-biology module of the demo PDF (its chapter's pages, named
// as the subject's files name it) with two learning objectives, the same for every subject and
// quiz; after the subject's progress was reset nothing is measured. Never fails.
class DemoMasteryRepository final : public MasteryRepository {
public:
    // `progressReset` tells whether a subject's progress was reset in the session; never without it.
    explicit DemoMasteryRepository(std::function<bool(const QString& setId)> progressReset = {},
                                   DemoLaunchArguments launchArguments = {});

    SubjectMasterySnapshot fetchMasterySnapshot(const QString& setId) override;
    // Nothing measured yet.
    QuizLoProgress fetchQuizLoProgress(const QString& setId, const QString& quizId) override;
    std::optional<SubjectLoOverview> fetchLoOverview(const QString& setId) override;
    // The same ready entry under every key; never nothing.
    std::optional<SpanObjectives> fetchSpanObjectives(const QString& setId, const QList<QString>& spans) override;

    // The demo's one table of what the learner has mastered: the objectives with their mastery, and
    // the topics the plan names after them, so the plan's mastery and focus areas and the mastery
    // lists tell the same figures.
    static const QList<SubjectLoOverview::Objective>& objectives();
    // The id of the demo PDF's section that teaches the objective.
    static QString sectionOf(const QString& objectiveId);
    // The mean mastery of the objectives.
    static double overallMastery();
    // The objectives as the plan's weak topics, named by their topic, weakest first.
    static QList<SubjectPlanWeakTopic> weakTopics();
    // How many objectives are under half mastered.
    static qint64 weakSkillCount();

private:
    // The objectives as the subject has them now: unmeasured after a reset.
    QList<SubjectLoOverview::Objective> objectivesOf(const QString& setId) const;
    bool wasReset(const QString& setId) const { return progressReset_ && progressReset_(setId); }

    // The module's document, the demo PDF.
    QString sourceTitle() const;

    std::function<bool(const QString&)> progressReset_;
    DemoLaunchArguments launchArguments_;
};

} // namespace sorvel
