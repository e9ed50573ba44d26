#pragma once

#include "SorvelData/Repositories/UnbuiltRepositories.h"

namespace sorvel {

// The tutor chat of the signed-in learner over the tutor API, and the canned chat of the demo session. Until
// the tutor API is built, both fail with SorvelError::notConfigured.
class LiveChatRepository final : public UnbuiltChatRepository {};
class DemoChatRepository final : public UnbuiltChatRepository {};

} // namespace sorvel
