#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// One entry of an uploaded file's outline. Pages count from zero on the wire.
struct UploadOutlineItemDTO {
    struct PageRangeDTO {
        qint64 start = 0;
        qint64 end = 0;

        static PageRangeDTO fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PageRangeDTO&) const = default;
    };

    QString id;
    std::optional<qint64> ordinal;
    std::optional<QString> title;
    std::optional<QList<QString>> headingPath;
    PageRangeDTO pageRange;
    QString source;
    std::optional<double> confidence;
    std::optional<qint64> indexVersion;
    std::optional<QString> builderVersion;

    static UploadOutlineItemDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const UploadOutlineItemDTO&) const = default;
};

// One passage found by a semantic search in an uploaded file. Pages count from zero on the wire.
struct SemanticSearchHitDTO {
    QString id;
    std::optional<QString> chapterId;
    std::optional<QList<QString>> headingPath;
    std::optional<QList<qint64>> pageIndices;
    std::optional<qint64> pageStart;
    std::optional<qint64> pageEnd;
    std::optional<qint64> position;
    QString text;
    double score = 0;
    std::optional<double> vecScore;
    std::optional<double> bm25Score;

    static SemanticSearchHitDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SemanticSearchHitDTO&) const = default;
};

} // namespace sorvel
