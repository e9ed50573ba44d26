#include "SorvelData/Rest/NetworkError.h"

namespace sorvel {

NetworkError::NetworkError(Code code, QString detail)
    : Error(detail.isEmpty() ? QStringLiteral("NetworkError(%1)").arg(toRaw(code))
                             : QStringLiteral("NetworkError(%1): %2").arg(toRaw(code), detail)),
      code_(code), detail_(std::move(detail))
{
}

} // namespace sorvel
