#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include <QMap>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// A three-way change of one schedule field: leave it (keep), remove its value (clear) or give it a
// value (set). In JSON, keep leaves the key out, clear writes null and set writes the value.
template <class T>
struct SchedulePatch : json::Served<T> {
    static SchedulePatch keep() { return {}; }
    static SchedulePatch clear() { return {{json::Served<T>::State::null, std::nullopt}}; }
    static SchedulePatch set(T value) { return {{json::Served<T>::State::value, std::move(value)}}; }

    bool isKeep() const { return this->isAbsent(); }
    bool isClear() const { return this->isNull(); }
    bool isSet() const { return this->hasValue(); }

    // The field after the change; clear gives `cleared`.
    T applied(const T& current, const T& cleared) const
    {
        return isSet() ? *this->content : isClear() ? cleared : current;
    }

    bool operator==(const SchedulePatch&) const = default;
};

// A change of one file's dates and suspension, as the source-schedule route takes it.
struct SetFileSchedulePatch {
    QString sourceId{};
    SchedulePatch<QString> finishBy{};
    SchedulePatch<QString> buriedUntil{};
    SchedulePatch<bool> suspended{};

    bool isEmpty() const { return finishBy.isKeep() && buriedUntil.isKeep() && suspended.isKeep(); }
    QJsonValue toJson() const;
    bool operator==(const SetFileSchedulePatch&) const = default;
};

// The schedule of one file as the plan structure holds it. Dates are day keys, compared as text.
struct SetFileSchedule {
    QString sourceId{};
    bool isExcluded = false;
    bool isStudyEligible = true;
    std::optional<QString> finishBy{};
    std::optional<QString> buriedUntil{};
    bool isSuspended = false;
    QString role{};
    bool isRequired = true;

    SetFileSchedule applying(const SetFileSchedulePatch& patch) const;
    // The patch that undoes `patch` sent against this schedule today, or nothing when there is
    // nothing to undo. Dates that no longer count today (a finish-by already past, a bury that has
    // ended) are treated as absent.
    std::optional<SetFileSchedulePatch> applyingForToday(const SetFileSchedulePatch& patch,
                                                         const QString& today) const;

    // Buried before the bury-until day; back on that day itself.
    bool isBuried(const QString& today) const { return buriedUntil && today < *buriedUntil; }
    bool isHeld(const QString& today) const { return isSuspended || isBuried(today); }
    bool isCourseContext() const { return role == QLatin1String("course_context"); }
    bool isLibrary() const { return role == QLatin1String("library"); }

    bool operator==(const SetFileSchedule&) const = default;
};

size_t qHash(const SetFileSchedule& schedule, size_t seed = 0);

// An edit of a file's place in the plan: its role or its required flag.
struct SetFileSourceEdit {
    struct Role {
        QString role;
        bool operator==(const Role&) const = default;
    };
    struct Required {
        bool required = true;
        bool operator==(const Required&) const = default;
    };
    std::variant<Role, Required> edit;

    static SetFileSourceEdit role(QString value) { return {Role{std::move(value)}}; }
    static SetFileSourceEdit required(bool value) { return {Required{value}}; }
    bool operator==(const SetFileSourceEdit&) const = default;
};

struct SetFileScheduleReply {
    // Keyed by the uploaded file's hash; absent when the plan lists no sources.
    std::optional<QMap<QString, SetFileSchedule>> schedules{};
    std::optional<LearningPlanConfig> learningPlanConfig{};

    bool operator==(const SetFileScheduleReply&) const = default;
};

// The server does not offer file dates (yet).
class SetFileDatesUnavailable : public Error {
public:
    SetFileDatesUnavailable();
    bool operator==(const SetFileDatesUnavailable&) const { return true; }
};

} // namespace sorvel
