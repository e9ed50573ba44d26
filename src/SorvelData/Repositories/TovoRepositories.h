#pragma once

#include "SorvelData/Repositories/UnbuiltRepositories.h"

namespace sorvel {

// The tutor profile and bootstrap over the tutor API, and the fixtures of the demo session. Until the tutor
// API is built, both fail with SorvelError::notConfigured.
class LiveTovoRepository final : public UnbuiltTovoRepository {};
class DemoTovoRepository final : public UnbuiltTovoRepository {};

} // namespace sorvel
