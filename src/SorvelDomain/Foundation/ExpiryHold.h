#pragma once

namespace sorvel {

// A timed offer with an action that the learner can hold (the keyboard on its action): its time
// running out while held only marks it, and it ends as it is let go, so an action the learner
// reached is never taken away under them.
class ExpiryHold {
public:
    // The offer's time ran out: true when it ends now.
    bool ranOut()
    {
        ranOut_ = true;
        return !held_;
    }
    // The learner took hold of the offer or let go of it: true when it ends now.
    bool hold(bool held)
    {
        held_ = held;
        return !held_ && ranOut_;
    }
    // The offer went, or a new one came with time of its own.
    void reset()
    {
        held_ = false;
        ranOut_ = false;
    }
    bool held() const { return held_; }
    bool overdue() const { return ranOut_; }

private:
    bool held_ = false;
    bool ranOut_ = false;
};

} // namespace sorvel
