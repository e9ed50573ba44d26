#include "SorvelData/Plan/DemoStudyCredit.h"

#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include <algorithm>

namespace sorvel {

DemoStudyCredit::DemoStudyCredit(std::shared_ptr<DemoSubjectPlanRepository> plan, std::shared_ptr<SorvelDomainEventCenter> events)
    : plan_(std::move(plan)), events_(std::move(events))
{
}

void DemoStudyCredit::credit(const QString& setId, PlanTaskKindCase kind, std::optional<qint64> activeMs) const
{
    // The study's active time in whole minutes, at least one: study that rated a card or finished
    // a quiz took some.
    std::optional<qint64> minutes;
    if (activeMs)
        minutes = std::max<qint64>(1, (std::max<qint64>(*activeMs, 0) + 59'999) / 60'000);
    if (const std::optional<QString> taskId = plan_->creditStudy(setId, kind, minutes))
        postOn(events_, SorvelDomainEvent::outcome(setId, *taskId, false));
}

DemoCreditingStudyActivityRepository::DemoCreditingStudyActivityRepository(std::shared_ptr<StudyActivityRepository> base,
                                                                           std::shared_ptr<const DemoStudyCredit> credit)
    : ForwardingStudyActivityRepository(std::move(base)), credit_(std::move(credit))
{
}

void DemoCreditingStudyActivityRepository::recordEvent(const StudyActivityEvent& event)
{
    base->recordEvent(event);
    if (!event.meta || event.meta->value(QStringLiteral("kind")) != QStringLiteral("flashcards_review_session_end"))
        return;
    // A review left before its first rating studied nothing.
    if (event.meta->value(QStringLiteral("cardsReviewed")).toLongLong() < 1)
        return;
    bool measured = false;
    const qint64 activeMs = event.meta->value(QStringLiteral("durationMs")).toLongLong(&measured);
    if (const auto* cards = std::get_if<StudyActivityItem::Flashcards>(&event.item.value))
        credit_->credit(cards->setId, PlanTaskKindCase::review_flashcards, measured ? std::optional(activeMs) : std::nullopt);
}

DemoCreditingQuizzesRepository::DemoCreditingQuizzesRepository(std::shared_ptr<QuizzesRepository> base,
                                                               std::shared_ptr<const DemoStudyCredit> credit)
    : ForwardingQuizzesRepository(std::move(base)), credit_(std::move(credit))
{
}

void DemoCreditingQuizzesRepository::saveQuizAttemptCompletion(const QString& setId, const QString& quizId,
                                                               const QList<QuizAttemptAnswerSubmission>& answers,
                                                               const QuizAttemptCursorCommand& command,
                                                               const std::optional<QuizAttemptPlannedCompletion>& plannedCompletion)
{
    base->saveQuizAttemptCompletion(setId, quizId, answers, command, plannedCompletion);
    // A quiz that ended with nothing answered (a test whose time ran out untouched) studied
    // nothing, as a review left before its first rating.
    if (answers.isEmpty())
        return;
    // A planned quiz is settled by its own task; a quiz the learner made (from a figure, or by a
    // generation) is about something else than the plan's quiz, so only the sample's quiz counts.
    if (!plannedCompletion && quizId == DemoQuizzesRepository::sampleQuizId())
        credit_->credit(setId, PlanTaskKindCase::quiz, command.cursor.durationMs);
}

} // namespace sorvel
