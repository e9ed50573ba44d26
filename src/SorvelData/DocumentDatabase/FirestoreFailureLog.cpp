/*
 * Turns exceptions of several families into a common domain, code and description, and writes them
 * as one error-level log entry. ErrorDetails::of() identifies the error itself and, for a
 * document-database error, the one it wraps. logFirestoreFailure() joins that with the project id
 * and configuration state of the given services, in an insertion order that decides which value
 * wins when keys collide.
 */
#include "SorvelData/DocumentDatabase/FirestoreFailureLog.h"

#include "SorvelData/DocumentDatabase/DocumentDatabaseError.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {

// The first matching cast wins, so the general Error test has to stay behind the particular types.
// Placed earlier, it would label the types derived from it "app.sorvel.error" and lose their
// codes.
ErrorIdentity identify(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const DocumentDatabaseError*>(&error))
        return {DocumentDatabaseError::domain, database->numericCode(), database->description()};
    if (const auto* network = dynamic_cast<const NetworkError*>(&error))
        return {QStringLiteral("app.sorvel.network"), qint64(network->code()), network->description()};
    // An HTTP error without a status gets code 0.
    if (const auto* http = dynamic_cast<const HTTPError*>(&error))
        return {QStringLiteral("app.sorvel.http"), http->statusCode.value_or(0), http->description()};
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error))
        return {QStringLiteral("app.sorvel.domain"), qint64(domain->errorCase()), domain->description()};
    if (dynamic_cast<const CancellationError*>(&error))
        return {QStringLiteral("app.sorvel.cancellation"), 0, static_cast<const Error&>(error).description()};
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error))
        return {QStringLiteral("app.sorvel.decoding"), qint64(decoding->kind()), decoding->description()};
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return {QStringLiteral("app.sorvel.error"), 0, own->description()};
    return {QStringLiteral("std.exception"), 0, QString::fromUtf8(error.what())};
}

std::optional<ErrorIdentity> identify(const std::exception_ptr& error)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so a missing underlying error is
    // answered here as nothing.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return identify(caught);
    } catch (...) {
        // Something thrown that is not a std::exception has no text to read, so it gets a fixed
        // identity.
        return ErrorIdentity{QStringLiteral("unknown"), 0, QStringLiteral("An unknown error occurred.")};
    }
}

} // namespace

ErrorDetails ErrorDetails::of(const std::exception& error)
{
    ErrorDetails details{identify(error), std::nullopt};
    // Just one level is followed: an underlying error's own cause is not recorded.
    if (const auto* database = dynamic_cast<const DocumentDatabaseError*>(&error))
        details.underlying = identify(database->underlying());
    return details;
}

// The pointer must not be null, as it is rethrown to recover the dynamic type.
ErrorDetails ErrorDetails::of(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return of(caught);
    } catch (...) {
        // The dereference holds because identify() returns nothing only for a null pointer, and
        // this branch is reached after a successful rethrow.
        return ErrorDetails{*identify(error), std::nullopt};
    }
}

void logFirestoreFailure(const std::exception& error, const QString& event, const QString& uid, const QString& path,
                         const Log::Attributes& extra, const HostedServices& app)
{
    const ErrorDetails details = ErrorDetails::of(error);
    const QString code = QString::number(details.error.code);
    Log::Attributes attributes{
        {QStringLiteral("expectedUid"), uid},
        {QStringLiteral("projectId"), app.projectIdOrUnknown()},
        {QStringLiteral("path"), path},
        {QStringLiteral("nsDomain"), details.error.domain},
        {QStringLiteral("nsCode"), code},
        {QStringLiteral("desc"), details.error.description},
        {QStringLiteral("firebaseConfigured"), app.isConfigured() ? QStringLiteral("true") : QStringLiteral("false")},
    };
    attributes.insert(extra);
    // The code repeats nsCode under a key of its own. For example, an HTTP failure with status 503
    // has nsCode "503" and gets no firestoreCode from here.
    if (details.error.domain == DocumentDatabaseError::domain)
        attributes.insert(QStringLiteral("firestoreCode"), code);
    if (const auto& underlying = details.underlying) {
        attributes.insert(QStringLiteral("underlyingDomain"), underlying->domain);
        attributes.insert(QStringLiteral("underlyingCode"), QString::number(underlying->code));
        attributes.insert(QStringLiteral("underlyingDesc"), underlying->description);
    }
    Log::error(event, attributes);
}

} // namespace sorvel
