/*
 * Looks texts up in the "Chat" translation context and formats times, asking for the system zone
 * and default locale at each call.
 */
#include "SorvelFeatureChat/Support/ChatTexts.h"

#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace sorvel {

QString chatTr(const char* text, const char* key, int n) { return QCoreApplication::translate("Chat", text, key, n); }

QString chatConversationTime(const QDateTime& at) { return LocaleText::dateAndTime(at, QTimeZone::systemTimeZone(), QLocale()); }

} // namespace sorvel
