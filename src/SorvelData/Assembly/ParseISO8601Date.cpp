/*
 * Tries two strict readings in turn, because each parse call either demands fractional seconds or
 * refuses them: "10:00:00.5Z" fits the first, "10:00:00Z" the second.
 */
#include "SorvelData/Assembly/ParseISO8601Date.h"

#include "SorvelDomain/Foundation/DateTime.h"

namespace sorvel {

std::optional<QDateTime> parseISO8601Date(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    if (auto date = parseInternetDateTime(*text, FractionalSeconds::required))
        return date;
    return parseInternetDateTime(*text, FractionalSeconds::forbidden);
}

} // namespace sorvel
