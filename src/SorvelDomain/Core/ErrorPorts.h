#pragma once

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"

#include <QtGlobal>

namespace sorvel {

// Ports through which views and view models tell failures apart without knowing the data layer's
// error types: `dynamic_cast<const DocumentDatabaseErrorProviding*>(&error)`. Each concrete error of the
// REST client, the transport, the authentication client and the document-database client offers
// the one that describes it.

// The error of a failed HTTP exchange or of a reply that could not be decoded (the REST client's
// error). Its description is its message: "HTTP <status>", "Decode failed: ..." or a server sentence.
class HTTPExchangeFailure : public HTTPResponseProviding {
};

// An error whose description may be a server's own words, read from its reply: private like the
// reply body itself, so a log leaves it out unless logging is verbose.
class ServerWordingProviding {
public:
    virtual ~ServerWordingProviding() = default;
    virtual bool isDescribedInServerWords() const = 0;
};

// An error of the hosted authentication service's client, with that service's numeric code
// (17004 wrong password, 17020 network failure, ...).
class AuthenticationErrorProviding {
public:
    virtual ~AuthenticationErrorProviding() = default;
    virtual qint64 authenticationErrorCode() const = 0;
};

// An error of the hosted document-database client, with that client's numeric code
// (14: the database is unavailable).
class DocumentDatabaseErrorProviding {
public:
    virtual ~DocumentDatabaseErrorProviding() = default;
    virtual qint64 documentDatabaseErrorCode() const = 0;
};

} // namespace sorvel
