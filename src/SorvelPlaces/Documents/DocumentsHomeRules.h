#pragma once

#include "SorvelDomain/SetFiles/SetDocument.h"
#include "SorvelPlaces/Documents/DocumentsSchedule.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

// The documents home's decisions as functions of values: what a schedule action sends, says and
// can undo, how a file row sums itself up, where a reader starts, and the texts of the delete
// questions and document rows.
namespace sorvel {

struct DocumentsHomeRules {
    // A schedule change ready to send: the patch, the toast's message, and the patch that takes it
    // back (none when nothing would change back).
    struct ScheduleChange {
        SetFileSchedulePatch patch;
        QString message;
        std::optional<SetFileSchedulePatch> inverse;
        bool operator==(const ScheduleChange&) const = default;
    };

    // What one file row shows: the facts it is drawn from.
    struct RowFacts {
        std::optional<SetFileIngestStatus> status{};
        std::optional<SetFileSchedule> schedule{};
        bool isExcluded = false;
        bool isOutOfPlan = false;
        SetFileStudyCalendar calendar{};
        qint64 importedQuestions = 0;
        bool deleting = false;
        // "Today" is the device's day of `now` in `zone`.
        QDateTime now{};
        QTimeZone zone{};
    };

    // "<name> buried until tomorrow." for the day after the subject's study day (in its zone),
    // else "<name> buried until <day>.".
    static QString buryMessage(const QString& fileName, const QString& dayKey, const SetFileStudyCalendar& calendar);
    // The change a menu action makes to `schedule` (the file's schedule while it takes part in
    // study); none for the two actions that ask for a day first. The inverse is taken against
    // `current`, the file's entry as it stands.
    static std::optional<ScheduleChange> scheduleChange(const SetFile& file, const DocumentsScheduleAction& action,
                                                        const SetFileSchedule& schedule,
                                                        const std::optional<SetFileSchedule>& current,
                                                        const SetFileStudyCalendar& calendar);
    static ScheduleChange finishByChange(const SetFile& file, const QString& dayKey, const SetFileSchedule& schedule,
                                         const std::optional<SetFileSchedule>& current,
                                         const SetFileStudyCalendar& calendar);

    // Status, pages, upload day and imported questions, those present, joined with " · ".
    static QString summaryLine(const SetFile& file, const RowFacts& facts);
    // The row's symbol; none draws a spinner (deleting, or still being read).
    static std::optional<QString> iconSymbol(const RowFacts& facts);
    // The 0-based page the reader opens a file at: the page asked for; else, for a file still
    // being prepared that has a first look, the start of its content within its pages; else none.
    static std::optional<qint64> readerStartPage(const SetFile& file, std::optional<qint64> pendingPage);

    // The delete-PDF question's message: "Its dates go with it." when the file has dates or is
    // suspended.
    static QString fileDeleteMessage(const std::optional<SetFileSchedule>& entry);
    static bool isStudyGuide(const SetDocumentListItem& document);
    static QString documentDeleteTitle(const SetDocumentListItem& document);
    // "Updated Mar 5" (the locale's order), the day in `zone`.
    static QString updatedLabel(const QDateTime& updatedAt, const QTimeZone& zone);
};

} // namespace sorvel
