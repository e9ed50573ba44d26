// text::safePathComponent over any UTF-16 text, lone surrogates included: the result is one safe
// file-name component (never empty, ".", "..", and without "/" or NUL), the same every time, and no
// longer than the limit (255 bytes, or what a caller leaves). Valid text that fits keeps its plain
// base64url name. Distinct texts get distinct names: the text is also split at its first line
// feed, and the two parts compared under the full limit and a short one.
#include "FuzzSupport.h"

#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

namespace {

// A cut name ends in "." and the 43 characters of the SHA-256, after at least one character.
constexpr qsizetype shortestCutName = 45;

QString checkedName(const QString& text, qsizetype maxBytes)
{
    const QString name = text::safePathComponent(text, maxBytes);
    FUZZ_CHECK(!name.isEmpty());
    FUZZ_CHECK(name != QLatin1String(".") && name != QLatin1String(".."));
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(QChar(0)));
    FUZZ_CHECK(text::safePathComponent(text, maxBytes) == name);
    FUZZ_CHECK(name.toUtf8().size() <= std::max(maxBytes, shortestCutName));
    // Valid text (no lone surrogate) that fits: the base64url of its UTF-8.
    const bool valid = QString::fromUtf8(text.toUtf8()) == text;
    if (!text.isEmpty() && valid && !name.contains(u'.'))
        FUZZ_CHECK(text::base64UrlDecode(name.toLatin1()) == text.toUtf8());
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = fuzz::utf16(data, size);
    checkedName(text, 255);

    const qsizetype split = text.indexOf(u'\n');
    if (split < 0)
        return 0;
    const QString a = text.left(split);
    const QString b = text.mid(split + 1);
    for (const qsizetype limit : {qsizetype(255), qsizetype(64)})
        FUZZ_CHECK((checkedName(a, limit) == checkedName(b, limit)) == (a == b));
    return 0;
}
