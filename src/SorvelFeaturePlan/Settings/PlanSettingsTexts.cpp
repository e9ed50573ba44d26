/*
 * Turns plan settings values into text for display, holding no state between calls. The title and
 * detail overloads are picked by enum type and pass fixed English strings through one translation
 * helper, so the result follows the translators installed at the time of the call. The date check
 * returns the first problem it finds, or nothing when the days are acceptable. The time zone and
 * weekday lookups take their locale as an argument and fall back to the raw value when no name is
 * found.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsTexts.h"

#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>

namespace sorvel::PlanSettingsTexts {

namespace {

// The context "Plan" and the key are both part of the lookup, so changing either here, or an
// English text at a call, detaches the existing translation. A key keeps apart equal English words
// that need different translations. Without a matching translation the English text itself is
// returned.
QString tr(const char* text, const char* key = nullptr) { return QCoreApplication::translate("Plan", text, key); }

} // namespace

QString title(PlanSettingsLearningApproach approach)
{
    // The last enumerator breaks out to the return below, which also gives a value outside the
    // enum a text. With no default label, compilers that check enum switches can report an
    // enumerator added later but not handled here.
    switch (approach) {
    case PlanSettingsLearningApproach::guided:
        //: Learning approach option
        return tr("Guided");
    case PlanSettingsLearningApproach::practiceFirst:
        return tr("Questions only");
    case PlanSettingsLearningApproach::sourceOnly:
        break;
    }
    return tr("Source-only");
}

QString detail(PlanSettingsLearningApproach approach)
{
    switch (approach) {
    case PlanSettingsLearningApproach::guided:
        return tr("Read new material, then practice it.");
    case PlanSettingsLearningApproach::practiceFirst:
        return tr("No assigned readings — learn each section through quizzes and practice sets.");
    case PlanSettingsLearningApproach::sourceOnly:
        break;
    }
    return tr("Use only questions found in your source materials.");
}

QString title(LearningPlanQuizDifficulty difficulty)
{
    switch (difficulty) {
    case LearningPlanQuizDifficulty::supportive:
        return tr("Supportive");
    case LearningPlanQuizDifficulty::calibrated:
        //: Practice difficulty option: neither easy nor hard
        return tr("Balanced", "planSettings.practiceDifficulty.balanced");
    case LearningPlanQuizDifficulty::stretch:
        break;
    }
    return tr("Challenging");
}

QString detail(LearningPlanQuizDifficulty difficulty)
{
    switch (difficulty) {
    case LearningPlanQuizDifficulty::supportive:
        return tr("More scaffolding and straightforward retrieval.");
    case LearningPlanQuizDifficulty::calibrated:
        return tr("A mix of recall, explanation, and application.");
    case LearningPlanQuizDifficulty::stretch:
        break;
    }
    return tr("More multi-step reasoning and transfer.");
}

QString title(LearningPlanQuizQuestionVolume volume)
{
    switch (volume) {
    case LearningPlanQuizQuestionVolume::lean:
        //: Practice amount option: fewer questions
        return tr("Light", "planSettings.practiceAmount.light");
    case LearningPlanQuizQuestionVolume::standard:
        return tr("Standard");
    case LearningPlanQuizQuestionVolume::thorough:
        break;
    }
    return tr("Thorough");
}

QString detail(LearningPlanQuizQuestionVolume volume)
{
    switch (volume) {
    case LearningPlanQuizQuestionVolume::lean:
        return tr("A quick check of each reading's central ideas.");
    case LearningPlanQuizQuestionVolume::standard:
        return tr("A check of each reading's important ideas.");
    case LearningPlanQuizQuestionVolume::thorough:
        break;
    }
    return tr("Practice on everything an exam could ask from each reading.");
}

QString title(PlanSettingsQuestionEmphasis emphasis)
{
    switch (emphasis) {
    case PlanSettingsQuestionEmphasis::recallHeavy:
        //: Question emphasis option: more questions on remembering facts
        return tr("Recall", "planSettings.questionEmphasis.recall");
    case PlanSettingsQuestionEmphasis::examProfile:
        //: Question emphasis option: Sorvel's even spread
        return tr("Default", "planSettings.questionEmphasis.default");
    case PlanSettingsQuestionEmphasis::applicationHeavy:
        break;
    }
    //: Question emphasis option: more questions on applying ideas
    return tr("Application", "planSettings.questionEmphasis.application");
}

QString detail(PlanSettingsQuestionEmphasis emphasis)
{
    switch (emphasis) {
    case PlanSettingsQuestionEmphasis::recallHeavy:
        return tr("About half of your questions ask you to remember facts, definitions and steps. The rest check that "
                  "you understand ideas and can use them.");
    case PlanSettingsQuestionEmphasis::examProfile:
        return tr("An even spread: remembering facts, explaining ideas in your own words, and applying them to new "
                  "cases.");
    case PlanSettingsQuestionEmphasis::applicationHeavy:
        break;
    }
    return tr("About half of your questions put you in new scenarios and calculations. The rest cover remembering and "
              "understanding.");
}

// Checks the exam day before the target, so when both are wrong the exam message is returned. Days
// are compared as text, which matches calendar order only for zero-padded, year-first strings:
// "2025-10-01" sorts after "2025-09-30", but "2025-9-30" would sort after both.
std::optional<QString> planDaysValidationMessage(const std::optional<QString>& target,
                                                 const std::optional<QString>& exam, const QString& today)
{
    // A missing day, an empty one and one of only blanks all become the empty string here, so the
    // checks below need a single test for "not set".
    const QString examDay = exam.value_or(QString()).trimmed();
    const QString targetDay = target.value_or(QString()).trimmed();
    if (examDay.isEmpty())
        return tr("Select an exam date.");
    // Today itself is refused: with today "2025-05-10", the earliest exam day accepted is
    // "2025-05-11".
    if (examDay <= today)
        return tr("Select an exam date after today.");
    // The first-pass target is optional; a valid exam day alone is enough.
    if (targetDay.isEmpty())
        return std::nullopt;
    if (targetDay <= today)
        return tr("Select a first-pass target after today.");
    // Equality passes, so target and exam may both be "2025-05-11".
    if (targetDay > examDay)
        return tr("Finish the first pass on or before the exam date.");
    return std::nullopt;
}

QString timeZoneName(const QString& identifier, const QDateTime& now, const QLocale& locale)
{
    const QByteArray id = identifier.toUtf8();
    // An identifier this system's time zone data does not know is shown unchanged, before a zone
    // is built from it.
    if (!QTimeZone::isTimeZoneIdAvailable(id))
        return identifier;
    const QTimeZone zone(id);
    // The moment matters because a zone with daylight saving has different long names in summer
    // and winter.
    const QString name = zone.displayName(now, QTimeZone::LongName, locale);
    return name.isEmpty() ? identifier : name;
}

QString weekdayName(qint64 weekday, const QLocale& locale)
{
    // Tested on the 64-bit value before the narrowing to int below; otherwise 4294967297 could
    // become 1 and show a real weekday. A value outside 0 to 6 is shown as its number, so 7 gives
    // "7".
    if (weekday < 0 || weekday > 6)
        return QString::number(weekday);
    // The number is also the fallback if the list of names is shorter than the index needs.
    return LocaleText::weekdayNames(locale, true).value(int(weekday), QString::number(weekday));
}

} // namespace sorvel::PlanSettingsTexts
