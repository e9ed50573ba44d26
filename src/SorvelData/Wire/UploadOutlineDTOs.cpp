/*
 * Turns the outline items and search hits of an uploaded file into JSON and back. A constant table
 * for each type pairs JSON keys with members, and fromJson and toJson hand that same table to the
 * shared json helpers, so both directions use the same keys. A new member reaches the wire only
 * once its table has a line for it.
 */
#include "SorvelData/Wire/UploadOutlineDTOs.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
constexpr auto pageRangeDTOFields = json::fields(
    json::required("start", &UploadOutlineItemDTO::PageRangeDTO::start),
    json::required("end", &UploadOutlineItemDTO::PageRangeDTO::end));
} // namespace

UploadOutlineItemDTO::PageRangeDTO UploadOutlineItemDTO::PageRangeDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(pageRangeDTOFields, value);
}

QJsonValue UploadOutlineItemDTO::PageRangeDTO::toJson() const
{
    return json::encodeFields(pageRangeDTOFields, *this);
}

namespace {
// Keys marked optional belong to std::optional members and required ones to plain members, so
// changing one side means changing the other. The page range is an object of its own, described by
// the table above.
constexpr auto uploadOutlineItemDTOFields = json::fields(
    json::required("id", &UploadOutlineItemDTO::id),
    json::optional("ordinal", &UploadOutlineItemDTO::ordinal),
    json::optional("title", &UploadOutlineItemDTO::title),
    json::optional("headingPath", &UploadOutlineItemDTO::headingPath),
    json::required("pageRange", &UploadOutlineItemDTO::pageRange),
    json::required("source", &UploadOutlineItemDTO::source),
    json::optional("confidence", &UploadOutlineItemDTO::confidence),
    json::optional("indexVersion", &UploadOutlineItemDTO::indexVersion),
    json::optional("builderVersion", &UploadOutlineItemDTO::builderVersion));
} // namespace

UploadOutlineItemDTO UploadOutlineItemDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(uploadOutlineItemDTOFields, value);
}

QJsonValue UploadOutlineItemDTO::toJson() const
{
    return json::encodeFields(uploadOutlineItemDTOFields, *this);
}

namespace {
// Id, text and score are the required part of a hit. The other members are std::optional, which
// keeps a missing vecScore distinct from a vecScore of 0.
constexpr auto semanticSearchHitDTOFields = json::fields(
    json::required("id", &SemanticSearchHitDTO::id),
    json::optional("chapterId", &SemanticSearchHitDTO::chapterId),
    json::optional("headingPath", &SemanticSearchHitDTO::headingPath),
    json::optional("pageIndices", &SemanticSearchHitDTO::pageIndices),
    json::optional("pageStart", &SemanticSearchHitDTO::pageStart),
    json::optional("pageEnd", &SemanticSearchHitDTO::pageEnd),
    json::optional("position", &SemanticSearchHitDTO::position),
    json::required("text", &SemanticSearchHitDTO::text),
    json::required("score", &SemanticSearchHitDTO::score),
    json::optional("vecScore", &SemanticSearchHitDTO::vecScore),
    json::optional("bm25Score", &SemanticSearchHitDTO::bm25Score));
} // namespace

SemanticSearchHitDTO SemanticSearchHitDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(semanticSearchHitDTOFields, value);
}

QJsonValue SemanticSearchHitDTO::toJson() const
{
    return json::encodeFields(semanticSearchHitDTOFields, *this);
}

} // namespace sorvel
