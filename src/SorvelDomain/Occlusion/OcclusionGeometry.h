#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// Wire records of the image-occlusion exchange. Nothing is clamped, trimmed or validated: values
// pass through as the service sends them.
namespace sorvel {

// A rectangle on a figure image, in fractions of its width and height, origin top-left.
struct OcclusionBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    static OcclusionBox fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionBox&) const = default;
};

// A rectangle on a PDF page in points, origin top-left: (x0, y0) top-left, (x1, y1) bottom-right.
struct OcclusionRegionPt {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;

    static OcclusionRegionPt fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionRegionPt&) const = default;
};

// Size of a PDF page in points.
struct OcclusionPageSize {
    double width = 0;
    double height = 0;

    static OcclusionPageSize fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionPageSize&) const = default;
};

// The detection service's decision on one proposed label ("keep", "review", "exclude").
struct OcclusionSelection {
    QString decision;
    QString reason;
    std::optional<QString> code;

    static OcclusionSelection fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionSelection&) const = default;
};

// One proposed label: a text to cover.
struct OcclusionMask {
    QString id;
    OcclusionBox box;
    QString label;
    std::optional<QString> source;
    std::optional<double> confidence;
    std::optional<OcclusionSelection> selection;

    static OcclusionMask fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionMask&) const = default;
};

// A text read on the figure that is not proposed as a label; it stays visible.
struct OcclusionDroppedText {
    QString text;
    QString reason;
    OcclusionBox box;

    static OcclusionDroppedText fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionDroppedText&) const = default;
};

// A figure image rendered from a PDF region.
struct OcclusionFigure {
    struct Source {
        QString fileHash;
        qint64 pageIndex = 0;
        OcclusionRegionPt regionPt;
        double dpi = 0;

        static Source fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Source&) const = default;
    };

    QString hash;
    qint64 width = 0;
    qint64 height = 0;
    Source source;
    std::optional<QString> caption;

    static OcclusionFigure fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionFigure&) const = default;
};

// Real numbers hash so that 0 and -0, which compare equal, hash alike.
size_t qHash(const OcclusionBox& box, size_t seed = 0);
size_t qHash(const OcclusionRegionPt& region, size_t seed = 0);
size_t qHash(const OcclusionMask& mask, size_t seed = 0);

} // namespace sorvel
