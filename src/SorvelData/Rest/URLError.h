/*
 * Gives a transport failure a typed form: an exact code, a text detail and, through
 * TransportErrorProviding, a coarser kind. The constructor composes the message from the code's
 * name, which comes from the string table at the end, so the enumerators and that table must be
 * kept in step.
 */
#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

// A failure of the transport itself: no HTTP reply was had. A cancelled transfer is not a URLError
// but a CancellationError.
class URLError : public Error, public TransportErrorProviding {
public:
    // Six of these codes map to a kind of the same name in transportErrorKind(); the others are
    // reported there as other, so only code() tells them apart.
    enum class Code {
        unknown,
        cancelled,
        badURL,
        unsupportedURL,
        timedOut,
        cannotFindHost,
        cannotConnectToHost,
        networkConnectionLost,
        notConnectedToInternet,
        secureConnectionFailed,
        serverCertificateUntrusted,
        badServerResponse,
        cannotOpenFile,
        cannotLoadFromNetwork,
    };

    // Not explicit, so a bare Code converts to a URLError. An empty detail leaves the message
    // without its colon and trailing text.
    URLError(Code code, QString detail = {});

    Code code() const noexcept { return code_; }
    // The transport's own words (never carries request data).
    const QString& detail() const noexcept { return detail_; }

    // Lets a handler that knows only the port sort failures without depending on Code.
    Kind transportErrorKind() const override;

private:
    Code code_;
    QString detail_;
};

// Each text is spelled exactly like its enumerator, and the error message shows it.
SORVEL_ENUM_STRINGS(URLError::Code, {URLError::Code::unknown, "unknown"}, {URLError::Code::cancelled, "cancelled"},
                    {URLError::Code::badURL, "badURL"}, {URLError::Code::unsupportedURL, "unsupportedURL"},
                    {URLError::Code::timedOut, "timedOut"}, {URLError::Code::cannotFindHost, "cannotFindHost"},
                    {URLError::Code::cannotConnectToHost, "cannotConnectToHost"},
                    {URLError::Code::networkConnectionLost, "networkConnectionLost"},
                    {URLError::Code::notConnectedToInternet, "notConnectedToInternet"},
                    {URLError::Code::secureConnectionFailed, "secureConnectionFailed"},
                    {URLError::Code::serverCertificateUntrusted, "serverCertificateUntrusted"},
                    {URLError::Code::badServerResponse, "badServerResponse"},
                    {URLError::Code::cannotOpenFile, "cannotOpenFile"},
                    {URLError::Code::cannotLoadFromNetwork, "cannotLoadFromNetwork"})

} // namespace sorvel
