#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

OcclusionFigureCandidate OcclusionFigureCandidate::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.pageIndex = in.required<qint64>("pageIndex"),
            .regionPt = in.required<OcclusionRegionPt>("regionPt"),
            .pagePt = in.required<OcclusionPageSize>("pagePt"),
            .kind = in.required<QString>("kind"),
            .caption = in.optional<QString>("caption"),
            .heading = in.optional<QString>("heading")};
}

QJsonValue OcclusionFigureCandidate::toJson() const
{
    return json::Writer()
        .set("pageIndex", pageIndex)
        .set("regionPt", regionPt)
        .set("pagePt", pagePt)
        .set("kind", kind)
        .setIfPresent("caption", caption)
        .setIfPresent("heading", heading)
        .value();
}

OcclusionFiguresPage OcclusionFiguresPage::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.pageIndex = in.required<qint64>("pageIndex"),
            .pagePt = in.required<OcclusionPageSize>("pagePt"),
            .candidates = in.required<QList<OcclusionFigureCandidate>>("candidates")};
}

QJsonValue OcclusionFiguresPage::toJson() const
{
    return json::Writer().set("pageIndex", pageIndex).set("pagePt", pagePt).set("candidates", candidates).value();
}

QList<OcclusionFigureCandidate> OcclusionFigureIndex::allCandidates() const
{
    QList<OcclusionFigureCandidate> out;
    for (const OcclusionFiguresPage& page : pages)
        out += page.candidates;
    return out;
}

OcclusionFigureIndex OcclusionFigureIndex::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.pageCount = in.required<qint64>("pageCount"), .pages = in.required<QList<OcclusionFiguresPage>>("pages")};
}

QJsonValue OcclusionFigureIndex::toJson() const
{
    return json::Writer().set("pageCount", pageCount).set("pages", pages).value();
}

OcclusionProposal OcclusionProposal::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.figure = in.required<OcclusionFigure>("figure"),
            .masks = in.required<QList<OcclusionMask>>("masks"),
            .reviewMasks = in.optional<QList<OcclusionMask>>("reviewMasks"),
            .dropped = in.required<QList<OcclusionDroppedText>>("dropped"),
            .engine = in.optional<QString>("engine"),
            .warnings = in.optional<QList<QString>>("warnings")};
}

QJsonValue OcclusionProposal::toJson() const
{
    return json::Writer()
        .set("figure", figure)
        .set("masks", masks)
        .setIfPresent("reviewMasks", reviewMasks)
        .set("dropped", dropped)
        .setIfPresent("engine", engine)
        .setIfPresent("warnings", warnings)
        .value();
}

OcclusionPanel OcclusionPanel::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.regionPt = in.required<OcclusionRegionPt>("regionPt"), .title = in.required<QString>("title")};
}

QJsonValue OcclusionPanel::toJson() const
{
    return json::Writer().set("regionPt", regionPt).set("title", title).value();
}

OcclusionLayout OcclusionLayout::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.panels = in.required<QList<OcclusionPanel>>("panels"), .resolved = in.required<bool>("resolved")};
}

QJsonValue OcclusionLayout::toJson() const
{
    return json::Writer().set("panels", panels).set("resolved", resolved).value();
}

OcclusionDetection OcclusionDetection::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.proposals = in.required<QList<OcclusionProposal>>("proposals"),
            .layout = in.required<OcclusionLayout>("layout")};
}

QJsonValue OcclusionDetection::toJson() const
{
    return json::Writer().set("proposals", proposals).set("layout", layout).value();
}

} // namespace sorvel
