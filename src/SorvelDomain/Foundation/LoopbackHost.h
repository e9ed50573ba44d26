#pragma once

#include <QString>

namespace sorvel {

// Whether a URL's host is this machine: "localhost" (any case), an IPv4 address in 127.0.0.0/8,
// or "::1". A name that only starts like one ("127.example.com") is not.
bool isLoopbackHost(const QString& host);

} // namespace sorvel
