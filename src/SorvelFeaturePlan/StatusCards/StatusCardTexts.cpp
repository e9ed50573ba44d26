/*
 * Fixes the translation context in one place, so callers hand over English text, a count where
 * needed and an optional key.
 */
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"

#include <QCoreApplication>

namespace sorvel::StatusCardTexts {

QString text(const char* english, const char* key)
{
    return QCoreApplication::translate("Plan", english, key);
}

QString counted(const char* one, const char* other, qint64 count, const char* key)
{
    return countedText("Plan", one, other, count, key);
}

} // namespace sorvel::StatusCardTexts
