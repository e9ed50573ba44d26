#pragma once

#include "SorvelData/Rest/HttpTransport.h"

#include <QString>

namespace sorvel {

// Sends the request over the transport with the reply body streamed into the file at `targetPath`
// (created or emptied first) instead of memory; the result's body stays empty. A file that cannot
// be written ends the exchange with NetworkError.
HttpTransport::Result downloadToFile(HttpTransport& transport, const HttpRequest& request, const QString& targetPath);

} // namespace sorvel
