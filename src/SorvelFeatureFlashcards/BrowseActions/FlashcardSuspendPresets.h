#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <functional>

class QMenu;

namespace sorvel {

struct FlashcardStateChange;

// The ready-made bury days of a card menu ("Tomorrow", "In 3 days", "Next week") and the entry that
// opens the date sheet. A study day runs from 04:00 to 04:00 local time, and every bury date is the
// start of one.
struct FlashcardSuspendPresets {
    struct Preset {
        int days = 0;
        QString text;
    };

    // Called with the chosen preset's date.
    std::function<void(const QDateTime&)> onSuspend;
    std::function<void()> onPickDate;

    // Presets whose date goes to `onChange` as a suspend; "Pick a date…" calls `onPickDate`. Either
    // may be empty.
    static FlashcardSuspendPresets sending(std::function<void(const FlashcardStateChange&)> onChange,
                                           std::function<void()> onPickDate);

    static QList<Preset> presets();
    // The start of the study day holding `moment` in `zone`: 04:00 of the calendar day four hours
    // earlier; a skipped 04:00 gives the first moment after the gap, a repeated one its first
    // occurrence.
    static QDateTime studyDayStart(const QDateTime& moment, const QTimeZone& zone);
    // The study day `days` days after the one holding `now`.
    static QDateTime presetDate(const QDateTime& now, int days, const QTimeZone& zone);
    // The date a preset shows beside its text: abbreviated weekday, month and day, no year.
    static QString dateLabel(const QDateTime& date, const QTimeZone& zone);
    // When a buried card is back: "Comes back at 4:00 AM, the study-day start.", the last line of
    // the menu and of the date sheet.
    static QString comesBackNote();

    // A "Bury until" section with one entry per preset (dates from the one `now`), then "Pick a date…"
    // and the note of when a card comes back.
    void addTo(QMenu* menu, const QDateTime& now, const QTimeZone& zone) const;
};

// The cards a bury-date sheet is for, in the host's order.
struct FlashcardSuspendDatePick {
    QList<QString> ids;

    QString id() const { return ids.join(u','); }
    bool operator==(const FlashcardSuspendDatePick&) const = default;
};

} // namespace sorvel
