/*
 * Recognises one particular server refusal from the reply's status and JSON body.
 */
#include "SorvelDomain/Core/UploadProcessingRefusal.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace sorvel {

bool isUploadProcessingRefusal(const std::exception& error)
{
    const auto* response = dynamic_cast<const HTTPResponseProviding*>(&error);
    // An error without a status compares unequal to 503 and is turned down here.
    if (!response || response->httpStatusCode() != 503)
        return false;
    const std::optional<QByteArray> body = response->httpResponseBody();
    if (!body)
        return false;
    const QJsonDocument document = json::parseDocument(*body);
    // A missing "code" gives an undefined value, which does not equal the text.
    return document.isObject() && document.object().value(QLatin1String("code")) == QLatin1String("upload_processing");
}

bool isUploadProcessingRefusal(const std::exception_ptr& error)
{
    bool refusal = false;
    // The lambda's argument selects the std::exception overload, and the answer stays false unless
    // it runs.
    inspectError(error, [&refusal](const std::exception& caught) { refusal = isUploadProcessingRefusal(caught); });
    return refusal;
}

} // namespace sorvel
