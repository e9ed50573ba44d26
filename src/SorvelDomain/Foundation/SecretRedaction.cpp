#include "SorvelDomain/Foundation/SecretRedaction.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace sorvel {

QString redactSecrets(const QString& text)
{
    static const QString hidden = QStringLiteral("<redacted>");
    static const QRegularExpression bearer(QStringLiteral("\\b(bearer)\\s+[A-Za-z0-9._~+/=-]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jwt(QStringLiteral("\\beyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]*"));
    static const QRegularExpression keyed(
        QStringLiteral("\\b((?:access_?|refresh_?|id_?)?token|password|passwd|secret|api_?key|authorization|cookie)"
                       "(\"?\\s*[:=]\\s*\"?)(?!bearer\\s)([^\\s\"&,;}]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Before the opaque runs, so an address is hidden whole rather than in part. Addresses may be
    // written in any script, their top-level domain too ("例え.jp", "пример.рф", "xn--p1ai").
    static const QRegularExpression email(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}._%+-]+@[\\p{L}\\p{M}\\p{N}-]+(?:\\.[\\p{L}\\p{M}\\p{N}-]+)*"
                       "\\.(?:xn--[\\p{L}\\p{N}-]+|[\\p{L}\\p{M}]{2,})"));
    static const QRegularExpression opaque(QStringLiteral("[A-Za-z0-9_+/=-]{40,}"));

    QString result = text;
    result.replace(bearer, QStringLiteral("\\1 ") + hidden);
    result.replace(jwt, hidden);
    result.replace(keyed, QStringLiteral("\\1\\2") + hidden);
    result.replace(email, hidden);
    // Ids built of short hyphenated groups ("nav-" and a UUID) are kept: they find a request, not a user.
    QString kept;
    qsizetype from = 0;
    for (auto it = opaque.globalMatch(result); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QStringList groups = match.captured().split(u'-');
        const bool isId = groups.size() > 2
            && std::all_of(groups.cbegin(), groups.cend(), [](const QString& g) { return g.size() <= 12; });
        kept += QStringView(result).mid(from, match.capturedStart() - from);
        kept += isId ? match.captured() : hidden;
        from = match.capturedEnd();
    }
    kept += QStringView(result).mid(from);
    return kept;
}

bool isSecretFieldName(const QString& name)
{
    static const QRegularExpression secret(
        QStringLiteral("token|password|passwd|secret|authorization|cookie|api_?key|credential"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

} // namespace sorvel
