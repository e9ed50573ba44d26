#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace sorvel {

// The text of a named HTML character reference, given its name without "&" and ";".
std::optional<QString> htmlNamedEntity(QLatin1StringView name);

} // namespace sorvel
