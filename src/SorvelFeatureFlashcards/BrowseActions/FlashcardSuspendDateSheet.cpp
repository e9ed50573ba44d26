/*
 * Builds the sheet where a learner picks the day on which cards come back, and turns that day into
 * a moment. present() makes the sheet and its host and ties the two through inputs.dismiss. The
 * Bury button and Enter on the calendar both lead to bury(), which reports the date through
 * onSuspend once and then closes; Cancel only closes. The date helpers work in the zone from the
 * inputs and leave the study-day rules to FlashcardSuspendPresets.
 */
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendDateSheet.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"
#include "SorvelFeatureFlashcards/BrowseActions/WallTime.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

// inputs.clock must be set, as it is read here and again on show; dismiss and onSuspend may be
// empty.
FlashcardSuspendDateSheet::FlashcardSuspendDateSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("flashcards.buryDate.sheet"));
    sorvelScreenStyle(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto* bar = new QHBoxLayout;
    auto* cancel = new SorvelButton(flashcardsText("Cancel"), SorvelTextButtonStyle{}, this);
    cancel->setObjectName(QStringLiteral("flashcards.buryDate.cancel"));
    connect(cancel, &SorvelButton::clicked, this, [this] {
        if (inputs_.dismiss)
            inputs_.dismiss();
    });
    auto* title = new ThemedText(flashcardsText("Bury until"), flashcardsFont(TextStyle::headline, Weight::semibold),
                                 Theme::Colors::textPrimary(), this);
    title->setAlignment(Qt::AlignCenter);
    auto* confirm = new SorvelButton(flashcardsText("Bury"), SorvelTextButtonStyle{}, this);
    confirm->setObjectName(QStringLiteral("flashcards.buryDate.bury"));
    connect(confirm, &SorvelButton::clicked, this, [this] { bury(); });
    bar->addWidget(cancel);
    bar->addWidget(title, 1);
    bar->addWidget(confirm);
    layout->addLayout(bar);

    auto* caption = new ThemedText(flashcardsText("Cards come back on"), flashcardsFont(TextStyle::subheadline, Weight::regular),
                                   Theme::Colors::textSecondary(), this);
    // When on the day picked, beside the caption: the sheet grows no taller in a small window.
    auto* note = new ThemedText(FlashcardSuspendPresets::comesBackNote(), flashcardsFont(TextStyle::footnote, Weight::regular),
                                Theme::Colors::textSecondary(), this);
    note->setObjectName(QStringLiteral("flashcards.buryDate.note"));
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(12);
    captionRow->addWidget(caption);
    captionRow->addStretch(1);
    captionRow->addWidget(note);
    layout->addLayout(captionRow);
    calendar_ = new SorvelCalendar(this);
    calendar_->setObjectName(QStringLiteral("flashcards.buryDate.calendar"));
    calendar_->setAccessibleName(flashcardsText("Cards come back on"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // One reading serves both the lower bound and the default day, so they cannot fall on either
    // side of a day change.
    const QDateTime now = inputs_.clock->now();
    calendar_->setMinimumDate(earliestDay(now, inputs_.zone));
    calendar_->setSelectedDate(inputs_.startingDay.value_or(defaultDay(now, inputs_.zone)));
    SorvelCalendar::markLanding(calendar_);
    // Enter on the calendar confirms, as the sheet's default action.
    connect(calendar_, &QCalendarWidget::activated, this, [this] { bury(); });
    layout->addWidget(calendar_);
    layout->addStretch(1);
}

SorvelSheetHost* FlashcardSuspendDateSheet::present(QWidget* parent, Inputs inputs)
{
    // The sheet needs its dismiss callback before the host exists, so the callback shares a
    // pointer that is filled in below. Being a QPointer, it turns null when the host is deleted,
    // and a late call does nothing. A dismiss given by the caller is replaced.
    auto host = std::make_shared<QPointer<SorvelSheetHost>>();
    inputs.dismiss = [host] {
        if (*host)
            (*host)->dismiss();
    };
    auto* sheet = new FlashcardSuspendDateSheet(std::move(inputs));
    // Its own bar holds the title, Cancel and Bury.
    *host = presentTitledSheet(parent, QStringLiteral("flashcards.buryDate"), QString(), sheet, {}, SorvelSheetClose::inContent);
    return *host;
}

QDate FlashcardSuspendDateSheet::defaultDay(const QDateTime& now, const QTimeZone& zone)
{
    // Converted to the zone before the date is taken: 23:00 UTC on the 3rd is already the 4th at
    // UTC+2.
    return FlashcardSuspendPresets::presetDate(now, 14, zone).toTimeZone(zone).date();
}

QDate FlashcardSuspendDateSheet::earliestDay(const QDateTime& now, const QTimeZone& zone)
{
    return FlashcardSuspendPresets::presetDate(now, 1, zone).toTimeZone(zone).date();
}

QDateTime FlashcardSuspendDateSheet::buryDate(QDate day, const QTimeZone& zone)
{
    // Noon keeps the moment well inside the picked day, clear of midnight. Should it not resolve
    // in the zone, the day's first moment stands in.
    const QDateTime noon = resolveWallTime(day, QTime(12, 0), zone).value_or(day.startOfDay(zone));
    return FlashcardSuspendPresets::studyDayStart(noon, zone);
}

// If the picked day now lies before the new bound, the calendar moves the selection up to it.
void FlashcardSuspendDateSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lower bound follows the clock while the sheet is open, as the day may roll over.
    calendar_->setMinimumDate(earliestDay(inputs_.clock->now(), inputs_.zone));
}

void FlashcardSuspendDateSheet::bury()
{
    if (reported_)
        return;
    // Set before the callbacks run, so a second click or an Enter during them reports nothing
    // more. The date goes out before dismiss, and onSuspend must not delete the sheet, as inputs_
    // is read again after it.
    reported_ = true;
    if (inputs_.onSuspend)
        inputs_.onSuspend(buryDate(calendar_->selectedDate(), inputs_.zone));
    if (inputs_.dismiss)
        inputs_.dismiss();
}

} // namespace sorvel
