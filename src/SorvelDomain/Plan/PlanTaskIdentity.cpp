#include "SorvelDomain/Plan/PlanTaskIdentity.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QStringDecoder>

namespace sorvel {

namespace {

// The trimmed text and at most three decodings of it.
constexpr int maximumForms = 4;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One strict percent-decoding: every "%" needs two hex digits and the bytes must be UTF-8 (no
// replacement characters); "+" stays "+". Nothing when the text cannot be decoded.
std::optional<QString> percentDecoded(const QString& text)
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
        const int high = hexDigit(utf8[i + 1]);
        const int low = hexDigit(utf8[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // A leading byte-order mark is content here, not a marker to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace

bool PlanTaskIdentityKeys::contains(QStringView form) const
{
    for (const QString& own : forms_)
        if (own == form)
            return true;
    return false;
}

void PlanTaskIdentityKeys::insert(const QString& form)
{
    QString composed = form.normalized(QString::NormalizationForm_C);
    if (!contains(composed))
        forms_.append(std::move(composed));
}

void PlanTaskIdentityKeys::unite(const PlanTaskIdentityKeys& other)
{
    for (const QString& form : other.forms_)
        if (!contains(form))
            forms_.append(form);
}

PlanTaskIdentityKeys PlanTaskIdentity::parse(const std::optional<QString>& text)
{
    PlanTaskIdentityKeys keys;
    if (!text)
        return keys;
    QString current = text::trimmed(*text);
    for (int added = 1; !current.isEmpty(); ++added) {
        keys.insert(current);
        if (added == maximumForms || !current.contains(u'%'))
            break;
        const auto decoded = percentDecoded(current);
        if (!decoded)
            break;
        QString next = text::trimmed(*decoded);
        if (next == current)
            break;
        current = std::move(next);
    }
    return keys;
}

bool PlanTaskIdentity::isDisjoint(const PlanTaskIdentityKeys& a, const PlanTaskIdentityKeys& b)
{
    for (const QString& form : a.forms())
        if (b.contains(form))
            return false;
    return true;
}

bool PlanTaskIdentity::idsMatch(const QString& a, const QString& b)
{
    return !isDisjoint(parse(a), parse(b));
}

} // namespace sorvel
