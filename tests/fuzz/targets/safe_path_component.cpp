// text::safePathComponent over any UTF-16 text, lone surrogates included: the result is one safe
// file-name component (never empty, ".", "..", and without "/" or NUL), the same every time.
#include "FuzzSupport.h"

#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = fuzz::utf16(data, size);
    const QString name = text::safePathComponent(text);
    FUZZ_CHECK(!name.isEmpty());
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(QChar(0)));
    FUZZ_CHECK(text::safePathComponent(text) == name);
    return 0;
}
