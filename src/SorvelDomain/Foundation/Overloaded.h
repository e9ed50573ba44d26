#pragma once

namespace sorvel {

// A visitor made of lambdas, one per alternative: std::visit(Overloaded{[](const A&) {}, ...}, v).
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

} // namespace sorvel
