#pragma once

#include "SorvelFeaturePlan/Settings/PlanSettingsForm.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

// The words of the subject settings: option titles and descriptions, the date check and the study
// time zone's name. Everything is localised in the "Plan" context when read.
namespace sorvel::PlanSettingsTexts {

QString title(PlanSettingsLearningApproach approach);
QString detail(PlanSettingsLearningApproach approach);
QString title(LearningPlanQuizDifficulty difficulty);
QString detail(LearningPlanQuizDifficulty difficulty);
QString title(LearningPlanQuizQuestionVolume volume);
QString detail(LearningPlanQuizQuestionVolume volume);
QString title(PlanSettingsQuestionEmphasis emphasis);
QString detail(PlanSettingsQuestionEmphasis emphasis);

// The check of the exam and first-pass days against today, on "yyyy-MM-dd" strings (their text
// order is calendar order); target and exam are trimmed, absent counts as empty.
std::optional<QString> planDaysValidationMessage(const std::optional<QString>& target,
                                                 const std::optional<QString>& exam, const QString& today);

// The name shown for a time zone identifier: the zone's localised long name, in its daylight-saving
// form while daylight-saving time is in effect there at `now`; the identifier itself for an unknown
// zone or one without a name.
QString timeZoneName(const QString& identifier, const QDateTime& now, const QLocale& locale = QLocale());

// The weekday's standalone name (0 = Sunday .. 6 = Saturday); another number as its digits.
QString weekdayName(qint64 weekday, const QLocale& locale = QLocale());

} // namespace sorvel::PlanSettingsTexts
