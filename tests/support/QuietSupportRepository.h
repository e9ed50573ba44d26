#pragma once

#include "SorvelDomain/Repositories/SupportRepository.h"

namespace sorvel::testing {

// A support conversation that is empty and stays so: for views that need a support model but no talk.
class QuietSupportRepository final : public SupportRepository {
public:
    SupportSnapshot fetchThread() override { return {}; }
    SupportSendResult sendMessage(const QString&) override { return {}; }
    void markRead() override {}
};

} // namespace sorvel::testing
