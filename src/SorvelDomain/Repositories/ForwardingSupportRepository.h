#pragma once

#include "SorvelDomain/Repositories/SupportRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingSupportRepository : public SupportRepository {
public:
    explicit ForwardingSupportRepository(std::shared_ptr<SupportRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<SupportRepository> base;

    SupportSnapshot fetchThread() override;
    SupportSendResult sendMessage(const QString& text) override;
    void markRead() override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingSupportRepository>,
              "ForwardingSupportRepository forwards every operation of SupportRepository");

} // namespace sorvel
