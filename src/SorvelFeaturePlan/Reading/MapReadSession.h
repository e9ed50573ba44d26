#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SubjectPlanRepository;

// A Book map section opened for reading.
struct MapSectionRead {
    QString fileHash{};
    QString unitId{};
    QString title{};
    qint64 pageStart = 0;
    qint64 pageEnd = 0;
    qint64 estimatedMinutes = 0;
    bool creditable = false;
    std::optional<qint64> observedProgressResetGeneration{};

    bool operator==(const MapSectionRead&) const = default;
};

// The read of a Book map section, which reports itself to the planner when saved. So far it holds
// what the reading session gives it; saving comes with the reading screen.
struct MapReadSession {
    enum class State { idle, saving, saved, gone };

    QString setId{};
    MapSectionRead target{};
    QString activityId{};
    State state = State::idle;
    std::optional<QString> failureMessage{};
    std::function<void()> onSaved{};
    std::shared_ptr<SubjectPlanRepository> repository{};
    QDateTime openedAt{};
};

} // namespace sorvel
