#pragma once

#include "SorvelDomain/Plan/PlanVocabulary.h"
#include "SorvelDomain/Repositories/ForwardingQuizzesRepository.h"
#include "SorvelDomain/Repositories/ForwardingStudyActivityRepository.h"

#include <memory>

namespace sorvel {

class DemoSubjectPlanRepository;
class SorvelDomainEventCenter;

// Study the demo's plan counts though none of its tasks was opened, as a server counts study done
// outside the plan: a review that ends with a card rated settles the day's review task, the
// sample's own quiz finished outside a task with an answer given the day's quiz task, each while it is still open, for the active time
// the study took (its minutes of the day when it told none). A credited task is posted as its
// outcome, so every place that shows the day reads it again.
class DemoStudyCredit {
public:
    DemoStudyCredit(std::shared_ptr<DemoSubjectPlanRepository> plan, std::shared_ptr<SorvelDomainEventCenter> events);

    void credit(const QString& setId, PlanTaskKindCase kind, std::optional<qint64> activeMs = std::nullopt) const;

private:
    std::shared_ptr<DemoSubjectPlanRepository> plan_;
    std::shared_ptr<SorvelDomainEventCenter> events_;
};

// The session's study activity: the end of a review with a card rated is credited to the plan.
class DemoCreditingStudyActivityRepository final : public ForwardingStudyActivityRepository {
public:
    DemoCreditingStudyActivityRepository(std::shared_ptr<StudyActivityRepository> base, std::shared_ptr<const DemoStudyCredit> credit);

    void recordEvent(const StudyActivityEvent& event) override;

private:
    std::shared_ptr<const DemoStudyCredit> credit_;
};

// The session's quizzes: the sample's quiz finished outside a plan task with an answer given is
// credited to the plan; a quiz the learner made never is.
class DemoCreditingQuizzesRepository final : public ForwardingQuizzesRepository {
public:
    DemoCreditingQuizzesRepository(std::shared_ptr<QuizzesRepository> base, std::shared_ptr<const DemoStudyCredit> credit);

    using ForwardingQuizzesRepository::saveQuizAttemptCompletion;
    void saveQuizAttemptCompletion(const QString& setId, const QString& quizId, const QList<QuizAttemptAnswerSubmission>& answers,
                                   const QuizAttemptCursorCommand& command,
                                   const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion) override;

private:
    std::shared_ptr<const DemoStudyCredit> credit_;
};

} // namespace sorvel
