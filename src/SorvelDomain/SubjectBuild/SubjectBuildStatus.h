#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// The back end's report on preparing a new subject, one facet per stage. Stage words and reason
// codes are open text compared exactly ("mapping", "compiling", "published", "served", ...).
struct SubjectBuildStatus {
    // Progress of one source file within a facet.
    struct Inflight {
        std::optional<QString> state;
        std::optional<qint64> moduleCount;
        std::optional<qint64> doneModuleCount;
        std::optional<QString> sourceLabel;
        std::optional<QDateTime> at;

        static Inflight fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Inflight&) const = default;
    };

    struct ActiveInflight {
        QString fileHash;
        Inflight entry;
        bool operator==(const ActiveInflight&) const = default;
    };

    struct Facet {
        std::optional<QString> state;
        std::optional<qint64> count;
        std::optional<qint64> moduleCount;
        std::optional<QDateTime> at;
        // Keyed by the source file's hash.
        std::optional<QMap<QString, Inflight>> inflight;
        std::optional<QString> reason;
        std::optional<qint64> taskCount;

        // The sources still being worked on ("compiling" or "finalizing"), ordered by their time
        // (undated first) and then by file hash.
        QList<ActiveInflight> activeInflight() const;
        bool hasActiveInflight() const { return !activeInflight().isEmpty(); }

        static Facet fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Facet&) const = default;
    };

    std::optional<Facet> coverage;
    std::optional<Facet> objectives;
    std::optional<Facet> plan;
    std::optional<Facet> ready;

    // Whether the back end is still building: not once the plan is served or the first tasks are
    // ready; otherwise while coverage, objectives or plan was touched less than ten minutes ago.
    bool isLive(const QDateTime& now) const;

    // Every key is optional; a value of the wrong kind fails the whole status.
    static SubjectBuildStatus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectBuildStatus&) const = default;
};

size_t qHash(const SubjectBuildStatus::Inflight& inflight, size_t seed = 0);
size_t qHash(const SubjectBuildStatus::Facet& facet, size_t seed = 0);
size_t qHash(const SubjectBuildStatus& status, size_t seed = 0);

} // namespace sorvel
