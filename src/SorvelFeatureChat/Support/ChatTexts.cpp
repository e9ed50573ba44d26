#include "SorvelFeatureChat/Support/ChatTexts.h"

#include <QCoreApplication>

namespace sorvel {

QString chatTr(const char* text, const char* key, int n) { return QCoreApplication::translate("Chat", text, key, n); }

} // namespace sorvel
