/*
 * Builds the account's comma-separated language list from the system's preferred languages.
 */
#include "SorvelDomain/Account/AccountLanguageList.h"

#include <QLocale>

namespace sorvel {

PreferredLanguagesSource systemPreferredLanguages()
{
    // Asks the system at each call, not once.
    return [] { return QLocale::system().uiLanguages(); };
}

QString accountLanguageList(const QList<QString>& preferredLanguages)
{
    QList<QString> tags;
    // first() needs a count within the list's size, hence the minimum.
    for (const QString& language : preferredLanguages.first(std::min<qsizetype>(preferredLanguages.size(), 5))) {
        // "de-DE-u-co-phonebk" becomes "de-DE".
        const qsizetype extension = language.indexOf(QLatin1String("-u-"));
        tags.append(extension < 0 ? language : language.first(extension));
    }
    return tags.join(QLatin1Char(','));
}

} // namespace sorvel
