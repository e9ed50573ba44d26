#pragma once

#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// A figure found on a PDF page.
struct OcclusionFigureCandidate {
    qint64 pageIndex = 0;
    OcclusionRegionPt regionPt;
    OcclusionPageSize pagePt;
    // The occlusion flow takes only "image" candidates.
    QString kind;
    std::optional<QString> caption;
    std::optional<QString> heading;

    static OcclusionFigureCandidate fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionFigureCandidate&) const = default;
};

// The candidates found on one page.
struct OcclusionFiguresPage {
    qint64 pageIndex = 0;
    OcclusionPageSize pagePt;
    QList<OcclusionFigureCandidate> candidates;

    static OcclusionFiguresPage fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionFiguresPage&) const = default;
};

// The figure index of one PDF.
struct OcclusionFigureIndex {
    qint64 pageCount = 0;
    QList<OcclusionFiguresPage> pages;

    // Every candidate, page by page, in the service's order.
    QList<OcclusionFigureCandidate> allCandidates() const;

    static OcclusionFigureIndex fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionFigureIndex&) const = default;
};

// One proposed occlusion of a figure, or of one panel of it.
struct OcclusionProposal {
    OcclusionFigure figure;
    QList<OcclusionMask> masks;
    std::optional<QList<OcclusionMask>> reviewMasks;
    QList<OcclusionDroppedText> dropped;
    std::optional<QString> engine;
    // A non-empty list means the label check did not finish on this figure.
    std::optional<QList<QString>> warnings;

    static OcclusionProposal fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionProposal&) const = default;
};

struct OcclusionPanel {
    OcclusionRegionPt regionPt;
    QString title;

    static OcclusionPanel fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionPanel&) const = default;
};

// Panel at position i belongs to the proposal at position i.
struct OcclusionLayout {
    QList<OcclusionPanel> panels;
    bool resolved = false;

    static OcclusionLayout fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionLayout&) const = default;
};

// The detection result of one figure.
struct OcclusionDetection {
    QList<OcclusionProposal> proposals;
    OcclusionLayout layout;

    static OcclusionDetection fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionDetection&) const = default;
};

} // namespace sorvel
