#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <algorithm>

namespace sorvel {

namespace {

constexpr qint64 liveWindowMs = 600 * 1000;

bool isActiveState(const std::optional<QString>& state)
{
    return state == QStringLiteral("compiling") || state == QStringLiteral("finalizing");
}

} // namespace

SubjectBuildStatus::Inflight SubjectBuildStatus::Inflight::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.state = in.optional<QString>("state"),
            .moduleCount = in.optional<qint64>("moduleCount"),
            .doneModuleCount = in.optional<qint64>("doneModuleCount"),
            .sourceLabel = in.optional<QString>("sourceLabel"),
            .at = in.optional<QDateTime>("at")};
}

QJsonValue SubjectBuildStatus::Inflight::toJson() const
{
    return json::Writer()
        .setIfPresent("state", state)
        .setIfPresent("moduleCount", moduleCount)
        .setIfPresent("doneModuleCount", doneModuleCount)
        .setIfPresent("sourceLabel", sourceLabel)
        .setIfPresent("at", at)
        .value();
}

QList<SubjectBuildStatus::ActiveInflight> SubjectBuildStatus::Facet::activeInflight() const
{
    QList<ActiveInflight> active;
    if (!inflight)
        return active;
    for (auto it = inflight->cbegin(); it != inflight->cend(); ++it) {
        if (isActiveState(it.value().state))
            active.append({it.key(), it.value()});
    }
    // Undated entries sort as the earliest instant; keys are unique, so the order is total.
    std::stable_sort(active.begin(), active.end(), [](const ActiveInflight& a, const ActiveInflight& b) {
        if (a.entry.at.has_value() != b.entry.at.has_value())
            return !a.entry.at.has_value();
        if (a.entry.at && *a.entry.at != *b.entry.at)
            return *a.entry.at < *b.entry.at;
        return a.fileHash < b.fileHash;
    });
    return active;
}

SubjectBuildStatus::Facet SubjectBuildStatus::Facet::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.state = in.optional<QString>("state"),
            .count = in.optional<qint64>("count"),
            .moduleCount = in.optional<qint64>("moduleCount"),
            .at = in.optional<QDateTime>("at"),
            .inflight = in.optional<QMap<QString, Inflight>>("inflight"),
            .reason = in.optional<QString>("reason"),
            .taskCount = in.optional<qint64>("taskCount")};
}

QJsonValue SubjectBuildStatus::Facet::toJson() const
{
    return json::Writer()
        .setIfPresent("state", state)
        .setIfPresent("count", count)
        .setIfPresent("moduleCount", moduleCount)
        .setIfPresent("at", at)
        .setIfPresent("inflight", inflight)
        .setIfPresent("reason", reason)
        .setIfPresent("taskCount", taskCount)
        .value();
}

bool SubjectBuildStatus::isLive(const QDateTime& now) const
{
    if (plan && plan->state == QStringLiteral("served"))
        return false;
    if (ready)
        return false;
    std::optional<QDateTime> latest;
    for (const auto* facet : {&coverage, &objectives, &plan}) {
        if (*facet && (*facet)->at && (!latest || *(*facet)->at > *latest))
            latest = (*facet)->at;
    }
    if (!latest)
        return false;
    return latest->msecsTo(now) < liveWindowMs;
}

SubjectBuildStatus SubjectBuildStatus::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.coverage = in.optional<Facet>("coverage"),
            .objectives = in.optional<Facet>("objectives"),
            .plan = in.optional<Facet>("plan"),
            .ready = in.optional<Facet>("ready")};
}

QJsonValue SubjectBuildStatus::toJson() const
{
    return json::Writer()
        .setIfPresent("coverage", coverage)
        .setIfPresent("objectives", objectives)
        .setIfPresent("plan", plan)
        .setIfPresent("ready", ready)
        .value();
}

size_t qHash(const SubjectBuildStatus::Inflight& e, size_t seed)
{
    return qHashMulti(seed, hashOptional(e.state), hashOptional(e.moduleCount), hashOptional(e.doneModuleCount),
                      hashOptional(e.sourceLabel), hashOptional(e.at));
}

size_t qHash(const SubjectBuildStatus::Facet& f, size_t seed)
{
    seed = qHashMulti(seed, hashOptional(f.state), hashOptional(f.count), hashOptional(f.moduleCount),
                      hashOptional(f.at));
    seed = f.inflight ? hashUnordered(*f.inflight, qHashMulti(seed, true)) : qHashMulti(seed, false);
    return qHashMulti(seed, hashOptional(f.reason), hashOptional(f.taskCount));
}

size_t qHash(const SubjectBuildStatus& s, size_t seed)
{
    return qHashMulti(seed, hashOptional(s.coverage), hashOptional(s.objectives), hashOptional(s.plan),
                      hashOptional(s.ready));
}

} // namespace sorvel
