#include "support/CaseNames.h"

#include <cctype>

namespace sorvel::testing {

std::string CaseName::identifier(std::string_view name, std::size_t index)
{
    std::string out;
    bool wordStart = true;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) || byte >= 0x80) {
            wordStart = true;
            continue;
        }
        out += wordStart ? char(std::toupper(byte)) : c;
        wordStart = false;
    }
    // A name with no letter or digit left still needs one.
    return out.empty() ? "Case" + std::to_string(index) : out;
}

} // namespace sorvel::testing
