#pragma once

#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

// The words and rules of a file's place in the study plan as the documents place shows them:
// schedule items and the actions they hand on, bury presets, status and day texts, the undo record
// of a change, and the days a date sheet offers. Pure values and functions. Day keys compare as
// text; a file is buried into the future while its return day is after today's study day.
namespace sorvel {

// The rows of a file's schedule menu.
enum class DocumentsScheduleItem { resume, unbury, changeDate, finishBy, bury, suspend, clearDates };

size_t qHash(DocumentsScheduleItem item, size_t seed = 0);

// What a schedule row asks its owner to do.
struct DocumentsScheduleAction {
    enum class Kind { bury, pickBuryDate, pickFinishBy, suspend, resume, unbury, clearDates };
    Kind kind = Kind::suspend;
    // The return day of `bury`; empty otherwise.
    QString day;

    static DocumentsScheduleAction bury(QString day) { return {Kind::bury, std::move(day)}; }
    static DocumentsScheduleAction of(Kind kind) { return {kind, {}}; }
    bool operator==(const DocumentsScheduleAction&) const = default;
};

size_t qHash(const DocumentsScheduleAction& action, size_t seed = 0);

// Which date a date sheet picks; raw values "finishBy" and "bury".
enum class DocumentsScheduleDatePick { finishBy, bury };

QString toRaw(DocumentsScheduleDatePick pick);
std::optional<DocumentsScheduleDatePick> documentsScheduleDatePick(QStringView raw);

// The record that lets the learner take the latest schedule change back. No inverse: nothing to
// restore, and the toast offers no Undo.
struct DocumentsScheduleUndo {
    QUuid id;
    SetFile file;
    QString message;
    std::optional<SetFileSchedulePatch> inverse;
    bool operator==(const DocumentsScheduleUndo&) const = default;
};

// A ready-made return day: so many days after today.
struct DocumentsBuryPreset {
    qint64 days = 1;
    QString dayKey;
    bool operator==(const DocumentsBuryPreset&) const = default;
};

// "Tue, Mar 5" in the user's locale, for the day in the calendar's zone; the key itself when it
// does not parse.
QString documentsDayLabel(const QString& dayKey, const SetFileStudyCalendar& calendar);
// "Suspended", "Buried until …", "Finish by …" (not past), or none.
std::optional<QString> documentsScheduleStatus(const SetFileSchedule& schedule, const SetFileStudyCalendar& calendar);
// The short title of a role; an unknown role as written.
QString documentsRoleLabel(const QString& role);
// The rows a file's schedule menu offers, in order; never empty.
QList<DocumentsScheduleItem> documentsScheduleItems(const SetFile& file, const SetFileSchedule& schedule,
                                                     const QString& studyDate, bool finishByAvailable);
// Tomorrow, in 3 days and next week, those not after the last day a return may take.
QList<DocumentsBuryPreset> documentsBuryPresets(const std::optional<QString>& finishBy,
                                                const SetFileStudyCalendar& calendar);
QString documentsBuryPresetLabel(qint64 days);
// "Today", else "Mar 5", both in `zone` (the device's) on the day of `now`.
QString documentsRelativeDayLabel(const QDateTime& date, const QDateTime& now, const QTimeZone& zone);
// The last allowed return day when it falls before the first (no return day fits), else none.
std::optional<QString> documentsNoFitDay(const std::optional<QString>& finishBy, const SetFileStudyCalendar& calendar);
// The change an action makes, or none for the actions that open a date sheet first.
std::optional<SetFileSchedulePatch> documentsSchedulePatch(const DocumentsScheduleAction& action,
                                                           const SetFileSchedule& schedule);

// The days a date sheet allows, as the calendar's days, and the one it opens on.
struct DocumentsScheduleDateRange {
    QString lowerKey;
    std::optional<QString> upperKey;
    QDate lower;
    // Never before `lower`; far in the future when nothing bounds it.
    QDate upper;
    bool cappedByReviewStart = false;
    QDate firstDay;

    // `now` stands in for a lower key that does not parse.
    static DocumentsScheduleDateRange make(DocumentsScheduleDatePick pick, const SetFileStudyCalendar& calendar,
                                           const std::optional<SetFileSchedule>& schedule, const QDateTime& now);
    // The day key of a day shown in the calendar's zone, written through that zone (never the
    // device's).
    static QString dayKey(const QDate& day, const SetFileStudyCalendar& calendar);
};

} // namespace sorvel
