#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Every learning objective of a subject by module, with the learner's mastery and the server's counts
// of measured objectives. Decoding is strict: a missing, null or wrongly typed required member fails
// the whole overview; unknown members are ignored. Lists keep the server's order and the counts are
// never checked against them. Absent optionals are left out when encoding.
struct SubjectLoOverview {
    // One learning objective; its identity is `loId`.
    struct Objective {
        QString loId{};
        QString text{};        // the objective sentence
        QString commandWord{}; // the word the sentence is built around; may be empty
        double mastery = 0;  // the server's scale, a fraction of 1; present even when not measured
        bool masteryMeasured = false;
        std::optional<qint64> pageStart{}; // zero-based first page of its span
        std::optional<qint64> pageEnd{};   // zero-based last page

        static Objective fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Objective&) const = default;
    };

    // A group of sections of one source; its identity is `moduleId`.
    struct Module {
        QString moduleId{};
        std::optional<QString> moduleLabel{};
        std::optional<QString> sourceLabel{};
        std::optional<QString> fileHash{};
        std::optional<qint64> ordinal{}; // position in its source
        std::optional<qint64> pageStart{};
        std::optional<qint64> pageEnd{};
        qint64 loCount = 0;
        qint64 measuredLoCount = 0;
        std::optional<double> avgMastery{};
        QList<Objective> los{};

        static Module fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Module&) const = default;
    };

    qint64 moduleCount = 0;
    qint64 loCount = 0;
    qint64 measuredLoCount = 0;
    QList<Module> modules{};

    static SubjectLoOverview fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectLoOverview&) const = default;
};

size_t qHash(const SubjectLoOverview::Objective& objective, size_t seed = 0);
size_t qHash(const SubjectLoOverview::Module& module, size_t seed = 0);
size_t qHash(const SubjectLoOverview& overview, size_t seed = 0);

} // namespace sorvel
