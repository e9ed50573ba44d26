#pragma once

#include <functional>

namespace sorvel {

// A value someone else owns, read and written through them: a control's value held by its screen,
// or a reader's conversation id written by the chat it opened.
template <class T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

} // namespace sorvel
