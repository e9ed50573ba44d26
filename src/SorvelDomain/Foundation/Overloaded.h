#pragma once

namespace sorvel {

// A visitor made of lambdas, one per alternative: std::visit(Overloaded{[](const A&) {}, ...}, v).
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang before 16 does not deduce aggregate arguments by itself (the fuzz build uses clang 14).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace sorvel
