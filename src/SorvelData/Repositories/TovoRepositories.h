#pragma once

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelDomain/Repositories/TovoRepository.h"

namespace sorvel {

// The tutor profile and bootstrap over the tutor API, unchanged.
class LiveTovoRepository final : public TovoRepository {
public:
    explicit LiveTovoRepository(TovoAPI api) : api(std::move(api)) {}

    TovoAPI api;

    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;
    TovoProfile updateProfile(const TovoProfileUpdate& update) override;
    QString updateFileChoice(const QString& fileChoice) override;
};

// The fixed profile of the demo session; nothing is remembered and nothing fails.
class DemoTovoRepository final : public TovoRepository {
public:
    static TovoProfile demoProfile();

    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;
    // The update is ignored.
    TovoProfile updateProfile(const TovoProfileUpdate& update) override;
    // Stores nothing; answers the value given.
    QString updateFileChoice(const QString& fileChoice) override;
};

} // namespace sorvel
