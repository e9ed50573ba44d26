#pragma once

#include "SorvelData/Repositories/ClientAppMetadata.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Repositories/AccountRepository.h"

#include <memory>

namespace sorvel {

// What the data layer of one signed-in user is built from; made by the session scope each time it
// assembles the data layer, and not kept afterwards.
struct SorvelDataRuntimeContext {
    BuildConfig config;
    // The preferences store over the standard preferences, after the legacy key migration.
    UserDefaultsStore userDefaults;
    ClientAppMetadata clientMetadata;
    // The signed-in user's ID tokens; null means no token can be had.
    std::shared_ptr<TokenProvider> tokenProvider;
    // Null in demo mode.
    std::shared_ptr<PasswordResetting> passwordResetter;
};

} // namespace sorvel
