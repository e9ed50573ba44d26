/*
 * Reads the coverage units of a subject's files, nested as response, file and unit, and writes
 * them back. Small records and files use field tables; outline groups, units and the response are
 * read by hand because their keys need fallbacks or depend on one another. Much of a unit is read
 * leniently, so an unusable detail falls back to none or a default while the unit survives. A unit
 * also resolves the state to show for it, and the response turns a pending status into a retry
 * delay.
 */
#include "SorvelDomain/Plan/CoverageUnits.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Both keys are required here, but a unit reads its "doneBy" leniently, so there a record lacking
// one of them counts as none and the unit still decodes.
constexpr auto coverageDoneByFields = json::fields(
    json::required("date", &CoverageDoneBy::date),
    json::required("basis", &CoverageDoneBy::basis));
} // namespace

CoverageDoneBy CoverageDoneBy::fromJson(const QJsonValue& value)
{
    return json::decodeFields(coverageDoneByFields, value);
}

QJsonValue CoverageDoneBy::toJson() const
{
    return json::encodeFields(coverageDoneByFields, *this);
}

size_t qHash(const CoverageDoneBy& d, size_t seed)
{
    return json::hashFields(coverageDoneByFields, d, seed);
}

namespace {
// A hold needs a kind but may be open-ended, with no "until".
constexpr auto coverageUnitHoldFields = json::fields(
    json::required("kind", &CoverageUnitHold::kind),
    json::optional("until", &CoverageUnitHold::until));
} // namespace

CoverageUnitHold CoverageUnitHold::fromJson(const QJsonValue& value)
{
    return json::decodeFields(coverageUnitHoldFields, value);
}

QJsonValue CoverageUnitHold::toJson() const
{
    return json::encodeFields(coverageUnitHoldFields, *this);
}

size_t qHash(const CoverageUnitHold& h, size_t seed)
{
    return json::hashFields(coverageUnitHoldFields, h, seed);
}

CoverageOutlineGroup CoverageOutlineGroup::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The start is read first because it is also the fallback for the end: a group with only
    // "startPage": 12 covers 12 to 12, and one with neither key covers 0 to 0.
    const qint64 startPage = in.lenientValue<qint64>("startPage", 0);
    return {.label = in.lenientValue<QString>("label", {}),
            .startPage = startPage,
            .endPage = in.lenientValue<qint64>("endPage", startPage)};
}

QJsonValue CoverageOutlineGroup::toJson() const
{
    return json::Writer().set("label", label).set("startPage", startPage).set("endPage", endPage).value();
}

size_t qHash(const CoverageOutlineGroup& g, size_t seed)
{
    return qHashMulti(seed, g.label, g.startPage, g.endPage);
}

CoverageUnit CoverageUnit::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    CoverageUnit unit;
    // The id is the one key a unit cannot do without; other absent keys leave an empty, zero or
    // unknown value, or none.
    unit.id = in.required<QString>("id");
    unit.kind = in.lenientValue("kind", CoverageUnitKind::unknown);
    unit.title = in.value<QString>("title", {});
    // One bad heading empties the path rather than leaving a path with a gap.
    unit.headingPath = in.lenientValue<QList<QString>>("headingPath", {});
    unit.pageStart = in.value<qint64>("pageStart", 0);
    // Relies on pageStart having been set on the line before: a unit with "pageStart": 7 and no
    // end is the single page 7.
    unit.pageEnd = in.value<qint64>("pageEnd", unit.pageStart);
    unit.estimatedMinutes = in.lenientValue<double>("estimatedMinutes", 0);
    unit.moduleLabel = in.lenient<QString>("moduleLabel");
    unit.sourceTitle = in.lenient<QString>("sourceTitle");
    unit.documentSequence = in.lenient<qint64>("documentSequence");
    unit.unitSequence = in.lenient<qint64>("unitSequence");
    unit.status = in.lenientValue("status", CoverageUnitStatus::unknown);
    unit.completedAt = in.lenient<QString>("completedAt");
    unit.sourceId = in.lenient<QString>("sourceId");
    unit.held = in.lenient<CoverageUnitHold>("held");
    unit.finishBy = in.lenient<QString>("finishBy");
    // Records that the key was sent, which finishBy alone cannot tell: with "finishBy": 5 the
    // lenient read gives none, just as for an absent key, but this flag is true.
    unit.finishByServed = in.contains("finishBy");
    unit.focusIds = in.lenientValue<QList<QString>>("focusIds", {});
    unit.forecastDate = in.lenient<QString>("forecastDate");
    unit.doneBy = in.lenient<CoverageDoneBy>("doneBy");
    unit.readAt = in.lenient<QString>("readAt");
    unit.checkCount = in.lenient<qint64>("checkCount");
    unit.mapState = in.lenient<CoverageMapState>("mapState");
    return unit;
}

