#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QHash>

namespace sorvel {

// What the learner goes on to after a completion. Closed: any other text fails the record that
// holds it.
enum class PlannerCompletionSuccessorIntent { next, reading, assessment };
SORVEL_ENUM_STRINGS(PlannerCompletionSuccessorIntent, {PlannerCompletionSuccessorIntent::next, "next"},
                    {PlannerCompletionSuccessorIntent::reading, "reading"},
                    {PlannerCompletionSuccessorIntent::assessment, "assessment"})
inline size_t qHash(PlannerCompletionSuccessorIntent intent, size_t seed = 0) { return qHash(toRaw(intent), seed); }

} // namespace sorvel
