#pragma once

#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

// A failure of the transport itself: no HTTP reply was had. A cancelled transfer is not a
// NetworkError but a CancellationError.
class NetworkError : public Error, public TransportErrorProviding {
public:
    enum class Code {
        unknown,
        cancelled,
        badUrl,
        unsupportedUrl,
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

    explicit NetworkError(Code code, QString detail = {});

    Code code() const noexcept { return code_; }
    // The transport's own words (never carries request data).
    const QString& detail() const noexcept { return detail_; }

    TransportErrorCode transportErrorCode() const override;

private:
    Code code_;
    QString detail_;
};

SORVEL_ENUM_STRINGS(NetworkError::Code, {NetworkError::Code::unknown, "unknown"},
                    {NetworkError::Code::cancelled, "cancelled"}, {NetworkError::Code::badUrl, "badUrl"},
                    {NetworkError::Code::unsupportedUrl, "unsupportedUrl"},
                    {NetworkError::Code::timedOut, "timedOut"},
                    {NetworkError::Code::cannotFindHost, "cannotFindHost"},
                    {NetworkError::Code::cannotConnectToHost, "cannotConnectToHost"},
                    {NetworkError::Code::networkConnectionLost, "networkConnectionLost"},
                    {NetworkError::Code::notConnectedToInternet, "notConnectedToInternet"},
                    {NetworkError::Code::secureConnectionFailed, "secureConnectionFailed"},
                    {NetworkError::Code::serverCertificateUntrusted, "serverCertificateUntrusted"},
                    {NetworkError::Code::badServerResponse, "badServerResponse"},
                    {NetworkError::Code::cannotOpenFile, "cannotOpenFile"},
                    {NetworkError::Code::cannotLoadFromNetwork, "cannotLoadFromNetwork"})

} // namespace sorvel
