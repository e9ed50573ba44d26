/*
 * Relays the bootstrap, profile and file-choice calls to the wrapped repository. No call goes
 * through another, so a decorator overriding updateProfile does not affect updateFileChoice.
 */
#include "SorvelDomain/Repositories/ForwardingTovoRepository.h"

namespace sorvel {

TovoBootstrapResponse ForwardingTovoRepository::fetchBootstrap()
{
    return base->fetchBootstrap();
}

TovoProfile ForwardingTovoRepository::fetchProfile()
{
    return base->fetchProfile();
}

TovoProfile ForwardingTovoRepository::updateProfile(const TovoProfileUpdate& update)
{
    return base->updateProfile(update);
}

QString ForwardingTovoRepository::updateFileChoice(const QString& fileChoice)
{
    return base->updateFileChoice(fileChoice);
}

} // namespace sorvel
