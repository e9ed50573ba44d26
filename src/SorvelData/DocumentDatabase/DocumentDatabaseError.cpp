/*
 * Builds the errors of the document database and translates foreign status forms into its codes. A
 * reply's status name or HTTP number goes through one of two lookups, both of which fall back to
 * `unknown` instead of failing. The constructor then pairs the code with a sentence, taking the
 * default one for the code when the caller passes an empty text.
 */
#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"

#include <QHash>

namespace sorvel {

// An empty description is replaced here, before the base class receives it, so callers may pass
// one through without checking it first.
DocumentDatabaseError::DocumentDatabaseError(Code code, QString description, std::exception_ptr underlying)
    : Error(description.isEmpty() ? defaultDescription(code) : std::move(description)), code_(code),
      underlying_(std::move(underlying))
{
}

// The match is exact and case-sensitive: "NOT_FOUND" gives notFound (5), while "not_found" or an
// empty name gives unknown (2).
DocumentDatabaseError::Code DocumentDatabaseError::codeFromStatusName(const QString& name)
{
    // Built on the first call and shared afterwards; the initialisation of a function-local static
    // is thread-safe.
    static const QHash<QString, Code> codes{
        {QStringLiteral("CANCELLED"), Code::cancelled},
        {QStringLiteral("UNKNOWN"), Code::unknown},
        {QStringLiteral("INVALID_ARGUMENT"), Code::invalidArgument},
        {QStringLiteral("DEADLINE_EXCEEDED"), Code::deadlineExceeded},
        {QStringLiteral("NOT_FOUND"), Code::notFound},
        {QStringLiteral("ALREADY_EXISTS"), Code::alreadyExists},
        {QStringLiteral("PERMISSION_DENIED"), Code::permissionDenied},
        {QStringLiteral("RESOURCE_EXHAUSTED"), Code::resourceExhausted},
        {QStringLiteral("FAILED_PRECONDITION"), Code::failedPrecondition},
        {QStringLiteral("ABORTED"), Code::aborted},
        {QStringLiteral("OUT_OF_RANGE"), Code::outOfRange},
        {QStringLiteral("UNIMPLEMENTED"), Code::unimplemented},
        {QStringLiteral("INTERNAL"), Code::internal},
        {QStringLiteral("UNAVAILABLE"), Code::unavailable},
        {QStringLiteral("DATA_LOSS"), Code::dataLoss},
        {QStringLiteral("UNAUTHENTICATED"), Code::unauthenticated},
    };
    return codes.value(name, Code::unknown);
}

// Coarser than the status names, since several codes share one HTTP status. A 409 is read as
// aborted and never as alreadyExists, and a 400 as invalidArgument and never as outOfRange, so a
// status name tells more when there is one.
DocumentDatabaseError::Code DocumentDatabaseError::codeFromHttpStatus(qint64 status)
{
    switch (status) {
    case 400: return Code::invalidArgument;
    case 401: return Code::unauthenticated;
    case 403: return Code::permissionDenied;
    case 404: return Code::notFound;
    case 409: return Code::aborted;
    case 412: return Code::failedPrecondition;
    case 429: return Code::resourceExhausted;
    case 499: return Code::cancelled;
    case 500: return Code::internal;
    case 501: return Code::unimplemented;
    case 503: return Code::unavailable;
    case 504: return Code::deadlineExceeded;
    // Success statuses land here too: 200 gives unknown, so call this only for a reply already
    // known to have failed.
    default: return Code::unknown;
    }
}

QString DocumentDatabaseError::defaultDescription(Code code)
{
    // There is no default label, which lets compilers that check enum switches point out a newly
    // added code without a sentence.
    switch (code) {
    case Code::cancelled: return QStringLiteral("The operation was cancelled.");
    case Code::unknown: return QStringLiteral("An unknown error occurred.");
    case Code::invalidArgument: return QStringLiteral("The request was not valid.");
    case Code::deadlineExceeded: return QStringLiteral("The operation took too long to complete.");
    case Code::notFound: return QStringLiteral("The document was not found.");
    case Code::alreadyExists: return QStringLiteral("The document already exists.");
    case Code::permissionDenied: return QStringLiteral("Missing or insufficient permissions.");
    case Code::resourceExhausted: return QStringLiteral("A quota or limit was exhausted.");
    case Code::failedPrecondition: return QStringLiteral("The operation was rejected in the current state.");
    case Code::aborted: return QStringLiteral("The operation was aborted because of a conflicting change.");
    case Code::outOfRange: return QStringLiteral("The operation went past the valid range.");
    case Code::unimplemented: return QStringLiteral("The operation is not supported.");
    case Code::internal: return QStringLiteral("The document database failed internally.");
    case Code::unavailable: return QStringLiteral("The document database is unavailable.");
    case Code::dataLoss: return QStringLiteral("Data was lost or corrupted.");
    case Code::unauthenticated: return QStringLiteral("The request has no valid sign-in.");
    }
    // Reached only by a value outside the enumerators, for instance one cast from a number; the
    // text is then empty.
    return {};
}

// `kind` is put into the sentence as it is, so "document" gives "A document id must not be
// empty...".
DocumentDatabaseError DocumentDatabaseError::invalidId(const QString& kind)
{
    return invalidArgument(
        QStringLiteral("A %1 id must not be empty, \".\" or \"..\", and must not contain \"/\".").arg(kind));
}

} // namespace sorvel
