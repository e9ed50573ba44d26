/*
 * Builds the ad-hoc credit report of a quiz from its submitted answers and posts it to the subject
 * plan repository in the background. The task handle doubles as the once-only mark: while it is
 * valid further calls return early, and it is cleared by release() for a new attempt or by a
 * failed post of the same session. The caller gets no result; the outcome only reaches the log or
 * clears the handle.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCredit.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelFeatureQuizzes/Attempt/AdHocQuizCreditPoster.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptProgress.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

QString internetTime(qint64 ms) { return formatInternetDateTime(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())); }

} // namespace

QuizAttemptCredit::QuizAttemptCredit(const QuizAttemptContext& context) : QuizAttemptPart(context) {}

QuizAttemptCredit::~QuizAttemptCredit() = default;

void QuizAttemptCredit::startAdHocCredit(qint64 now, std::optional<qint64> durationMs, const QList<QString>& submitted)
{
    QList<QuizQuestion> answered;
    for (const auto& id : submitted)
        if (auto found = model_.question(id))
            answered.append(std::move(*found));
    if (adHocCreditTask_.isValid() || !inputs_.planDependencies)
        return;
    // Set, quiz and session together name the post, for example s1:q7:abc. The failure branch
    // builds the same text from the current session to see whether the attempt that posted is
    // still the one open.
    const QString activityId
        = inputs_.setId + QLatin1Char(':') + inputs_.quizId + QLatin1Char(':') + model_.session().ensureSessionId();
    const bool planned = inputs_.planTaskId || inputs_.plannedQuizContext;
    const std::optional<QString> fileHash = state_.quiz ? state_.quiz->fileHash : std::nullopt;
    const auto report
        = PlanQuizComplete::adHocCredit(activityId, inputs_.quizId, planned, fileHash,
                                        QuizAttemptProgress::meanFraction(answered, state_.gradeByQuestionId), answered,
                                        internetTime(now), durationMs, inputs_.sessionProgressResetGeneration);
    // Without a report nothing is posted, and as the handle stays unset a later call can try
    // again.
    if (!report)
        return;
    // Taken before the post starts, so the log line describes this attempt even if another has
    // begun when the reply comes.
    const Fields fields = QuizAttemptLogFields::of(model_);
    // Not kept in the task bag: closing the quiz does not stop a post under way.
    adHocCreditTask_ = runTask(
        this,
        [poster = AdHocQuizCreditPoster(inputs_.planDependencies->subjectPlanRepository, inputs_.clock),
         setId = inputs_.setId, report = *report] { return poster.post(setId, report); },
        [this, activityId, fields](const AdHocQuizCreditResult& result) {
            switch (result.kind) {
            case AdHocQuizCreditResult::Kind::credited: {
                Fields logged = fields;
                logged.insert(QStringLiteral("updatedUnitCount"), QString::number(result.updatedUnitIds.size()));
                FeatureLog::info(QStringLiteral("quiz.adhoc-credit.saved"), logged);
                break;
            }
            case AdHocQuizCreditResult::Kind::failed:
                // Only the attempt that posted may try again; a newer session keeps its own post.
                if (inputs_.setId + QLatin1Char(':') + inputs_.quizId + QLatin1Char(':') + state_.sessionId
                    == activityId)
                    adHocCreditTask_ = {};
                break;
            // Unlike a failure, this keeps the handle, so the session does not post again; a
            // credited post keeps it too.
            case AdHocQuizCreditResult::Kind::declined:
                break;
            }
        },
        "quiz.credit.adHoc");
}

} // namespace sorvel

