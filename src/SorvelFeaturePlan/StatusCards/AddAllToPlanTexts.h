#pragma once

#include <QString>
#include <QtGlobal>

// The texts of adding every out-of-plan document to the plan: the plan card's button, the sheet and
// the toasts.
namespace sorvel::AddAllToPlanTexts {

// The plan card's button: `addable` files of the `outOfPlan` the line above counts.
QString buttonTitle(qint64 addable, qint64 outOfPlan);
QString sheetTitle(qint64 count);
QString bankCountText(qint64 count);
// The count only picks the plural; no form shows it.
QString bankHowText(qint64 count);
QString readingCountText(qint64 count);
// The count only picks the plural; no form shows it.
QString readingHowText(qint64 count);
QString noteText(qint64 count);
QString addedText(qint64 count);
QString failedText();

} // namespace sorvel::AddAllToPlanTexts
