#pragma once

#include "SorvelDomain/Core/CodedError.h"

namespace sorvel {

// A failure of the browser leg of a sign-in (the web page opened for Apple or Google). Code 1
// means the learner closed the page without signing in, which is not reported.
class WebAuthenticationSessionError : public CodedError {
public:
    static constexpr qint64 canceledLogin = 1;
    static inline const QString errorDomain = QStringLiteral("WebAuthenticationSession");

    WebAuthenticationSessionError(qint64 code, QString description) : CodedError(errorDomain, code, std::move(description)) {}
};

} // namespace sorvel
