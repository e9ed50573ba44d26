/*
 * Stores the onboarding draft in user defaults, and answers the onboarding requests either over
 * REST or from a demo session. On the live side small body types turn arguments into JSON and
 * replies into values, and most methods are a single request built from them. Saving the excluded
 * page ranges is the exception: a conflict leads to a read of the stored ranges and perhaps a
 * second write. On the demo side the daily study time lives in a plan session, which submitting
 * onboarding and saving the budget both write and fetching the budget reads.
 */
#include "SorvelData/Repositories/OnboardingRepositories.h"

#include "SorvelData/APIs/FlashcardSetsAPI.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>

namespace sorvel {

namespace {

using Params = RestService::Params;

// The ranges as a sorted list of their JSON texts: the server keeps them as a set.
QList<QByteArray> rangeSet(const QList<OnboardingPageRange>& ranges)
{
    QList<QByteArray> texts;
    for (const OnboardingPageRange& range : ranges)
        texts.append(json::toCompactJson(range.toJson()));
    // With the texts sorted, two lists that hold the same ranges in a different order compare
    // equal, which is what saveExcludedPageRanges needs to recognise its own ranges.
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

// ---- draft ----

UserDefaultsOnboardingDraftRepository::UserDefaultsOnboardingDraftRepository(UserDefaultsStore userDefaults,
                                                                             const std::optional<QString>& userId,
                                                                             std::shared_ptr<Clock> clock, QTimeZone zone)
    : userDefaults_(std::move(userDefaults)), clock_(std::move(clock)), zone_(std::move(zone))
{
    // A missing, empty or blank user id ends up under "onboarding.draft.anonymous", and " u1 "
    // shares its draft with "u1". The key is fixed at construction, so another user needs another
    // repository object.
    QString user = text::trimmed(userId.value_or(QString()));
    if (user.isEmpty())
        user = QStringLiteral("anonymous");
    draftKey_ = {QStringLiteral("onboarding.draft.") + user};
}

std::optional<OnboardingDraft> UserDefaultsOnboardingDraftRepository::loadDraft()
{
    const auto bytes = userDefaults_.data(draftKey_);
    if (!bytes)
        return std::nullopt;
    // Stored bytes that cannot be decoded count as no draft, so a damaged or outdated one does not
    // stop onboarding. The bytes stay in place until a draft is saved or cleared. Errors of other
    // kinds pass through.
    try {
        return OnboardingDraft::fromJson(json::parseOrThrow(*bytes), clock_->now(), zone_);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

void UserDefaultsOnboardingDraftRepository::saveDraft(const OnboardingDraft& draft)
{
    userDefaults_.saveCodable(draftKey_, std::optional(draft.toJson()));
}

void UserDefaultsOnboardingDraftRepository::clearDraft()
{
    userDefaults_.remove(draftKey_);
}

// ---- live ----

QJsonValue LiveOnboardingRepository::PlanPreviewBody::toJson() const
{
    // The exam date and time zone are written in every body; the optional fields are left out when
    // they have no value.
    json::Writer out;
    out.set("examDate", examDate)
        .set("timeZone", timeZone)
        .setIfPresent("targetStudyHoursPerDay", targetStudyHoursPerDay)
        .setIfPresent("weeklyStudyDays", weeklyStudyDays)
        .setIfPresent("excludedPageRanges", excludedPageRanges);
    // The nested optional has three states. With no outer value the key is left out, with an outer
    // value that is itself empty the key is written as null, and otherwise the date is written.
    // Flattening it to one optional would lose the difference between not mentioning the date and
    // clearing it.
    if (reviewStartDate)
        out.setOrNull("reviewStartDate", *reviewStartDate);
    return out.value();
}

QJsonValue LiveOnboardingRepository::Resolve::toJson() const
{
    return json::Writer().set("input", input).value();
}

QJsonValue LiveOnboardingRepository::Confirm::toJson() const
{
    return json::Writer().set("input", input).set("curriculumId", curriculumId).value();
}

LiveOnboardingRepository::StudyOptions LiveOnboardingRepository::StudyOptions::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QList<OnboardingStudyOption>>("options")};
}

namespace {
// One table serves both decoding and encoding, so the key in the request and the key in the reply
// cannot drift apart.
constexpr auto excludedPageRangesFields = json::fields(
    json::required("excludedPageRanges", &LiveOnboardingRepository::ExcludedPageRanges::excludedPageRanges));
} // namespace

LiveOnboardingRepository::ExcludedPageRanges LiveOnboardingRepository::ExcludedPageRanges::fromJson(const QJsonValue& value)
{
    return json::decodeFields(excludedPageRangesFields, value);
}

QJsonValue LiveOnboardingRepository::ExcludedPageRanges::toJson() const
{
    return json::encodeFields(excludedPageRangesFields, *this);
}

namespace {
// The minutes are optional because an account may have no budget; fetchStudyBudget passes that on
// as nullopt.
constexpr auto studyBudgetFields = json::fields(
    json::optional("minutesPerDay", &LiveOnboardingRepository::StudyBudget::minutesPerDay));
} // namespace

LiveOnboardingRepository::StudyBudget LiveOnboardingRepository::StudyBudget::fromJson(const QJsonValue& value)
{
    return json::decodeFields(studyBudgetFields, value);
}

QJsonValue LiveOnboardingRepository::StudyBudget::toJson() const
{
    return json::encodeFields(studyBudgetFields, *this);
}

// Marks are read as an object from guide key to number, whereas NewGuideMarks sends an array, so
// the two types are not interchangeable.
LiveOnboardingRepository::GuideMarks LiveOnboardingRepository::GuideMarks::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QMap<QString, double>>("marks")};
}

QJsonValue LiveOnboardingRepository::NewGuideMarks::Mark::toJson() const
{
    return json::Writer().set("key", key).value();
}

QJsonValue LiveOnboardingRepository::NewGuideMarks::toJson() const
{
    // Keys "a" and "b" become {"marks":[{"key":"a"},{"key":"b"}]}. An empty list still writes the
    // field, as an empty array.
    QJsonArray array;
    for (const Mark& mark : marks)
        array.append(mark.toJson());
    return json::Writer().set("marks", array).value();
}

LiveOnboardingRepository::LiveOnboardingRepository(OnboardingAPI api, RestService rest)
    : api_(std::move(api)), rest_(std::move(rest))
{
}

OnboardingCurriculumResolution LiveOnboardingRepository::resolveCurriculum(const QString& input)
{
    return rest_.send<OnboardingCurriculumResolution>(QStringLiteral("curricula/resolve"), HTTPMethod::post,
                                                      json::toCompactJson(Resolve{input}.toJson()));
}

// The learner's input is sent again beside the chosen id, so this request does not lean on an
// earlier resolveCurriculum call.
OnboardingCurriculum LiveOnboardingRepository::confirmCurriculum(const QString& input, const QString& curriculumId)
{
    return rest_.send<OnboardingCurriculum>(QStringLiteral("curricula/confirm"), HTTPMethod::post,
                                            json::toCompactJson(Confirm{input, curriculumId}.toJson()));
}

QList<OnboardingStudyOption> LiveOnboardingRepository::studyOptions()
{
    return rest_.get<StudyOptions>(QStringLiteral("corpus/study-options")).options;
}

QString LiveOnboardingRepository::createMaterialSubject(const QString& name)
{
    return FlashcardSetsAPI{rest_}.createSubject(name).setId;
}

OnboardingResponse LiveOnboardingRepository::fetchOnboarding()
{
    return api_.fetchOnboarding();
}

OnboardingResponse LiveOnboardingRepository::submitOnboarding(const OnboardingAnswers& answers,
                                                              const std::optional<OnboardingTutor>& tutor)
{
    return api_.submitOnboarding(answers, tutor);
}

OnboardingPlanPreview LiveOnboardingRepository::planPreview(
    const QString& setId, const QString& examDate, const QString& timeZone, std::optional<double> targetStudyHoursPerDay,
    std::optional<qint64> weeklyStudyDays, const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
    const std::optional<std::optional<QString>>& reviewStartDate)
{
    // The values are matched to the fields by position, so their order has to follow the
    // declaration of PlanPreviewBody.
    const PlanPreviewBody body{examDate, timeZone, targetStudyHoursPerDay, weeklyStudyDays, excludedPageRanges,
                               reviewStartDate};
    // The ${flashcardSetId} in the path is plain text to C++; the value for it travels in the
    // parameters under the same name. The override gives this request the service's own transient
    // retry backoff, and the other requests sent from here carry no override.
    return rest_.send<OnboardingPlanPreview>(
        QStringLiteral("flashcard-set/${flashcardSetId}/coverage/preview"), HTTPMethod::post,
        json::toCompactJson(body.toJson()), Params{{QStringLiteral("flashcardSetId"), setId}},
        RestOverride().withTransientRetryBackoff(rest_.transientRetryBackoffNanoseconds));
}

void LiveOnboardingRepository::saveExcludedPageRanges(const QString& setId,
                                                      const QList<OnboardingPageRange>& excludedPageRanges)
{
    const QString endpoint = QStringLiteral("flashcard-set/${flashcardSetId}/coverage/excluded-page-ranges");
    const Params params{{QStringLiteral("flashcardSetId"), setId}};
    // The first attempt and the retry share this, so both send the same ranges to the same path.
    const auto save = [&] {
        rest_.put<ExcludedPageRanges>(endpoint, std::optional(ExcludedPageRanges{excludedPageRanges}), params);
    };
    try {
        save();
    } catch (const HTTPError& conflict) {
        // Only a conflict has a way to recover here; other HTTP errors leave at once.
        if (conflict.statusCode != 409)
            throw;
        // Another writer may have changed the ranges: sending ours again at once would override
        // them. Read what is stored first.
        std::optional<QList<OnboardingPageRange>> stored;
        try {
            // This stays unset when the read fails, which keeps "could not read" apart from "read,
            // and there are no ranges".
            stored = rest_.get<ExcludedPageRanges>(endpoint, params).excludedPageRanges;
        } catch (const CancellationError&) {
            // Caught ahead of the general handler so that a cancelled read ends the save, and is
            // not taken for a failed read that might be followed by another write.
            throw;
        } catch (const std::exception&) {
            // Nothing could be read; the refusal alone decides.
        }
        // The server already holds the wanted ranges, so the save has reached its goal despite the
        // refusal and nothing more is sent.
        if (stored && rangeSet(*stored) == rangeSet(excludedPageRanges))
            return;
        // The flag has to be present and true; an absent one counts as a no. The second save runs
        // outside the try block above, so a second conflict goes to the caller, and there are at
        // most two writes.
        if (conflict.retryable == true) {
            save();
            return;
        }
        // The inner handlers have finished by now, so this rethrows the original conflict and not
        // an error from the read.
        throw;
    }
}

std::optional<qint64> LiveOnboardingRepository::fetchStudyBudget()
{
    return rest_.get<StudyBudget>(QStringLiteral("account/study-budget")).minutesPerDay;
}

qint64 LiveOnboardingRepository::saveStudyBudget(qint64 minutesPerDay)
{
    // The number in the reply takes precedence over the one sent, and the sent one is returned
    // only when the reply has none.
    return rest_.put<StudyBudget>(QStringLiteral("account/study-budget"), std::optional(StudyBudget{minutesPerDay}))
        .minutesPerDay.value_or(minutesPerDay);
}

UploadIdentity LiveOnboardingRepository::fetchUploadIdentity(const QString& setId)
{
    return rest_.get<UploadIdentity>(QStringLiteral("account/onboarding/identity"), Params{{QStringLiteral("setId"), setId}});
}

QMap<QString, double> LiveOnboardingRepository::guideMarks()
{
    return rest_.get<GuideMarks>(QStringLiteral("account/guides")).marks;
}

void LiveOnboardingRepository::addGuideMarks(const QList<QString>& guideKeys)
{
    NewGuideMarks body;
    for (const QString& key : guideKeys)
        body.marks.append({key});
    // The marks in the reply are not used, so a caller that wants the new state calls guideMarks
    // afterwards.
    rest_.send<GuideMarks>(QStringLiteral("account/guides"), HTTPMethod::post, json::toCompactJson(body.toJson()));
}

// ---- demo ----

DemoOnboardingRepository::DemoOnboardingRepository(std::optional<QStringList> launchArguments,
                                                   std::shared_ptr<Clock> clock, std::shared_ptr<RandomSource> random,
                                                   std::shared_ptr<DemoPlanSession> plan)
    : launchArguments_(launchArguments ? *launchArguments : QCoreApplication::arguments()), clock_(std::move(clock)),
      random_(std::move(random)), plan_(plan ? std::move(plan) : std::make_shared<DemoPlanSession>(sessionStart(launchArguments_)))
{
}

DemoPlanSession::Start DemoOnboardingRepository::sessionStart(const QStringList& launchArguments)
{
    // The session starts with a daily time unless this argument is given. The constructor uses the
    // result only when no plan session was passed in.
    return {.hasDailyTime = !launchArguments.contains(QStringLiteral("-ui-testing-daily-time-ask"))};
}

// Decided by the launch arguments alone, so the answer does not change when a daily time is saved
// during the session.
bool DemoOnboardingRepository::askingDailyTime() const
{
    return !sessionStart(launchArguments_).hasDailyTime;
}

QList<OnboardingStudyOption> DemoOnboardingRepository::studyOptions()
{
    return {};
}

QString DemoOnboardingRepository::createMaterialSubject(const QString&)
{
    // The name is ignored. The id is made unique by a UUID drawn from the given random source, so
    // the source decides whether ids repeat from run to run.
    return QStringLiteral("demo-set-") + randomUuidText(*random_).toLower();
}

OnboardingResponse DemoOnboardingRepository::fetchOnboarding()
{
    OnboardingResponse response;
    response.version = 1;
    response.completed = true;
    response.answers = OnboardingAnswers{};
    return response;
}

// Hours become whole minutes by rounding: 1.5 gives 90, and 0.33 gives 19.8 and so 20. A missing,
// zero or negative time leaves the session's minutes as they were.
OnboardingResponse DemoOnboardingRepository::submitOnboarding(const OnboardingAnswers& answers,
                                                              const std::optional<OnboardingTutor>&)
{
    // The daily time is kept, as the settings keep it; the subject, goal and files are not.
    if (answers.targetStudyHoursPerDay && *answers.targetStudyHoursPerDay > 0)
        plan_->setDailyMinutes(qRound64(*answers.targetStudyHoursPerDay * 60));
    // The reply starts from the fixed one, so it carries default answers and not the submitted
    // ones; only the completion time is added.
    OnboardingResponse response = fetchOnboarding();
    response.completedAt = formatInternetDateTime(clock_->now(), DateTimePrecision::seconds);
    return response;
}

// Returns what the plan session holds now, including a time set by submitOnboarding or
// saveStudyBudget.
std::optional<qint64> DemoOnboardingRepository::fetchStudyBudget() { return plan_->dailyMinutes(); }

qint64 DemoOnboardingRepository::saveStudyBudget(qint64 minutesPerDay)
{
    plan_->setDailyMinutes(minutesPerDay);
    return minutesPerDay;
}

QMap<QString, double> DemoOnboardingRepository::guideMarks()
{
    // While the session is set to ask for the daily time, no guide is reported as marked;
    // otherwise the base class gives the answer.
    if (askingDailyTime())
        return {};
    return OnboardingRepository::guideMarks();
}

} // namespace sorvel
