/*
 * Turns a caught failure into log text; the exception_ptr form rethrows it to regain its type and
 * then uses the other form.
 */
#include "SorvelAppShared/Support/ErrorDescription.h"

#include "SorvelDomain/Foundation/Error.h"

namespace sorvel {

QString errorDescription(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

QString errorDescription(const std::exception_ptr& error)
{
    try {
        // `error` must hold an exception, as rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return errorDescription(failure);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace sorvel
