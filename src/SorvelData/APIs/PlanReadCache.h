#pragma once

#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelData/Wire/PlanWire.h"

#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// The last validated plan read of a subject: the reply's entity tag exactly as received, the
// envelope it came with, and which form was asked for (an envelope of one form never answers a
// read of the other).
struct ValidatedRead {
    QString etag{};
    PlanSnapshotEnvelope envelope{};
    bool projectionOnly = false;
};

// The process-wide cache of plan reads behind conditional requests. Entries belong to the
// signed-in session whose token provider made the read: another session (a sign-out, another
// user) never sees them, and they are dropped once that session's provider is gone. Bounded by
// the byte length of the replies the entries were decoded from (16 MiB in all); the least
// recently used entries go first. Safe for concurrent use.
class PlanReadCache {
public:
    static constexpr qsizetype totalCostLimit = 16 * 1024 * 1024;

    PlanReadCache();
    ~PlanReadCache();
    PlanReadCache(const PlanReadCache&) = delete;
    PlanReadCache& operator=(const PlanReadCache&) = delete;

    static PlanReadCache& shared();

    std::optional<ValidatedRead> lookup(const std::shared_ptr<TokenProvider>& session, const QString& setId) const;
    // Replaces the subject's entry. An entry above the whole limit is not kept (the older one goes
    // all the same).
    void store(const std::shared_ptr<TokenProvider>& session, const QString& setId, ValidatedRead read,
               qsizetype cost);
    void remove(const std::shared_ptr<TokenProvider>& session, const QString& setId);
    qsizetype totalCost() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace sorvel
