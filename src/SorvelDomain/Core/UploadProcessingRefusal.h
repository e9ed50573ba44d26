#pragma once

#include <exception>

namespace sorvel {

// The server's refusal of a request about a file it is still preparing: a 503 reply whose body is a
// JSON object with "code" "upload_processing".
bool isUploadProcessingRefusal(const std::exception& error);
bool isUploadProcessingRefusal(const std::exception_ptr& error);

} // namespace sorvel
