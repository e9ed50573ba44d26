/*
 * Converts the records that say how a plan task is opened: the launcher, the quiz settings nested
 * in it, and the deep link. A table per record lists its JSON keys and members, and decoding,
 * encoding and hashing all go through it. Decoding starts from the project's own JSON value
 * wrapped in a reader, while encoding produces a Qt value.
 */
#include "SorvelDomain/Plan/PlanTaskLauncher.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// No setting is required, so an empty object is a valid set of settings with nothing chosen. The
// artifact spec embeds this same record, so a key changed here changes the JSON of artifacts as
// well as of launchers.
constexpr auto planTaskQuizLauncherSettingsFields = json::fields(
    json::optional("questionCount", &PlanTaskQuizLauncherSettings::questionCount),
    json::optional("questionFormat", &PlanTaskQuizLauncherSettings::questionFormat),
    json::optional("answerMode", &PlanTaskQuizLauncherSettings::answerMode),
    json::optional("copyVerbatim", &PlanTaskQuizLauncherSettings::copyVerbatim),
    json::optional("grouped", &PlanTaskQuizLauncherSettings::grouped),
    json::optional("targetGroupSize", &PlanTaskQuizLauncherSettings::targetGroupSize),
    json::optional("targetCognitiveMix", &PlanTaskQuizLauncherSettings::targetCognitiveMix),
    json::optional("scope", &PlanTaskQuizLauncherSettings::scope),
    json::optional("chapterId", &PlanTaskQuizLauncherSettings::chapterId),
    json::optional("query", &PlanTaskQuizLauncherSettings::query),
    json::optional("topK", &PlanTaskQuizLauncherSettings::topK),
    json::optional("pageIndices", &PlanTaskQuizLauncherSettings::pageIndices));
} // namespace

PlanTaskQuizLauncherSettings PlanTaskQuizLauncherSettings::fromJson(const json::Value& value)
{
    return json::decodeFields(planTaskQuizLauncherSettingsFields, json::Reader(value));
}

QJsonValue PlanTaskQuizLauncherSettings::toJson() const
{
    return json::encodeFields(planTaskQuizLauncherSettingsFields, *this);
}

size_t qHash(const PlanTaskQuizLauncherSettings& s, size_t seed)
{
    return json::hashFields(planTaskQuizLauncherSettingsFields, s, seed);
}

namespace {
// The kind is the one key a launcher cannot lack. The file and page here are separate from those
// of the deep link, and neither record fills in the other. The chapter, query and page list of a
// quiz sit one level down, under quizSettings.
constexpr auto subjectPlanTaskLauncherFields = json::fields(
    json::required("kind", &SubjectPlanTaskLauncher::kind),
    json::optional("fileHash", &SubjectPlanTaskLauncher::fileHash),
    json::optional("page", &SubjectPlanTaskLauncher::page),
    json::optional("topicId", &SubjectPlanTaskLauncher::topicId),
    json::optional("prompt", &SubjectPlanTaskLauncher::prompt),
    json::optional("quizSettings", &SubjectPlanTaskLauncher::quizSettings));
} // namespace

SubjectPlanTaskLauncher SubjectPlanTaskLauncher::fromJson(const json::Value& value)
{
    return json::decodeFields(subjectPlanTaskLauncherFields, json::Reader(value));
}

QJsonValue SubjectPlanTaskLauncher::toJson() const { return json::encodeFields(subjectPlanTaskLauncherFields, *this); }

size_t qHash(const SubjectPlanTaskLauncher& l, size_t seed)
{
    return json::hashFields(subjectPlanTaskLauncherFields, l, seed);
}

namespace {
// Nothing is required, so a link may name just a tab, or just a quiz. The revisions and the
// deepLinkIsCurrent flag are carried as received: decoding does not compare them with the task's
// own revisions, so a stale link decodes like a current one.
constexpr auto planTaskDeepLinkFields = json::fields(
    json::optional("tab", &PlanTaskDeepLink::tab),
    json::optional("fileHash", &PlanTaskDeepLink::fileHash),
    json::optional("page", &PlanTaskDeepLink::page),
    json::optional("quizId", &PlanTaskDeepLink::quizId),
    json::optional("topicId", &PlanTaskDeepLink::topicId),
    json::optional("artifactSpecHash", &PlanTaskDeepLink::artifactSpecHash),
    json::optional("taskRevision", &PlanTaskDeepLink::taskRevision),
    json::optional("planRevision", &PlanTaskDeepLink::planRevision),
    json::optional("deepLinkIsCurrent", &PlanTaskDeepLink::deepLinkIsCurrent));
} // namespace

PlanTaskDeepLink PlanTaskDeepLink::fromJson(const json::Value& value)
{
    return json::decodeFields(planTaskDeepLinkFields, json::Reader(value));
}

QJsonValue PlanTaskDeepLink::toJson() const { return json::encodeFields(planTaskDeepLinkFields, *this); }

// The revisions are hashed too, so links to the same place from different plan revisions are
// distinct keys.
size_t qHash(const PlanTaskDeepLink& l, size_t seed)
{
    return json::hashFields(planTaskDeepLinkFields, l, seed);
}

} // namespace sorvel
