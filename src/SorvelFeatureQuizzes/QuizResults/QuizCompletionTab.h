#pragma once

namespace sorvel {

// The two tabs of a completion view, in order.
enum class QuizCompletionTab { summary, answers };

} // namespace sorvel
