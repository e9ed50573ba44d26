#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QString>
#include <exception>

namespace sorvel {

// The canonical status codes of the document database; the numbers are the wire protocol's.
enum class DocumentDatabaseErrorCode : int {
    cancelled = 1,
    unknown = 2,
    invalidArgument = 3,
    deadlineExceeded = 4,
    notFound = 5,
    alreadyExists = 6,
    permissionDenied = 7,
    resourceExhausted = 8,
    failedPrecondition = 9,
    aborted = 10,
    outOfRange = 11,
    unimplemented = 12,
    internal = 13,
    unavailable = 14,
    dataLoss = 15,
    unauthenticated = 16,
};

// Every failure of the document-database client: a domain, a canonical code and a sentence, and
// the error underneath when there was one (the transport failure behind `unavailable`, the HTTP
// reply behind a refusal). A cancelled call is not one of these but a CancellationError. Views
// tell it apart by its code through DocumentDatabaseErrorProviding.
class DocumentDatabaseError : public Error, public DocumentDatabaseErrorProviding {
public:
    using Code = DocumentDatabaseErrorCode;

    // The error domain of this client, as failure logs write it.
    static inline const QString domain = QStringLiteral("app.sorvel.documentDatabase");

    DocumentDatabaseError(Code code, QString description, std::exception_ptr underlying = {});

    Code code() const noexcept { return code_; }
    int numericCode() const noexcept { return int(code_); }
    qint64 documentDatabaseErrorCode() const override { return numericCode(); }
    // Null when nothing lies underneath.
    const std::exception_ptr& underlying() const noexcept { return underlying_; }

    // The code of a protocol status name ("NOT_FOUND"); `unknown` for a name it does not know.
    static Code codeFromStatusName(const QString& name);
    // The code an HTTP status stands for when a reply carries no status name.
    static Code codeFromHttpStatus(qint64 status);
    // A plain sentence for the code, for errors that bring none of their own.
    static QString defaultDescription(Code code);

    // An id that is empty, "." or "..", or holds "/", refused before anything is sent.
    static DocumentDatabaseError invalidId(const QString& kind);
    static DocumentDatabaseError invalidArgument(QString description)
    {
        return DocumentDatabaseError(Code::invalidArgument, std::move(description));
    }

private:
    Code code_;
    std::exception_ptr underlying_;
};

} // namespace sorvel
