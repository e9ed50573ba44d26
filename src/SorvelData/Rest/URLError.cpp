#include "SorvelData/Rest/URLError.h"

namespace sorvel {

URLError::URLError(Code code, QString detail)
    : Error(detail.isEmpty() ? QStringLiteral("URLError(%1)").arg(toRaw(code))
                             : QStringLiteral("URLError(%1): %2").arg(toRaw(code), detail)),
      code_(code), detail_(std::move(detail))
{
}

} // namespace sorvel
