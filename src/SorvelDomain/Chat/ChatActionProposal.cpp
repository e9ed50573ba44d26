#include "SorvelDomain/Chat/ChatActionProposal.h"

#include <QHash>

namespace sorvel {

size_t qHash(const ChatActionProposal& proposal, size_t seed)
{
    return qHashMulti(seed, AnyCodable::object(proposal.raw), proposal.proposalId, proposal.state);
}

} // namespace sorvel
