#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <optional>

namespace sorvel {

// One subject's plan in a few facts for compact places: days to the exam, tasks left today,
// flashcards due, and whether it has a plan at all. The builder does all date arithmetic; the
// texts are localised in the "Plan" context when read.
struct PlanSubjectFacts {
    // Whole calendar days from today to the exam day; 0 is today. Absent with no readable exam
    // day, or one in the past.
    std::optional<qint64> examDays{};
    // The exam day, present exactly when examDays is.
    std::optional<QDate> examDate{};
    qint64 today = 0;
    qint64 due = 0;
    bool hasPlan = false;

    // `examDate` is a day string (a longer timestamp is read by its first ten characters); days are
    // counted from the calendar day of `now` in `zone`. Negative counts are stored as 0.
    static PlanSubjectFacts make(const std::optional<QString>& examDate, qint64 today, qint64 due, bool hasPlan,
                                 const QDateTime& now, const QTimeZone& zone);

    std::optional<QString> examText() const;
    std::optional<QString> examChipText() const;
    // Exam, then tasks left today (or "No plan yet"), then cards due; each only when it has something to say.
    QStringList factTexts() const;
    // The fact texts joined with " · ".
    QString factsLine() const;
    // The plan sheet's subject row.
    QString subjectRowText() const;

    bool operator==(const PlanSubjectFacts&) const = default;
};

} // namespace sorvel
