/*
 * Gives a decision on a proposal a stable operation id by keeping a ledger of entries in the
 * preferences, each holding the issue second, the key and the id, parted by spaces. A call builds
 * the key, walks the stored entries while dropping the malformed and the old, reuses the id of a
 * match or makes a new one, and saves what is left.
 */
#include "SorvelFeatureChat/ChatActionCard/ChatActionTap.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <QList>

namespace sorvel {

namespace {

const PreferenceKey ledgerKey{QStringLiteral("sorvel.action.ops")};
constexpr qint64 lifetimeSeconds = 2'592'000;

// Entries are split at spaces, so a part of the key must not hold one: "%" and white space are
// percent-encoded. A part without them is written as it is, so keys stored before still match.
QString escapedKeyPart(const QString& part)
{
    bool plain = true;
    for (const QChar c : part)
        if (c == u'%' || c.isSpace()) {
            plain = false;
            break;
        }
    if (plain)
        return part;
    QString escaped;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c != u'%' && !c.isSpace()) {
            escaped += c;
            continue;
        }
        // A space becomes %20 and the percent sign %25. A character of several UTF-8 bytes gives
        // one group per byte, so U+00A0 becomes %C2%A0.
        for (const char byte : QString(c).toUtf8())
            escaped += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return escaped;
}

// A decimal integer: an optional sign, then digits only, within 64 bits.
std::optional<qint64> decimalInteger(const QString& text)
{
    qsizetype start = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    if (start == text.size())
        return std::nullopt;
    // Digits are checked by hand, which leaves toLongLong to refuse values beyond 64 bits. An
    // empty text or a lone sign was turned away above.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QString chatActionOperationId(const QString& proposalId, const QString& decision, qint64 revision,
                              const std::optional<QDateTime>& retryAt, const PreferencesStore& preferences,
                              const QDateTime& now, RandomSource& random)
{
    // Without a retry time the key still ends in the dot: p1, confirm and revision 3 give
    // "p1.confirm.3.", while a retryAt of 5000 ms gives "p1.confirm.3.5000" and so a different id.
    const QString key = escapedKeyPart(proposalId) + u'.' + escapedKeyPart(decision) + u'.' +
                        QString::number(revision) + u'.' +
                        (retryAt ? QString::number(retryAt->toMSecsSinceEpoch()) : QString());
    const qint64 nowSeconds = now.toMSecsSinceEpoch() / 1000;
    const qint64 cutoff = nowSeconds - lifetimeSeconds;

    QList<QString> kept;
    std::optional<QString> found;
    for (const QString& entry : preferences.loadCodable<QList<QString>>(ledgerKey).value_or(QList<QString>{})) {
        const QList<QString> pieces = entry.split(u' ', Qt::SkipEmptyParts);
        if (pieces.size() != 3)
            continue;
        const auto issuedAt = decimalInteger(pieces[0]);
        if (!issuedAt || *issuedAt <= cutoff)
            continue;
        // The entry keeps its first issue time, so reuse does not extend its life; at an age of
        // exactly 2,592,000 seconds it is already dropped.
        kept.append(entry);
        if (pieces[1] == key)
            found = pieces[2];
    }
    if (!found) {
        found = QStringLiteral("caop_") + randomUuidText(random).toLower();
        kept.append(QString::number(nowSeconds) + u' ' + key + u' ' + *found);
    }
    preferences.saveCodable(ledgerKey, std::optional(kept));
    return *found;
}

size_t qHash(const ChatActionTap& tap, size_t seed)
{
    return qHashMulti(seed, tap.decision, hashOptional(tap.choice), hashOptional(tap.retryAt));
}

} // namespace sorvel
