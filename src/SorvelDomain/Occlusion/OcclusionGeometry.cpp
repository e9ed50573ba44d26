/*
 * Maps the basic occlusion values, from boxes and page regions up to masks and whole figures, to
 * and from JSON through one constant field table per struct. The same table serves reading and
 * writing, so the two cannot disagree on a key. For boxes, regions and masks it also drives the
 * hash, so an edit to one of those tables affects three things at once. Larger values contain
 * smaller ones: a mask holds a box and perhaps a selection, and a figure holds its source, which
 * holds a region.
 */
#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// This table also feeds qHash for boxes, which in turn enters the hash of a visible text.
constexpr auto occlusionBoxFields = json::fields(
    json::required("x", &OcclusionBox::x),
    json::required("y", &OcclusionBox::y),
    json::required("w", &OcclusionBox::w),
    json::required("h", &OcclusionBox::h));
} // namespace

OcclusionBox OcclusionBox::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionBoxFields, value);
}

QJsonValue OcclusionBox::toJson() const
{
    return json::encodeFields(occlusionBoxFields, *this);
}

namespace {
// The region is stored under four coordinate keys rather than the x, y, w, h of a box, so the two
// JSON shapes are not interchangeable. This table feeds the hash as well.
constexpr auto occlusionRegionPtFields = json::fields(
    json::required("x0", &OcclusionRegionPt::x0),
    json::required("y0", &OcclusionRegionPt::y0),
    json::required("x1", &OcclusionRegionPt::x1),
    json::required("y1", &OcclusionRegionPt::y1));
} // namespace

OcclusionRegionPt OcclusionRegionPt::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionRegionPtFields, value);
}

QJsonValue OcclusionRegionPt::toJson() const
{
    return json::encodeFields(occlusionRegionPtFields, *this);
}

namespace {
// Width and height are both required; a page size has no partial form.
constexpr auto occlusionPageSizeFields = json::fields(
    json::required("width", &OcclusionPageSize::width),
    json::required("height", &OcclusionPageSize::height));
} // namespace

OcclusionPageSize OcclusionPageSize::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionPageSizeFields, value);
}

QJsonValue OcclusionPageSize::toJson() const
{
    return json::encodeFields(occlusionPageSizeFields, *this);
}

namespace {
// planFigure compares the decision exactly, so "Keep" is not "keep", whereas it matches the reason
// by its beginning after trimming and lower-casing. Both strings therefore have to pass through
// here unaltered. The code is optional, and planFigure does not consult it.
constexpr auto occlusionSelectionFields = json::fields(
    json::required("decision", &OcclusionSelection::decision),
    json::required("reason", &OcclusionSelection::reason),
    json::optional("code", &OcclusionSelection::code));
} // namespace

OcclusionSelection OcclusionSelection::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionSelectionFields, value);
}

QJsonValue OcclusionSelection::toJson() const
{
    return json::encodeFields(occlusionSelectionFields, *this);
}

namespace {
// The selection is optional because its absence carries meaning: planFigure keeps such a mask when
// it is among the proposal's masks, and passes over it when it is among the review masks. Id, box
// and label are required, since a visible text made from an excluded mask copies all three.
constexpr auto occlusionMaskFields = json::fields(
    json::required("id", &OcclusionMask::id),
    json::required("box", &OcclusionMask::box),
    json::required("label", &OcclusionMask::label),
    json::optional("source", &OcclusionMask::source),
    json::optional("confidence", &OcclusionMask::confidence),
    json::optional("selection", &OcclusionMask::selection));
} // namespace

OcclusionMask OcclusionMask::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionMaskFields, value);
}

QJsonValue OcclusionMask::toJson() const
{
    return json::encodeFields(occlusionMaskFields, *this);
}

namespace {
// A dropped text has no id key; planFigure numbers these texts by position instead. The reason is
// required because it decides the category under which the text is counted.
constexpr auto occlusionDroppedTextFields = json::fields(
    json::required("text", &OcclusionDroppedText::text),
    json::required("reason", &OcclusionDroppedText::reason),
    json::required("box", &OcclusionDroppedText::box));
} // namespace

OcclusionDroppedText OcclusionDroppedText::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionDroppedTextFields, value);
}

QJsonValue OcclusionDroppedText::toJson() const
{
    return json::encodeFields(occlusionDroppedTextFields, *this);
}

namespace {
// The source ties a figure to the place it was cut from: a file hash, a page index, a region on
// that page and a resolution. It is a nested struct with a table of its own, so its keys form a
// separate object under the figure's "source" key.
constexpr auto sourceFields = json::fields(
    json::required("fileHash", &OcclusionFigure::Source::fileHash),
    json::required("pageIndex", &OcclusionFigure::Source::pageIndex),
    json::required("regionPt", &OcclusionFigure::Source::regionPt),
    json::required("dpi", &OcclusionFigure::Source::dpi));
} // namespace

OcclusionFigure::Source OcclusionFigure::Source::fromJson(const QJsonValue& value)
{
    return json::decodeFields(sourceFields, value);
}

QJsonValue OcclusionFigure::Source::toJson() const
{
    return json::encodeFields(sourceFields, *this);
}

namespace {
// Only the caption may be absent. The whole figure is copied from the proposal into the create
// request by OcclusionCommitPlan::of, so a key changed here alters both the detection result that
// is read and the request that is sent.
constexpr auto occlusionFigureFields = json::fields(
    json::required("hash", &OcclusionFigure::hash),
    json::required("width", &OcclusionFigure::width),
    json::required("height", &OcclusionFigure::height),
    json::required("source", &OcclusionFigure::source),
    json::optional("caption", &OcclusionFigure::caption));
} // namespace

OcclusionFigure OcclusionFigure::fromJson(const QJsonValue& value)
{
    return json::decodeFields(occlusionFigureFields, value);
}

QJsonValue OcclusionFigure::toJson() const
{
    return json::encodeFields(occlusionFigureFields, *this);
}

// The hash walks the JSON table instead of naming the members again, so a field added to the table
// is hashed without an edit here. The same goes for the two hashes below.
size_t qHash(const OcclusionBox& box, size_t seed)
{
    return json::hashFields(occlusionBoxFields, box, seed);
}

size_t qHash(const OcclusionRegionPt& region, size_t seed)
{
    return json::hashFields(occlusionRegionPtFields, region, seed);
}

// Optional fields are part of the table too, so source, confidence and selection take part in the
// hash beside id, box and label.
size_t qHash(const OcclusionMask& mask, size_t seed)
{
    return json::hashFields(occlusionMaskFields, mask, seed);
}

} // namespace sorvel
