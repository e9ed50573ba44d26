#pragma once

#include "SorvelDomain/Repositories/TovoRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingTovoRepository : public TovoRepository {
public:
    explicit ForwardingTovoRepository(std::shared_ptr<TovoRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<TovoRepository> base;

    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;
    TovoProfile updateProfile(const TovoProfileUpdate& update) override;
    QString updateFileChoice(const QString& fileChoice) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingTovoRepository>,
              "ForwardingTovoRepository forwards every operation of TovoRepository");

} // namespace sorvel
