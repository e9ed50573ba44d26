#pragma once

#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// What the client reads about a subject from the subject's own document. Name, build status, plan
// settings and deletion must be well-formed or the read fails; the binding and manifest fields
// fall back to absent when malformed.
struct SubjectBuildMetadata {
    struct Config {
        std::optional<QString> examDate;
        std::optional<double> targetStudyHoursPerDay;

        static Config fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Config&) const = default;
    };

    struct CorpusPin {
        std::optional<QString> corpusPublicationId;

        static CorpusPin fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const CorpusPin&) const = default;
    };

    struct CorpusGrant {
        std::optional<QString> vertical;

        static CorpusGrant fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const CorpusGrant&) const = default;
    };

    struct PublicationBinding {
        std::optional<QString> publicationId;

        static PublicationBinding fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PublicationBinding&) const = default;
    };

    struct CardsManifest {
        struct ReviewSummary {
            std::optional<qint64> total;

            static ReviewSummary fromJson(const QJsonValue& value);
            QJsonValue toJson() const;
            bool operator==(const ReviewSummary&) const = default;
        };

        std::optional<qint64> count;
        std::optional<ReviewSummary> reviewSummaryV1;

        static CardsManifest fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const CardsManifest&) const = default;
    };

    std::optional<QString> name;
    std::optional<SubjectBuildStatus> buildStatus;
    std::optional<Config> learningPlanConfig;
    // Present and non-empty while the subject is being deleted.
    std::optional<QString> deletionId;
    std::optional<CorpusPin> corpusPin;
    std::optional<CorpusGrant> corpusGrant;
    std::optional<QMap<QString, PublicationBinding>> sourcePublicationBindings;
    std::optional<CardsManifest> cardsManifest;

    // A pinned publication, a granted subject area or any source bound to a publication.
    bool hasCorpusBinding() const;
    // The larger of the manifest's count and its review summary's total; 0 without a manifest.
    qint64 cardCount() const;

    static SubjectBuildMetadata fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectBuildMetadata&) const = default;
};

size_t qHash(const SubjectBuildMetadata& metadata, size_t seed = 0);

} // namespace sorvel
