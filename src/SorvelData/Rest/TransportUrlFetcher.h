#pragma once

#include "SorvelDomain/Core/UrlFetching.h"

#include <memory>

namespace sorvel {

class HttpTransport;

// Plain GETs over an HTTP transport (the process-wide one unless given).
class TransportUrlFetcher final : public UrlFetching {
public:
    explicit TransportUrlFetcher(std::shared_ptr<HttpTransport> transport = {});
    Reply get(const QUrl& url) override;

private:
    std::shared_ptr<HttpTransport> transport_;
};

} // namespace sorvel
