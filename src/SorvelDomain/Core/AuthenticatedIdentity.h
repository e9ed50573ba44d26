#pragma once

#include "SorvelDomain/Foundation/Hash.h"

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
    return qHashMulti(seed, identity.uid, hashOptional(identity.email));
}

} // namespace sorvel
