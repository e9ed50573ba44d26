#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// The text trimmed of white space and line breaks at both ends; absent when absent or when
// nothing is left.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text);

} // namespace sorvel
