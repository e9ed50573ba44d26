#pragma once

#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace sorvel {

// What the learning-objectives card and screen show: a status line, the objective modules, and
// which modules today's open tasks touch. Pure values, recomputed whenever a view reads them.
struct LearningObjectivesCardModel {
    // The status of a subject's objectives; the first matching rule of build() decides.
    struct Summary {
        // No objectives yet; sources are being read (module counts summed over the running ones).
        struct Compiling {
            qint64 done = 0;
            qint64 total = 0;
            bool operator==(const Compiling&) const = default;
        };
        struct Published {
            qint64 count = 0;
            qint64 assessed = 0;
            bool operator==(const Published&) const = default;
        };
        // Objectives are published while more sources still run.
        struct PublishedAndCompiling {
            qint64 count = 0;
            qint64 assessed = 0;
            std::optional<QString> fileLabel{};
            qint64 done = 0;
            qint64 total = 0;
            bool finalizing = false;
            bool operator==(const PublishedAndCompiling&) const = default;
        };
        // Every running source is finalizing, or objectives are published but not yet listed
        // (total 0).
        struct Finalizing {
            qint64 total = 0;
            bool operator==(const Finalizing&) const = default;
        };
        struct None {
            bool operator==(const None&) const = default;
        };
        struct Blocked {
            bool operator==(const Blocked&) const = default;
        };
        struct Empty {
            bool operator==(const Empty&) const = default;
        };

        std::variant<Compiling, Published, PublishedAndCompiling, Finalizing, None, Blocked, Empty> value = Empty{};

        bool operator==(const Summary&) const = default;

        // The one-line status.
        QString headline() const;
        // The explanatory sentence under it (the full screen only).
        std::optional<QString> detail() const;
        // Sources are still being worked through (the card's header spinner).
        bool isWorking() const;
        // (done, total) of the segmented bar: only while compiling, or published and compiling
        // but not finalizing.
        std::optional<std::pair<qint64, qint64>> progress() const;
    };

    // One open task's pages in one file.
    struct TaskSpan {
        QString fileHash{};
        qint64 pageStart = 0;
        qint64 pageEnd = 0;
        bool operator==(const TaskSpan&) const = default;
    };

    Summary summary{};
    // The overview's modules in its order; empty without an overview.
    QList<SubjectLoOverview::Module> modules{};
    QSet<QString> todayModuleIds{};

    bool operator==(const LearningObjectivesCardModel&) const = default;

    // `fileNames` maps a build file's id (its hash) to its file name.
    static LearningObjectivesCardModel build(const std::optional<SubjectBuildStatus::Facet>& objectivesFacet,
                                             const std::optional<SubjectLoOverview>& overview,
                                             const QList<TaskSpan>& taskSpans,
                                             const QMap<QString, QString>& fileNames);
    // The server says objectives are published that the overview does not list yet.
    static bool awaitsPublishedObjectives(const std::optional<SubjectBuildStatus::Facet>& objectivesFacet,
                                          const std::optional<SubjectLoOverview>& overview);
};

} // namespace sorvel
