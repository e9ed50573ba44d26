#pragma once

#include <QString>
#include <QtGlobal>

namespace sorvel {

// A text around a count, looked up in the translation `context`; `other` holds "%Ln" where the count
// is shown, grouped as the locale writes numbers (or no "%Ln" when a translation only uses the count
// to pick its plural form). Without a
// translation English picks `one` for a count of 1, so no sentence reads "1 cards suspended".
// `key` is the disambiguation, as for QCoreApplication::translate.
QString countedText(const char* context, const char* one, const char* other, qint64 count, const char* key = nullptr);

} // namespace sorvel
