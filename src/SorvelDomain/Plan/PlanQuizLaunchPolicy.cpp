/*
 * Decides whether a quiz task can be launched directly, which offer admits it, and what a refused
 * admission means. The launch rules check their conditions one after another and give nothing at
 * the first that fails, trimming texts only once they are known not to be blank. The refusal
 * predicates all go through readRefusal, which turns a caught error into a decoded body, and then
 * compare its code, action or reason. Task launches and dashboard launches have parallel rules
 * that share the quiz id comparison.
 */
#include "SorvelDomain/Plan/PlanQuizLaunchPolicy.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel::PlanQuizLaunchPolicy {

namespace {

// Absent and blank are treated alike, so a false result also means the optional may be
// dereferenced.
bool isBlank(const std::optional<QString>& text) { return !text || text::isBlank(*text); }

// An absent text matches nothing, so callers need no separate presence check.
bool is(const std::optional<QString>& text, QStringView expected)
{
    return text && text::canonicallyEqual(*text, expected);
}

bool is(const QString& text, QStringView expected)
{
    return text::canonicallyEqual(text, expected);
}

std::optional<QString> deepLinkQuizId(const SubjectPlanTask& task)
{
    return task.deepLink ? task.deepLink->quizId : std::nullopt;
}

const QSet<qint64> conflict{409};
const QSet<qint64> conflictOrGone{409, 410};

bool refusalReasonIs(const std::exception& error, QStringView reason)
{
    const auto refusal = readRefusal(error, conflict);
    return refusal && is(refusal->reason, reason);
}

// All three fields are optional, so an object with none of them still decodes, to a refusal that
// matches no predicate.
constexpr auto refusalFields = json::fields(
    json::optional("code", &Refusal::code),
    json::optional("action", &Refusal::action),
    json::optional("reason", &Refusal::reason));
} // namespace

Refusal Refusal::fromJson(const QJsonValue& value)
{
    return json::decodeFields(refusalFields, value);
}

std::optional<DirectLaunch> decide(const SubjectPlanTask& task, const std::optional<QString>& tappedTaskId)
{
    // The tapped id and the task may each carry several identity keys; one key in common is enough
    // to match.
    if (PlanTaskIdentity::isDisjoint(PlanTaskIdentity::parse(tappedTaskId), task.identityKeys()))
        return std::nullopt;
    if (task.status.value != PlanTaskStatusCase::todo)
        return std::nullopt;
    if (!task.deepLink || !is(task.deepLink->tab, u"quizzes"))
        return std::nullopt;
    const PlanTaskDeepLink& link = *task.deepLink;
    // The spec hash is a condition for launching but is not part of the result.
    if (isBlank(link.quizId) || isBlank(link.artifactSpecHash))
        return std::nullopt;
    const std::optional<PlannerActivityOffer>& admission = task.admission;
    if (!admission || !is(admission->state, u"released") || isBlank(admission->offer)
        || isBlank(admission->activityId))
        return std::nullopt;
    return DirectLaunch{text::trimmed(*link.quizId), text::trimmed(*admission->offer),
                        text::trimmed(*admission->activityId)};
}

std::optional<ReleasedOffer> releasedOffer(const std::optional<PlannerActivityOffer>& offer)
{
    if (!offer || !is(offer->state, u"released") || isBlank(offer->offer) || isBlank(offer->activityId))
        return std::nullopt;
    return ReleasedOffer{text::trimmed(*offer->offer), text::trimmed(*offer->activityId)};
}

bool quizIdConflicts(const std::optional<QString>& expectedQuizId, const QString& quizId)
{
    // This check must come first: with no expected id even a blank quiz id is accepted, whereas
    // below a blank one conflicts. An expected " q1 " and a given "q1" agree, but "q1" and "Q1"
    // conflict.
    if (isBlank(expectedQuizId))
        return false;
    if (text::isBlank(quizId))
        return true;
    return !text::canonicallyEqual(text::trimmed(*expectedQuizId), text::trimmed(quizId));
}

