#pragma once

#include <QHashFunctions>
#include <variant>

namespace sorvel {

// A read of a completion's results that the server may answer with "not available".
template <class T>
struct QuizCompletionAvailability {
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    std::variant<T, Unavailable> value;

    static QuizCompletionAvailability available(T content) { return {std::move(content)}; }
    static QuizCompletionAvailability unavailable() { return {Unavailable{}}; }
    const T* content() const { return std::get_if<T>(&value); }
    bool operator==(const QuizCompletionAvailability&) const = default;
};

// The case first, then the content.
template <class T>
size_t qHash(const QuizCompletionAvailability<T>& result, size_t seed = 0)
{
    if (const T* content = result.content())
        return qHashMulti(seed, 0, *content);
    return qHashMulti(seed, 1);
}

} // namespace sorvel
