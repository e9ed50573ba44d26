#pragma once

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Log.h"

#include <exception>
#include <optional>

namespace sorvel {

// An error as a domain, a numeric code and a sentence.
struct ErrorIdentity {
    QString domain;
    qint64 code = 0;
    QString description;
    bool operator==(const ErrorIdentity&) const = default;
};

// What a failure log writes of an error: its own identity and that of the error underneath, if any.
struct ErrorDetails {
    ErrorIdentity error;
    std::optional<ErrorIdentity> underlying;

    // Document-database errors keep their domain and code; the system's other errors get a domain
    // of their own ("app.sorvel.network", "app.sorvel.http" with the status as code, ...).
    static ErrorDetails of(const std::exception& error);
    static ErrorDetails of(const std::exception_ptr& error);
};

// The one failure log of a document-database call, at error level: expectedUid, projectId,
// path, nsDomain, nsCode, desc, firebaseConfigured, then the caller's attributes (which replace
// those of the same key), then firestoreCode for the database's own errors and
// underlyingDomain / underlyingCode / underlyingDesc when an error lies underneath (which always
// win).
void logFirestoreFailure(const std::exception& error, const QString& event, const QString& uid, const QString& path,
                         const Log::Attributes& extra = {}, const HostedServices& app = HostedServices::shared());

} // namespace sorvel