QJsonValue CoverageUnit::toJson() const
{
    // Plain members are written even when empty or zero, while optional ones leave out their key
    // when they hold nothing.
    return json::Writer()
        .set("id", id)
        .set("kind", kind)
        .set("title", title)
        .set("headingPath", headingPath)
        .set("pageStart", pageStart)
        .set("pageEnd", pageEnd)
        .set("estimatedMinutes", estimatedMinutes)
        .setIfPresent("moduleLabel", moduleLabel)
        .setIfPresent("sourceTitle", sourceTitle)
        .setIfPresent("documentSequence", documentSequence)
        .setIfPresent("unitSequence", unitSequence)
        .set("status", status)
        .setIfPresent("completedAt", completedAt)
        .setIfPresent("sourceId", sourceId)
        .setIfPresent("held", held)
        .setIfPresent("finishBy", finishBy)
        .set("focusIds", focusIds)
        .setIfPresent("forecastDate", forecastDate)
        .setIfPresent("doneBy", doneBy)
        .setIfPresent("readAt", readAt)
        .setIfPresent("checkCount", checkCount)
        .setIfPresent("mapState", mapState)
        .value();
}

CoverageMapState CoverageUnit::effectiveMapState() const
{
    // A known map state wins over the status: mapState read with status completed gives read. An
    // unknown one is treated like an absent one, so with status checked the result is checked.
    if (mapState && *mapState != CoverageMapState::unknown)
        return *mapState;
    // Checked and completed share one map state. A unit merely started still shows as new, as does
    // one whose status is unknown.
    switch (status) {
    case CoverageUnitStatus::read:
        return CoverageMapState::read;
    case CoverageUnitStatus::checked:
    case CoverageUnitStatus::completed:
        return CoverageMapState::checked;
    case CoverageUnitStatus::notStarted:
    case CoverageUnitStatus::unstarted:
    case CoverageUnitStatus::started:
    case CoverageUnitStatus::unknown:
        break;
    }
    return CoverageMapState::new_;
}

size_t qHash(const CoverageUnit& u, size_t seed)
{
    // The members are hashed in four groups, each result seeding the next call. Passing the
    // original seed again would lose the groups before it.
    seed = qHashMulti(seed, u.id, u.kind, u.title, u.headingPath, u.pageStart, u.pageEnd, u.estimatedMinutes);
    seed = qHashMulti(seed, hashOptional(u.moduleLabel), hashOptional(u.sourceTitle), hashOptional(u.documentSequence),
                      hashOptional(u.unitSequence), u.status, hashOptional(u.completedAt), hashOptional(u.sourceId));
    // The served flag is hashed beside finishBy, so units differing only in whether the key was
    // sent can hash apart.
    seed = qHashMulti(seed, hashOptional(u.held), hashOptional(u.finishBy), u.finishByServed, u.focusIds,
                      hashOptional(u.forecastDate), hashOptional(u.doneBy), hashOptional(u.readAt));
    return qHashMulti(seed, hashOptional(u.checkCount), hashOptional(u.mapState));
}

namespace {
// A file has to carry its hash and its units; titles, outline and the rest may be absent.
constexpr auto coverageUnitsFileFields = json::fields(
    json::required("fileHash", &CoverageUnitsFile::fileHash),
    json::optional("sourceId", &CoverageUnitsFile::sourceId),
    json::optional("fileTitle", &CoverageUnitsFile::fileTitle),
    json::optional("doneBy", &CoverageUnitsFile::doneBy),
    json::required("units", &CoverageUnitsFile::units),
    json::optional("outline", &CoverageUnitsFile::outline),
    json::optional("questionPdf", &CoverageUnitsFile::questionPdf));
} // namespace

CoverageUnitsFile CoverageUnitsFile::fromJson(const QJsonValue& value)
{
    return json::decodeFields(coverageUnitsFileFields, value);
}

QJsonValue CoverageUnitsFile::toJson() const
{
    return json::encodeFields(coverageUnitsFileFields, *this);
}

size_t qHash(const CoverageUnitsFile& f, size_t seed)
{
    return json::hashFields(coverageUnitsFileFields, f, seed);
}

CoverageUnitsResponse CoverageUnitsResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // An absent "files" gives an empty list, so a pending reply can be read before there are files
    // to list.
    CoverageUnitsResponse response{.files = in.value<QList<CoverageUnitsFile>>("files", {})};
    // The reply keys share the object; a status that is not text counts as none.
    if (in.lenient<QString>("status") == QLatin1StringView("pending")) {
        // Only a positive delay is used: 2500 stays 2500, while 0, -5, an absent value or one that
        // is not a number gives defaultPendingRetryMs. A pending response thus holds a delay above
        // what the server sent as zero or less, and pendingRetryMs is left untouched for other
        // statuses.
        const auto retryAfter = in.lenient<qint64>("retryAfterMs");
        response.pendingRetryMs = retryAfter && *retryAfter > 0 ? *retryAfter : defaultPendingRetryMs;
    }
    return response;
}

QJsonValue CoverageUnitsResponse::toJson() const
{
    return json::Writer().set("files", files).value();
}

size_t qHash(const CoverageUnitsResponse& r, size_t seed)
{
    // The delay takes part in the hash, so a pending and a settled reply with the same files can
    // hash apart.
    return qHashMulti(seed, r.files, hashOptional(r.pendingRetryMs));
}

} // namespace sorvel
