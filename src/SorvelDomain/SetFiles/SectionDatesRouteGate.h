#pragma once

#include <atomic>
#include <memory>

namespace sorvel {

// Remembers that the server offers no section dates, so no screen keeps offering holds it cannot
// send. One gate is shared by every subject of the signed-in session; the session resets it when
// it ends, because the next account may be served by a back end that has the route.
class SectionDatesRouteGate {
public:
    bool isMissing() const { return missing_.load(); }
    void markMissing() { missing_.store(true); }
    void reset() { missing_.store(false); }

    static const std::shared_ptr<SectionDatesRouteGate>& shared();

private:
    std::atomic<bool> missing_{false};
};

} // namespace sorvel
