/*
 * Maps the figure index and the detection result to and from JSON through one constant field table
 * per struct. Both directions read the same table, so a key is spelled once, and a member missing
 * from its table is neither read nor written. The structs nest: an index holds pages of
 * candidates, and a detection holds proposals beside a layout. Apart from flattening the index
 * into one candidate list, nothing here interprets the values; OcclusionQueueRules::planFigure
 * does that for proposals.
 */
#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The two optional entries are the std::optional members, so a candidate without a caption or
// heading stays distinct from one with an empty text. Changing a member between plain and optional
// goes together with changing its entry here.
constexpr auto occlusionFigureCandidateFields = json::fields(
    json::required("pageIndex", &OcclusionFigureCandidate::pageIndex),
    json::required("regionPt", &OcclusionFigureCandidate::regionPt),
    json::required("pagePt", &OcclusionFigureCandidate::pagePt),
    json::required("kind", &OcclusionFigureCandidate::kind),
    json::optional("caption", &OcclusionFigureCandidate::caption),
    json::optional("heading", &OcclusionFigureCandidate::heading));
} // namespace

OcclusionFigureCandidate OcclusionFigureCandidate::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionFigureCandidateFields, value);
}

QJsonValue OcclusionFigureCandidate::toJson() const
{
    return json::encodeFields(occlusionFigureCandidateFields, *this);
}

namespace {
// The page index and size stand both here and on each candidate; the two are separate values, and
// this code does not compare them.
constexpr auto occlusionFiguresPageFields = json::fields(
    json::required("pageIndex", &OcclusionFiguresPage::pageIndex),
    json::required("pagePt", &OcclusionFiguresPage::pagePt),
    json::required("candidates", &OcclusionFiguresPage::candidates));
} // namespace

OcclusionFiguresPage OcclusionFiguresPage::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionFiguresPageFields, value);
}

QJsonValue OcclusionFiguresPage::toJson() const
{
    return json::encodeFields(occlusionFiguresPageFields, *this);
}

// Pages are appended in stored order with no sorting, no removal of duplicates and no filter on
// kind. Pages with 2, 0 and 3 candidates give a list of 5.
QList<OcclusionFigureCandidate> OcclusionFigureIndex::allCandidates() const
{
    QList<OcclusionFigureCandidate> out;
    for (const OcclusionFiguresPage& page : pages)
        out += page.candidates;
    return out;
}

namespace {
// The page count is a value of its own, not derived from the length of the page list.
constexpr auto occlusionFigureIndexFields = json::fields(
    json::required("pageCount", &OcclusionFigureIndex::pageCount),
    json::required("pages", &OcclusionFigureIndex::pages));
} // namespace

OcclusionFigureIndex OcclusionFigureIndex::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionFigureIndexFields, value);
}

QJsonValue OcclusionFigureIndex::toJson() const
{
    return json::encodeFields(occlusionFigureIndexFields, *this);
}

namespace {
// planFigure reads absent review masks as an empty list, and absent warnings, like an empty list,
// as a finished label check. The order of the dropped texts matters, because planFigure builds
// their ids from their positions.
constexpr auto occlusionProposalFields = json::fields(
    json::required("figure", &OcclusionProposal::figure),
    json::required("masks", &OcclusionProposal::masks),
    json::optional("reviewMasks", &OcclusionProposal::reviewMasks),
    json::required("dropped", &OcclusionProposal::dropped),
    json::optional("engine", &OcclusionProposal::engine),
    json::optional("warnings", &OcclusionProposal::warnings));
} // namespace

OcclusionProposal OcclusionProposal::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionProposalFields, value);
}

QJsonValue OcclusionProposal::toJson() const
{
    return json::encodeFields(occlusionProposalFields, *this);
}

namespace {
// The title is a plain string, so a panel without one carries an empty text rather than no value.
constexpr auto occlusionPanelFields = json::fields(
    json::required("regionPt", &OcclusionPanel::regionPt),
    json::required("title", &OcclusionPanel::title));
} // namespace

OcclusionPanel OcclusionPanel::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionPanelFields, value);
}

QJsonValue OcclusionPanel::toJson() const
{
    return json::encodeFields(occlusionPanelFields, *this);
}

namespace {
// Panels are matched to proposals by position, but the proposals live in OcclusionDetection, so
// this table cannot tie the two lengths together. Reordering one list means reordering the other.
constexpr auto occlusionLayoutFields = json::fields(
    json::required("panels", &OcclusionLayout::panels),
    json::required("resolved", &OcclusionLayout::resolved));
} // namespace

OcclusionLayout OcclusionLayout::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionLayoutFields, value);
}

QJsonValue OcclusionLayout::toJson() const
{
    return json::encodeFields(occlusionLayoutFields, *this);
}

namespace {
// Proposals and layout are both required, since the layout's panels mean nothing without the
// proposals they are paired with.
constexpr auto occlusionDetectionFields = json::fields(
    json::required("proposals", &OcclusionDetection::proposals),
    json::required("layout", &OcclusionDetection::layout));
} // namespace

OcclusionDetection OcclusionDetection::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionDetectionFields, value);
}

QJsonValue OcclusionDetection::toJson() const
{
    return json::encodeFields(occlusionDetectionFields, *this);
}

} // namespace sorvel
