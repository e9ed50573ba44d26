/*
 * Helpers for reporting journal errors and for setting an unreadable journal file aside under a
 * free name.
 */
#include "SorvelData/Journal/JournalSupport.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelStorage/FileStore.h"

#include <QFileInfo>

namespace sorvel::journal {

QString describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

bool moveAside(const FileStore& files, const QString& path, const Clock& clock, const QString& event,
               const QString& reason)
{
    // A journal's file name leaves room for a temporary file's 42 extra bytes; this suffix takes at
    // most as many.
    const QString stem =
        path + QStringLiteral(".unreadable-") + clock.now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    // The suffix is 12 + 20 = 32 characters, leaving 10 of the 42 for a number. When the stem is
    // taken the next name tried ends in "-2", then "-3", so an earlier kept copy is not chosen as
    // the target.
    QString aside = stem;
    for (int n = 2; files.exists(aside); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);
    try {
        files.rename(path, aside);
    } catch (const Error& error) {
        // Both the read error and the move error are logged, since the caller gets just false.
        Log::error(event, {{QStringLiteral("error"), reason}, {QStringLiteral("moveFailed"), error.description()}});
        return false;
    }
    Log::error(event, {{QStringLiteral("error"), reason}, {QStringLiteral("keptAs"), QFileInfo(aside).fileName()}});
    return true;
}

} // namespace sorvel::journal
