#pragma once

#include <QString>
#include <QtGlobal>

// The texts of the plan's status cards. Every text is looked up in the "Plan" context; a dotted key,
// where a text has one, is the disambiguation, so two texts with the same English stay apart.
namespace sorvel::StatusCardTexts {

QString text(const char* english, const char* key = nullptr);

// A text around a count that a translation may show or only use to pick its plural form. `other`
// holds "%Ln" where the count is shown (or no "%Ln" when it is not). Without a translation English
// picks `one` for a count of 1, so no sentence reads "1 documents" or "3 Practiced as ...".
QString counted(const char* one, const char* other, qint64 count, const char* key = nullptr);

} // namespace sorvel::StatusCardTexts
