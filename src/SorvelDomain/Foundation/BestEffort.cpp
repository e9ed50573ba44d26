/*
 * Logs a caught exception as an error entry; the step name is read as Latin-1 text.
 */
#include "SorvelDomain/Foundation/BestEffort.h"

#include "SorvelDomain/Foundation/Log.h"

namespace sorvel::detail {

void logBestEffortFailure(const char* name, const std::exception_ptr& error)
{
    Log::error(QString::fromLatin1(name) + QStringLiteral(".failed"), {{QStringLiteral("error"), errorDescription(error)}});
}

} // namespace sorvel::detail
