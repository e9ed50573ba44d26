#include "SorvelDomain/Foundation/JsonUuid.h"

namespace sorvel::json {

QUuid Codec<QUuid>::decode(const QJsonValue& v)
{
    const QString text = Codec<QString>::decode(v);
    // QUuid also takes braces, and gives the nil UUID both for a bad text and for an all-zero one,
    // so the form is checked first.
    const auto isHex = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    bool wellFormed = text.size() == 36;
    for (qsizetype i = 0; wellFormed && i < 36; ++i)
        wellFormed = (i == 8 || i == 13 || i == 18 || i == 23) ? text.at(i) == u'-' : isHex(text.at(i));
    if (!wellFormed)
        throw DecodingError::dataCorrupted(QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    return QUuid::fromString(text);
}

QJsonValue Codec<QUuid>::encode(const QUuid& v) { return v.toString(QUuid::WithoutBraces).toUpper(); }

} // namespace sorvel::json