std::optional<ReleasedOffer> releasedOfferForQuiz(const SubjectPlanTask& task, const QString& quizId)
{
    if (quizIdConflicts(deepLinkQuizId(task), quizId))
        return std::nullopt;
    return releasedOffer(task.admission);
}

bool isTaskCurrent(std::optional<qint64> progressResetGeneration, const QString& quizId, const SubjectPlanTask& task)
{
    // An absent generation equals 0, so a tap without one still matches a task observed at 0 but
    // not one observed at 1.
    return progressResetGeneration.value_or(0) == task.observedProgressResetGeneration.value_or(0)
        && !quizIdConflicts(deepLinkQuizId(task), quizId);
}

std::optional<Refusal> readRefusal(const std::exception& error, const QSet<qint64>& statusCodes)
{
    // The error is recognised by the interface it implements, so any exception type that provides
    // an HTTP response can be read here.
    const auto* http = dynamic_cast<const HTTPResponseProviding*>(&error);
    if (!http)
        return std::nullopt;
    const std::optional<qint64> status = http->httpStatusCode();
    // The status is tested before the body is parsed, so a matching body under another status is
    // not taken for a refusal.
    if (!status || !statusCodes.contains(*status))
        return std::nullopt;
    const std::optional<QByteArray> body = http->httpResponseBody();
    if (!body)
        return std::nullopt;
    const std::optional<QJsonValue> parsed = json::parse(*body);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    try {
        return Refusal::fromJson(*parsed);
    } catch (const DecodingError&) {
        // A field of the wrong type makes the whole body unreadable; the caller gets no refusal
        // instead of a second exception.
        return std::nullopt;
    }
}

bool requiresPlanRefresh(const std::exception& error)
{
    // The code is judged before the action: "admission_epoch_stale" gives false even with the
    // action "refresh_plan", and "admission_input_stale" gives true with no action at all.
    const auto refusal = readRefusal(error, conflict);
    if (!refusal || is(refusal->code, u"admission_epoch_stale"))
        return false;
    if (is(refusal->code, u"admission_input_stale"))
        return true;
    return is(refusal->action, u"refresh_plan");
}

bool isArtifactNotReady(const std::exception& error)
{
    return refusalReasonIs(error, u"assessment_artifact_not_ready");
}

bool isQuestionSliceLineageMissing(const std::exception& error)
{
    return refusalReasonIs(error, u"question_slice_lineage_missing");
}

bool isQuizTaskMismatch(const std::exception& error)
{
    return refusalReasonIs(error, u"quiz_task_mismatch");
}

bool isStaleRevision(const std::exception& error)
{
    // Unlike the other predicates, this one also accepts status 410, and it compares the code, not
    // the reason.
    const auto refusal = readRefusal(error, conflictOrGone);
    return refusal && is(refusal->code, u"stale-revision");
}

std::optional<DirectLaunch> decideDashboardLaunch(const PlannerHomeTaskLaunch& launch)
{
    // The spec hash must be present here too, although the launch result does not carry it.
    if (text::isBlank(launch.quizId) || isBlank(launch.artifactSpecHash) || text::isBlank(launch.offer)
        || text::isBlank(launch.activityId))
        return std::nullopt;
    return DirectLaunch{text::trimmed(launch.quizId), text::trimmed(launch.offer), text::trimmed(launch.activityId)};
}

std::optional<ReleasedOffer> dashboardReleasedOffer(const PlannerHomeTaskLaunch& launch)
{
    if (text::isBlank(launch.offer) || text::isBlank(launch.activityId))
        return std::nullopt;
    return ReleasedOffer{text::trimmed(launch.offer), text::trimmed(launch.activityId)};
}

std::optional<ReleasedOffer> dashboardReleasedOfferForQuiz(const PlannerHomeTaskLaunch& launch, const QString& quizId)
{
    // A blank quiz id in the launch counts as no expectation, so the offer is then given for any
    // quiz.
    if (quizIdConflicts(launch.quizId, quizId))
        return std::nullopt;
    return dashboardReleasedOffer(launch);
}

} // namespace sorvel::PlanQuizLaunchPolicy
