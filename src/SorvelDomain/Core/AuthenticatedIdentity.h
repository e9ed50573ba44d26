#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace sorvel {

// The signed-in user as the data layer sees it.
struct AuthenticatedIdentity {
    QString uid;
    std::optional<QString> email;

    bool operator==(const AuthenticatedIdentity&) const = default;
};

inline size_t qHash(const AuthenticatedIdentity& identity, size_t seed = 0)
{
    return qHashMulti(seed, identity.uid, identity.email.has_value(), identity.email.value_or(QString()));
}

} // namespace sorvel
