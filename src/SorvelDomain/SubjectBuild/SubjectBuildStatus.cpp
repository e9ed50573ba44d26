/*
 * Reads, writes and hashes the build report of a subject, and derives from it which source files
 * are in progress and whether the build is still live. One field table per type serves decoding,
 * encoding and hashing alike. Liveness is worked out from the facets' own times and the caller's
 * clock; the times of single files are not consulted.
 */
#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <algorithm>

namespace sorvel {

namespace {

constexpr qint64 liveWindowMs = 600 * 1000;

bool isActiveState(const std::optional<QString>& state)
{
    // An absent state equals neither word, so it is not active; the comparison is case-sensitive.
    return state == QStringLiteral("compiling") || state == QStringLiteral("finalizing");
}

constexpr auto inflightFields = json::fields(
    json::optional("state", &SubjectBuildStatus::Inflight::state),
    json::optional("moduleCount", &SubjectBuildStatus::Inflight::moduleCount),
    json::optional("doneModuleCount", &SubjectBuildStatus::Inflight::doneModuleCount),
    json::optional("sourceLabel", &SubjectBuildStatus::Inflight::sourceLabel),
    json::optional("at", &SubjectBuildStatus::Inflight::at));
} // namespace

SubjectBuildStatus::Inflight SubjectBuildStatus::Inflight::fromJson(const QJsonValue& value)
{
    return json::decodeFields(inflightFields, value);
}

QJsonValue SubjectBuildStatus::Inflight::toJson() const
{
    return json::encodeFields(inflightFields, *this);
}

QList<SubjectBuildStatus::ActiveInflight> SubjectBuildStatus::Facet::activeInflight() const
{
    QList<ActiveInflight> active;
    if (!inflight)
        return active;
    for (auto it = inflight->cbegin(); it != inflight->cend(); ++it) {
        // Key and entry are copied, so the list stays valid after the status is gone.
        if (isActiveState(it.value().state))
            active.append({it.key(), it.value()});
    }
    // Undated entries sort as the earliest instant; keys are unique, so the order is total.
    std::stable_sort(active.begin(), active.end(), [](const ActiveInflight& a, const ActiveInflight& b) {
        // Reached when just one of the two has a time: the undated one goes first.
        if (a.entry.at.has_value() != b.entry.at.has_value())
            return !a.entry.at.has_value();
        // Both or neither have a time here, so checking one is enough to read both. An undated b,
        // a at 10:05 and c at 10:00 come out as b, c, a.
        if (a.entry.at && *a.entry.at != *b.entry.at)
            return *a.entry.at < *b.entry.at;
        return a.fileHash < b.fileHash;
    });
    return active;
}

namespace {
constexpr auto facetFields = json::fields(
    json::optional("state", &SubjectBuildStatus::Facet::state),
    json::optional("count", &SubjectBuildStatus::Facet::count),
    json::optional("moduleCount", &SubjectBuildStatus::Facet::moduleCount),
    json::optional("at", &SubjectBuildStatus::Facet::at),
    json::optional("inflight", &SubjectBuildStatus::Facet::inflight),
    json::optional("reason", &SubjectBuildStatus::Facet::reason),
    json::optional("taskCount", &SubjectBuildStatus::Facet::taskCount));
} // namespace

SubjectBuildStatus::Facet SubjectBuildStatus::Facet::fromJson(const QJsonValue& value)
{
    return json::decodeFields(facetFields, value);
}

QJsonValue SubjectBuildStatus::Facet::toJson() const
{
    return json::encodeFields(facetFields, *this);
}

bool SubjectBuildStatus::isLive(const QDateTime& now) const
{
    if (plan && plan->state == QStringLiteral("served"))
        return false;
    // The mere presence of this facet ends the build, whatever its state says.
    if (ready)
        return false;
    std::optional<QDateTime> latest;
    for (const auto* facet : {&coverage, &objectives, &plan}) {
        // The presence tests come first because the dereferences after them rely on them.
        if (*facet && (*facet)->at && (!latest || *(*facet)->at > *latest))
            latest = (*facet)->at;
    }
    if (!latest)
        return false;
    // The window is open-ended at ten minutes: a latest touch at 10:07 is live at 10:16 (540000
    // ms) but not at 10:17 (600000 ms). A touch later than now gives a negative distance and
    // counts as live.
    return latest->msecsTo(now) < liveWindowMs;
}

namespace {
constexpr auto subjectBuildStatusFields = json::fields(
    json::optional("coverage", &SubjectBuildStatus::coverage),
    json::optional("objectives", &SubjectBuildStatus::objectives),
    json::optional("plan", &SubjectBuildStatus::plan),
    json::optional("ready", &SubjectBuildStatus::ready));
} // namespace

SubjectBuildStatus SubjectBuildStatus::fromJson(const QJsonValue& value)
{
    return json::decodeFields(subjectBuildStatusFields, value);
}

QJsonValue SubjectBuildStatus::toJson() const
{
    return json::encodeFields(subjectBuildStatusFields, *this);
}

size_t qHash(const SubjectBuildStatus::Inflight& e, size_t seed)
{
    // Hashing goes through the codec's table, so a member missing there would count for equality
    // but not for the hash.
    return json::hashFields(inflightFields, e, seed);
}

size_t qHash(const SubjectBuildStatus::Facet& f, size_t seed)
{
    return json::hashFields(facetFields, f, seed);
}

size_t qHash(const SubjectBuildStatus& s, size_t seed)
{
    return json::hashFields(subjectBuildStatusFields, s, seed);
}

} // namespace sorvel
