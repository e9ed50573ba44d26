#pragma once

#include "SorvelData/Repositories/UnbuiltRepositories.h"

namespace sorvel {

// A subject's documents and study guides over the documents API, and the fixed documents of the demo session.
// Until the documents API is built, both fail with SorvelError::notConfigured.
class LiveDocumentsRepository final : public UnbuiltDocumentsRepository {};
class DemoDocumentsRepository final : public UnbuiltDocumentsRepository {};

} // namespace sorvel
