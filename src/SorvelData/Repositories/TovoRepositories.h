#pragma once

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelDomain/Repositories/TovoRepository.h"

#include <mutex>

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

// The tutor profile of the demo session: the fixed one to begin with, then as the learner saved it,
// for as long as the repository lives (one demo session). Nothing fails.
class DemoTovoRepository final : public TovoRepository {
public:
    static TovoProfile demoProfile();

    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;
    // The parts given replace the profile's.
    TovoProfile updateProfile(const TovoProfileUpdate& update) override;
    // Kept on the profile; answers the value given.
    QString updateFileChoice(const QString& fileChoice) override;

private:
    mutable std::mutex mutex_;
    TovoProfile profile_ = demoProfile();
};

} // namespace sorvel
