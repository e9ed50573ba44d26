#pragma once

#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"

#include <QLatin1StringView>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace sorvel {

struct CoverageUnitsFile;
struct SetFile;

// The roles a file gets when it enters the plan.
struct PlanEntryRole {
    // Practice questions or exercises.
    static constexpr QLatin1StringView practice{"practice"};
    // The main reading material.
    static constexpr QLatin1StringView primaryReading{"primary_reading"};

    static QString forPractice(bool isPractice);
};

// One file that add-all-to-plan puts into the plan, with the role it gets there.
struct AddAllToPlanRow {
    QString fileHash{};
    // The id of the file's entry in the plan structure.
    QString sourceId{};
    QString role{};

    bool operator==(const AddAllToPlanRow&) const = default;

    // The files that hold only practice material: marked as question files, or whose units include
    // a question section and are all questions, answer keys or solutions.
    static QSet<QString> practiceOnlyFileHashes(const QList<CoverageUnitsFile>& files);
    // One row per study file kept in the library, in the order given; none at all unless every
    // study file is out of the plan.
    static QList<AddAllToPlanRow> makeRows(const QList<SetFile>& files,
                                           const QMap<QString, SetFileSchedule>& schedules,
                                           const QSet<QString>& practiceOnly);
};

size_t qHash(const AddAllToPlanRow& row, size_t seed = 0);

// What an add-all-to-plan changed, so that it can be undone, and the schedules it left.
struct AddedPlanRows {
    // One plan-structure entry whose role the add changed.
    struct Row {
        QString sourceId{};
        // The entry's role, role origin and required flag after the add.
        QString role{};
        std::optional<QString> roleOrigin{};
        std::optional<bool> required{};
        // The entry's values before the add, for those of priorKeys() it had.
        QMap<QString, AnyCodable> prior{};

        bool operator==(const Row&) const = default;
    };

    // In the order of the entries in the plan structure.
    QList<Row> rows{};
    // Every file's schedule as the saved structure gives it, by file hash.
    QMap<QString, SetFileSchedule> schedules{};

    bool operator==(const AddedPlanRows&) const = default;

    // The entry keys an add records and an undo restores: role, roleOrigin, required,
    // roleUpdatedAt.
    static const QList<QString>& priorKeys();
};

size_t qHash(const AddedPlanRows::Row& row, size_t seed = 0);
size_t qHash(const AddedPlanRows& added, size_t seed = 0);

} // namespace sorvel
