#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QStringDecoder>

namespace sorvel {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<QString> decodePass(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(utf8[i + 1]);
        const int low = hexValue(utf8[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

QString planTaskIdShape(const std::optional<QString>& id)
{
    if (!id)
        return QStringLiteral("nil");
    const QString trimmed = text::trimmed(*id);
    if (trimmed.isEmpty())
        return QStringLiteral("nil");
    if (trimmed.startsWith(QLatin1String("plan_")))
        return QStringLiteral("legacy");
    if (trimmed.startsWith(QLatin1String("wk:")) || trimmed.startsWith(QLatin1String("wk%3A")))
        return QStringLiteral("workKey");
    if (trimmed.contains(QLatin1String("%3A")) || trimmed.contains(QLatin1String("%253A")))
        return QStringLiteral("workKeyEncoded");
    if (trimmed.contains(QLatin1Char(':')))
        return QStringLiteral("workKeyLike");
    return QStringLiteral("other");
}

bool planTaskIdsMatch(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return false;
    const QString left = text::trimmed(*a);
    const QString right = text::trimmed(*b);
    if (left.isEmpty() || right.isEmpty())
        return false;
    if (text::canonicallyEqual(left, right))
        return true;
    return text::canonicallyEqual(fullyPercentDecoded(left), fullyPercentDecoded(right));
}

QString fullyPercentDecoded(const QString& text)
{
    QString current = text;
    for (int pass = 0; pass < 4; ++pass) {
        const std::optional<QString> next = decodePass(current);
        if (!next || *next == current)
            break;
        current = *next;
    }
    return current;
}

} // namespace sorvel
