#pragma once

#include "SorvelData/Repositories/UnbuiltRepositories.h"

namespace sorvel {

// Uploads, PDFs, chapters and OCR bundles over the uploads API, and the demo PDF of the demo session. Until
// the uploads API is built, both fail with SorvelError::notConfigured.
class LiveUploadsRepository final : public UnbuiltUploadsRepository {};
class DemoUploadsRepository final : public UnbuiltUploadsRepository {};

} // namespace sorvel
