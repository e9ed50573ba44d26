/*
 * Hashes a leave in step with its equality, marking whether a payload is present before hashing
 * it.
 */
#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"

namespace sorvel {

size_t qHash(const SubjectChatLeave& leave, size_t seed)
{
    seed = qHashMulti(seed, toRaw(leave.tab));
    if (!leave.payload)
        return qHashMulti(seed, quint8(0));
    return qHashMulti(seed, quint8(1), *leave.payload);
}

} // namespace sorvel
