#pragma once

#include "SorvelDomain/Foundation/Enum.h"

namespace sorvel {

// The verb of a request; the raw value is the word sent on the wire.
enum class HTTPMethod { get, post, put, patch, delete_ };
SORVEL_ENUM_STRINGS(HTTPMethod, {HTTPMethod::get, "GET"}, {HTTPMethod::post, "POST"}, {HTTPMethod::put, "PUT"},
                    {HTTPMethod::patch, "PATCH"}, {HTTPMethod::delete_, "DELETE"})

// Which configured base URL a request goes to. `same` means the API base URL.
enum class APIHost { api, uploads, same };
SORVEL_ENUM_STRINGS(APIHost, {APIHost::api, "api"}, {APIHost::uploads, "uploads"}, {APIHost::same, "same"})

} // namespace sorvel
