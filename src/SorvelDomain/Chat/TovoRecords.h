#pragma once

#include <QJsonObject>

// The tutor back end's records that the ports hand on. Each is kept in its JSON form until its
// fields are modelled; it is passed through unchanged.
namespace sorvel {

// The server's record of a tutor thread.
struct TovoThread {
    QJsonObject json;

    bool operator==(const TovoThread&) const = default;
};

// The learner's tutor profile.
struct TovoProfile {
    QJsonObject json;

    bool operator==(const TovoProfile&) const = default;
};

// The body of a tutor profile update: bot settings and reminders.
struct TovoProfileUpdate {
    QJsonObject json;

    bool operator==(const TovoProfileUpdate&) const = default;
};

// The reply of the tutor bootstrap read: profile, default thread, projections, gates, capabilities.
struct TovoBootstrapResponse {
    QJsonObject json;

    bool operator==(const TovoBootstrapResponse&) const = default;
};

} // namespace sorvel
