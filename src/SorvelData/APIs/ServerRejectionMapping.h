#pragma once

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

namespace sorvel {

// Runs a call and turns a refusal meant for the learner (status 400 or more and a non-blank
// "message", else "error", in a JSON object body) into ServerRejectionError. Any other failure
// passes unchanged.
template <class Call>
auto mappingServerRejection(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (const HTTPError& error) {
        if (const auto refusal = error.serverMessage())
            throw ServerRejectionError(refusal->first, refusal->second);
        throw;
    }
}

} // namespace sorvel
