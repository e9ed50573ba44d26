#include "SorvelData/QuizSync/QuizJournalSupport.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelStorage/FileStore.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace sorvel::quiz_journal {

quint64 decodeSequence(const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw DecodingError::typeMismatch(QStringLiteral("an unsigned integer"));
    if (const auto whole = json::wholeNumber(value)) {
        if (*whole < 0)
            throw DecodingError::dataCorrupted(QStringLiteral("Number %1 is negative").arg(*whole));
        return quint64(*whole);
    }
    // Beyond the signed range JSON numbers arrive as doubles (2^64 is how the largest reads back).
    constexpr double signedLimit = 9223372036854775808.0;
    constexpr double unsignedLimit = 18446744073709551616.0;
    const double d = value.toDouble();
    if (std::isfinite(d) && d == std::trunc(d) && d >= signedLimit && d <= unsignedLimit)
        return d == unsignedLimit ? std::numeric_limits<quint64>::max() : quint64(d);
    throw DecodingError::dataCorrupted(QStringLiteral("Number %1 is not an unsigned 64-bit integer").arg(d));
}

QJsonValue encodeSequence(quint64 sequence)
{
    if (sequence <= quint64(std::numeric_limits<qint64>::max()))
        return QJsonValue(qint64(sequence));
    return QJsonValue(double(sequence));
}

QString describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

QString lastErrorText(const std::exception& error)
{
    return describe(error).left(500);
}

bool moveAside(const FileStore& files, const QString& path, const Clock& clock, const QString& event,
               const QString& reason)
{
    const QString stem =
        path + QStringLiteral(".unreadable-") + clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    QString aside = stem;
    for (int n = 2; files.exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    try {
        files.rename(path, aside);
    } catch (const Error& error) {
        Log::error(event, {{QStringLiteral("error"), reason}, {QStringLiteral("moveFailed"), error.description()}});
        return false;
    }
    Log::error(event, {{QStringLiteral("error"), reason}, {QStringLiteral("keptAs"), QFileInfo(aside).fileName()}});
    return true;
}

} // namespace sorvel::quiz_journal
