#pragma once

namespace sorvel {

// Learning state of a card under FSRS. Travels as its integer raw value.
enum class FSRSState { new_ = 0, learning = 1, review = 2, relearning = 3 };

} // namespace sorvel
