/*
 * Turns a menu choice into the moment a buried card comes back. addTo works out one date per
 * preset as it fills the menu, prints it beside the text and hands that same date to the callback
 * when the entry is chosen. The dates run through presetDate to studyDayStart, which leans on
 * resolveWallTime for days on which the clock changes.
 */
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"

#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureFlashcards/BrowseActions/WallTime.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QLocale>
#include <QMenu>

namespace sorvel {

namespace {
// Seconds from midnight to the turn of the study day; it has to agree with the QTime(4, 0) in
// studyDayStart.
constexpr qint64 studyDayRollover = 4 * 3600;
} // namespace

QList<FlashcardSuspendPresets::Preset> FlashcardSuspendPresets::presets()
{
    return {{1, flashcardsText("Tomorrow")}, {3, flashcardsText("In 3 days")}, {7, flashcardsText("Next week")}};
}

FlashcardSuspendPresets FlashcardSuspendPresets::sending(std::function<void(const FlashcardStateChange&)> onChange,
                                                         std::function<void()> onPickDate)
{
    FlashcardSuspendPresets presets;
    presets.onSuspend = [onChange = std::move(onChange)](const QDateTime& until) {
        if (onChange)
            onChange(FlashcardStateChange::suspend(until));
    };
    presets.onPickDate = [onPickDate = std::move(onPickDate)] {
        if (onPickDate)
            onPickDate();
    };
    return presets;
}

QDateTime FlashcardSuspendPresets::studyDayStart(const QDateTime& moment, const QTimeZone& zone)
{
    // Going back four hours first puts the small hours in the day before: 02:30 on 10 May becomes
    // 22:30 on 9 May, so the result is 04:00 on 9 May.
    const QDate day = moment.addSecs(-studyDayRollover).toTimeZone(zone).date();
    if (const auto start = resolveWallTime(day, QTime(4, 0), zone))
        return *start;
    // Reached only when the wall time cannot be resolved; the day's first moment stands in for
    // 04:00.
    return day.startOfDay(zone);
}

QDateTime FlashcardSuspendPresets::presetDate(const QDateTime& now, int days, const QTimeZone& zone)
{
    // At 02:30 on 10 May, one day on is 02:30 on 11 May, whose study day began at 04:00 on 10 May.
    return studyDayStart(now.addSecs(qint64(days) * 86400), zone);
}

QString FlashcardSuspendPresets::dateLabel(const QDateTime& date, const QTimeZone& zone)
{
    return LocaleText::weekdayDate(date.toTimeZone(zone).date());
}

void FlashcardSuspendPresets::addTo(QMenu* menu, const QDateTime& now, const QTimeZone& zone) const
{
    menu->addSection(flashcardsText("Bury until"));
    for (const Preset& preset : presets()) {
        const QDateTime date = presetDate(now, preset.days, zone);
        // The date stands in the menu's second column, where a desktop menu shows its extra text.
        QAction* action = menu->addAction(preset.text + u'\t' + dateLabel(date, zone));
        // The callback and the date are captured as copies, so the entry works after this struct
        // is gone and reports the date it shows, however long the menu stays open.
        QObject::connect(action, &QAction::triggered, menu, [onSuspend = onSuspend, date] {
            if (onSuspend)
                onSuspend(date);
        });
    }
    QAction* pick = menu->addAction(flashcardsText("Pick a date…"));
    pick->setObjectName(QStringLiteral("flashcards.buryDate.pick"));
    QObject::connect(pick, &QAction::triggered, menu, [onPickDate = onPickDate] {
        if (onPickDate)
            onPickDate();
    });
    // Between midnight and 4:00 "Tomorrow" is the calendar's today: the note says when the day turns.
    QAction* note = menu->addAction(comesBackNote());
    note->setObjectName(QStringLiteral("flashcards.bury.note"));
    note->setEnabled(false);
}

QString FlashcardSuspendPresets::comesBackNote() { return flashcardsText("Comes back at 4:00 AM, the study-day start."); }

} // namespace sorvel
