#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

OcclusionBox OcclusionBox::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.x = in.required<double>("x"), .y = in.required<double>("y"), .w = in.required<double>("w"),
            .h = in.required<double>("h")};
}

QJsonValue OcclusionBox::toJson() const
{
    return json::Writer().set("x", x).set("y", y).set("w", w).set("h", h).value();
}

OcclusionRegionPt OcclusionRegionPt::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.x0 = in.required<double>("x0"), .y0 = in.required<double>("y0"), .x1 = in.required<double>("x1"),
            .y1 = in.required<double>("y1")};
}

QJsonValue OcclusionRegionPt::toJson() const
{
    return json::Writer().set("x0", x0).set("y0", y0).set("x1", x1).set("y1", y1).value();
}

OcclusionPageSize OcclusionPageSize::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.width = in.required<double>("width"), .height = in.required<double>("height")};
}

QJsonValue OcclusionPageSize::toJson() const
{
    return json::Writer().set("width", width).set("height", height).value();
}

OcclusionSelection OcclusionSelection::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.decision = in.required<QString>("decision"),
            .reason = in.required<QString>("reason"),
            .code = in.optional<QString>("code")};
}

QJsonValue OcclusionSelection::toJson() const
{
    return json::Writer().set("decision", decision).set("reason", reason).setIfPresent("code", code).value();
}

OcclusionMask OcclusionMask::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .box = in.required<OcclusionBox>("box"),
            .label = in.required<QString>("label"),
            .source = in.optional<QString>("source"),
            .confidence = in.optional<double>("confidence"),
            .selection = in.optional<OcclusionSelection>("selection")};
}

QJsonValue OcclusionMask::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("box", box)
        .set("label", label)
        .setIfPresent("source", source)
        .setIfPresent("confidence", confidence)
        .setIfPresent("selection", selection)
        .value();
}

OcclusionDroppedText OcclusionDroppedText::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.text = in.required<QString>("text"),
            .reason = in.required<QString>("reason"),
            .box = in.required<OcclusionBox>("box")};
}

QJsonValue OcclusionDroppedText::toJson() const
{
    return json::Writer().set("text", text).set("reason", reason).set("box", box).value();
}

OcclusionFigure::Source OcclusionFigure::Source::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.fileHash = in.required<QString>("fileHash"),
            .pageIndex = in.required<qint64>("pageIndex"),
            .regionPt = in.required<OcclusionRegionPt>("regionPt"),
            .dpi = in.required<double>("dpi")};
}

QJsonValue OcclusionFigure::Source::toJson() const
{
    return json::Writer()
        .set("fileHash", fileHash)
        .set("pageIndex", pageIndex)
        .set("regionPt", regionPt)
        .set("dpi", dpi)
        .value();
}

OcclusionFigure OcclusionFigure::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.hash = in.required<QString>("hash"),
            .width = in.required<qint64>("width"),
            .height = in.required<qint64>("height"),
            .source = in.required<Source>("source"),
            .caption = in.optional<QString>("caption")};
}

QJsonValue OcclusionFigure::toJson() const
{
    return json::Writer()
        .set("hash", hash)
        .set("width", width)
        .set("height", height)
        .set("source", source)
        .setIfPresent("caption", caption)
        .value();
}

size_t qHash(const OcclusionBox& box, size_t seed)
{
    return qHashMulti(seed, box.x, box.y, box.w, box.h);
}

size_t qHash(const OcclusionRegionPt& region, size_t seed)
{
    return qHashMulti(seed, region.x0, region.y0, region.x1, region.y1);
}

size_t qHash(const OcclusionMask& mask, size_t seed)
{
    const auto& sel = mask.selection;
    return qHashMulti(seed, mask.id, mask.box, mask.label, hashOptional(mask.source), hashOptional(mask.confidence),
                      sel.has_value(), sel ? qHashMulti(0, sel->decision, sel->reason, hashOptional(sel->code)) : 0);
}

} // namespace sorvel
