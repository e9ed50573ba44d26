/*
 * Walks the text once by code point, dropping, replacing or copying each, and decides on isolation
 * only at the end.
 */
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDomain/Foundation/Text.h"

#include <unicode/uchar.h>

namespace sorvel {

QString shownInSentence(QStringView outside)
{
    QString out;
    // Room for the two isolate marks that may be put round the text.
    out.reserve(outside.size() + 2);
    bool rightToLeft = false;
    for (qsizetype i = 0; i < outside.size();) {
        const qsizetype length = text::codePointLength(outside, i);
        const char32_t point = text::codePointAt(outside, i);
        i += length;
        const bool embeddingOrIsolate = (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
        if (embeddingOrIsolate)
            continue;
        // Each such character gives its own space, so CR LF becomes two; runs are not collapsed.
        if (u_charType(UChar32(point)) == U_CONTROL_CHAR || point == 0x2028 || point == 0x2029) {
            out += u' ';
            continue;
        }
        const UCharDirection direction = u_charDirection(UChar32(point));
        rightToLeft = rightToLeft || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
        out += outside.sliced(i - length, length);
    }
    if (rightToLeft)
        return QChar(0x2068) + out + QChar(0x2069);
    return out;
}

} // namespace sorvel
