/*
 * Turns a subject's raw exam date and counts into checked values, and those into short display
 * texts. make does the cleaning, so the text methods can rely on counts of zero or more and on an
 * exam that is today or later. The full line, the chip and the row text each treat missing or zero
 * values in their own way.
 */
#include "SorvelDesignSystem/Plan/PlanSubjectFacts.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// The default of -1 tells Qt that the text has no count; larger counts are capped to fit its int
// parameter.
QString tr(const char* text, const char* key, qint64 n = -1)
{
    return QCoreApplication::translate("Plan", text, key, int(std::min<qint64>(n, std::numeric_limits<int>::max())));
}

QString examDayText(QDate day) { return LocaleText::weekdayDate(day); }

QString todayText(qint64 today)
{
    //: Plan fact: tasks left today
    return QCoreApplication::translate("Plan", "%Ln today", "planPanel.facts.today", pluralCount(today));
}

QString examTodayText()
{
    //: Chip: the subject's exam is today
    return tr("Exam today", "planPanel.subject.examToday");
}

QString noPlanText()
{
    //: A subject that has no study plan yet
    return tr("No plan yet", "planPanel.subjects.noPlan");
}

} // namespace

// The exam's days and date are set together or not at all; an unreadable or past date leaves both
// empty.
PlanSubjectFacts PlanSubjectFacts::make(const std::optional<QString>& examDate, qint64 today, qint64 due, bool hasPlan,
                                        const QDateTime& now, const QTimeZone& zone)
{
    PlanSubjectFacts facts;
    if (examDate) {
        // The first ten characters are the day, so a timestamp with a time after it works too.
        const QDate exam = QDate::fromString(examDate->left(10), u"yyyy-MM-dd");
        if (exam.isValid()) {
            // Counts calendar days in the given zone: 23:30 UTC on the 18th is already the 19th
            // two hours ahead, so an exam on the 20th is 1 day off, not 2.
            const qint64 days = now.toTimeZone(zone).date().daysTo(exam);
            if (days >= 0) {
                facts.examDays = days;
                facts.examDate = exam;
            }
        }
    }
    facts.today = std::max<qint64>(today, 0);
    facts.due = std::max<qint64>(due, 0);
    facts.hasPlan = hasPlan;
    return facts;
}

std::optional<QString> PlanSubjectFacts::examText() const
{
    if (!examDays || !examDate)
        return std::nullopt;
    if (*examDays == 0)
        return examTodayText();
    //: Plan fact: the exam date and the days left
    return QCoreApplication::translate("Plan", "Exam %1 · in %Ln days", "planPanel.facts.exam", pluralCount(*examDays)).arg(examDayText(*examDate));
}

std::optional<QString> PlanSubjectFacts::examChipText() const
{
    if (!examDays)
        return std::nullopt;
    if (*examDays == 0)
        return examTodayText();
    //: Chip beside a subject's name: days until its exam
    return QCoreApplication::translate("Plan", "Exam in %Ln days", "planPanel.subject.examIn", pluralCount(*examDays));
}

// Without a plan the today count is left out even if it is above zero, while due cards still show.
// With a plan, no exam, 4 today and 12 due, the list is "4 today", "12 due".
QStringList PlanSubjectFacts::factTexts() const
{
    QStringList texts;
    if (auto exam = examText())
        texts << *exam;
    if (!hasPlan)
        texts << noPlanText();
    else if (today > 0)
        texts << todayText(today);
    if (due > 0)
        //: Plan fact: flashcards due now
        texts << QCoreApplication::translate("Plan", "%Ln due", "planPanel.facts.due", pluralCount(due));
    return texts;
}

QString PlanSubjectFacts::factsLine() const { return factTexts().join(QStringLiteral(" · ")); }

// Unlike factTexts, a planned subject with nothing left still shows its zero, and an exam today
// appears with its date.
QString PlanSubjectFacts::subjectRowText() const
{
    if (!hasPlan)
        return noPlanText();
    if (!examDate)
        return todayText(today);
    //: Plan sheet subject row: the exam date and tasks left today
    return QCoreApplication::translate("Plan", "Exam %1 · %Ln today", "planPanel.subjects.row", pluralCount(today)).arg(examDayText(*examDate));
}

} // namespace sorvel
