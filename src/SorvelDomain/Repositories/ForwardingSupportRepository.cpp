/*
 * Relays the support calls to the wrapped repository, so results and exceptions reach the caller
 * as `base` produced them.
 */
#include "SorvelDomain/Repositories/ForwardingSupportRepository.h"

namespace sorvel {

SupportSnapshot ForwardingSupportRepository::fetchThread()
{
    return base->fetchThread();
}

SupportSendResult ForwardingSupportRepository::sendMessage(const QString& text)
{
    return base->sendMessage(text);
}

void ForwardingSupportRepository::markRead()
{
    base->markRead();
}

} // namespace sorvel
