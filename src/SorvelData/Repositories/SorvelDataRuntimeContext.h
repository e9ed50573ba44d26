#pragma once

#include "SorvelData/Platform/ClientAppMetadata.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Repositories/AccountRepository.h"

#include <memory>

namespace sorvel {

class SorvelDomainEventCenter;

// Everything the data layer of one signed-in user is built from; made by the session scope at
// sign-in and not kept once the layer is built. The demo layer reads only the preferences and the
// change road.
struct SorvelDataRuntimeContext {
    BuildConfig config;
    // The preferences behind the stores the layer creates.
    UserDefaultsStore userDefaults;
    ClientAppMetadata clientMetadata;
    // The signed-in session's ID tokens, which stop when the session ends; null when there are none
    // to be had. Every request of the layer is sent with them.
    std::shared_ptr<SessionTokenProvider> tokenProvider;
    // Null when password-reset mails cannot be sent.
    std::shared_ptr<PasswordResetting> passwordResetter;
    // The session's change road, where the repositories post the learner's changes; none: nowhere.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

} // namespace sorvel
