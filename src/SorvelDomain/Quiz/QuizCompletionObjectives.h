#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/QuizCompletionAvailability.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// How a completed quiz changed the learner's mastery of the objectives it assessed: the state of
// the server's update, the objectives, and the current and baseline progress the change is measured
// between. Strict; texts compare by canonical equivalence.
struct QuizCompletionObjectives {
    enum class Status { pending, settled, unavailable };

    struct Assessed {
        QString loId{};
        QString text{};
        std::optional<QString> moduleLabel{};

        const QString& id() const { return loId; }

        static Assessed fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Assessed& other) const;
    };

    struct Progress {
        struct Objective {
            QString loId{};
            // A fraction, 1 for 100 percent; known only when measured.
            std::optional<double> mastery{};
            bool masteryMeasured = false;
            std::optional<QString> commandWord{};
            std::optional<qint64> pageStart{};
            std::optional<qint64> pageEnd{};

            // The mastery when it is measured and present.
            std::optional<double> knownMastery() const;

            static Objective fromJson(const QJsonValue& value);
            QJsonValue toJson() const;
            bool operator==(const Objective& other) const;
        };

        QList<Objective> los;

        static Progress fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Progress& other) const;
    };

    Status status = Status::pending;
    QList<Assessed> assessed;
    std::optional<Progress> current;
    std::optional<Progress> baseline;

    static QuizCompletionObjectives fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizCompletionObjectives& other) const;
};

SORVEL_ENUM_STRINGS(QuizCompletionObjectives::Status, {QuizCompletionObjectives::Status::pending, "pending"},
                    {QuizCompletionObjectives::Status::settled, "settled"},
                    {QuizCompletionObjectives::Status::unavailable, "unavailable"})

size_t qHash(const QuizCompletionObjectives::Assessed& assessed, size_t seed = 0);
size_t qHash(const QuizCompletionObjectives::Progress::Objective& objective, size_t seed = 0);
size_t qHash(const QuizCompletionObjectives::Progress& progress, size_t seed = 0);
size_t qHash(const QuizCompletionObjectives& objectives, size_t seed = 0);

using QuizCompletionObjectivesResult = QuizCompletionAvailability<QuizCompletionObjectives>;

} // namespace sorvel
