#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace sorvel {

// The system's preferred languages, most preferred first. Injected so tests choose them.
using PreferredLanguagesSource = std::function<QList<QString>()>;

// The system locale's interface languages.
PreferredLanguagesSource systemPreferredLanguages();

// The account's language list: the first five preferred languages, each cut before its first
// "-u-" (its Unicode locale extension), joined by "," without spaces; empty text for none.
QString accountLanguageList(const QList<QString>& preferredLanguages);

} // namespace sorvel
