/*
 * Builds the sheet where a return day or a deadline is picked, within the days that
 * DocumentsScheduleDateRange allows. The range is worked out once, on construction, from the
 * inputs and their `now`, and is not refreshed while the sheet is open. The calendar works in
 * plain dates, and the chosen one becomes a day key again on saving. Cancel and Save both end in
 * close, which reports a day only for Save.
 */
#include "SorvelPlaces/Documents/DocumentsScheduleDateSheet.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

QString dateTr(const char* text) { return QCoreApplication::translate("Documents", text); }

} // namespace

// range_ is built from inputs_, not from the parameter, which has been moved from by then. Members
// are initialised in the order of their declaration, so inputs_ must be declared before range_.
DocumentsScheduleDateSheet::DocumentsScheduleDateSheet(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , inputs_(std::move(inputs))
    , range_(DocumentsScheduleDateRange::make(inputs_.pick, inputs_.calendar, inputs_.schedule, inputs_.now))
{
    const bool bury = inputs_.pick == DocumentsScheduleDatePick::bury;
    setObjectName(QStringLiteral("documents.dateSheet"));
    setWindowTitle((bury ? dateTr("Start %1 on") : dateTr("Finish %1 by")).arg(shownInSentence(inputs_.fileName)));
    sorvelScreenStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto* bar = new QHBoxLayout;
    auto* cancel = new SorvelButton(dateTr("Cancel"), SorvelTextButtonStyle{});
    cancel->setObjectName(QStringLiteral("documents.dateSheet.cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { close(false); });
    auto* title = new ThemedText(windowTitle(), [] { return T::headline().font(); }, C::textPrimary());
    title->setObjectName(QStringLiteral("documents.dateSheet.title"));
    title->setAlignment(Qt::AlignCenter);
    auto* save = new SorvelButton(dateTr("Save"), SorvelTextButtonStyle{});
    save->setObjectName(QStringLiteral("documents.dateSheet.save"));
    save->setDefault(true);
    connect(save, &QAbstractButton::clicked, this, [this] { close(true); });
    bar->addWidget(cancel);
    bar->addWidget(title, 1);
    bar->addWidget(save);
    column->addLayout(bar);

    column->addWidget(new ThemedText(bury ? dateTr("It stays out of your plan until then.")
                                          : dateTr("Its readings and quizzes go first until then."),
                                     [] { return T::footnote().font(); }, C::textSecondary()));
    picker_ = new SorvelCalendar;
    picker_->setObjectName(QStringLiteral("documents.dateSheet.picker"));
    picker_->setAccessibleName(dateTr("Pick a date"));
    picker_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The calendar's own days: the range and the first day come from its day keys.
    picker_->setDateRange(range_.lower, range_.upper);
    // Set after the range, so the selection is held against the new limits and not the calendar's
    // default ones. firstDay is already clamped to them and is kept as it is.
    picker_->setSelectedDate(range_.firstDay);
    SorvelCalendar::markLanding(picker_);
    column->addWidget(picker_);
    // Set for a bury pick alone, so the deadline sheet never shows this note.
    if (range_.cappedByReviewStart) {
        auto* note = new ThemedText(dateTr("Start dates stop at your review start. Suspend to keep it out longer."),
                                    [] { return T::footnote().font(); }, C::textSecondary());
        note->setObjectName(QStringLiteral("documents.dateSheet.capped"));
        column->addWidget(note);
    }
    column->addStretch();
}

void DocumentsScheduleDateSheet::close(bool save)
{
    // The day is read from the picker and handed over first, while the sheet is still up. Without
    // an onPick, Save just closes like Cancel.
    if (save && inputs_.onPick)
        inputs_.onPick(DocumentsScheduleDateRange::dayKey(picker_->selectedDate(), inputs_.calendar));
    // Sent for Cancel as well as Save, so a listener can't tell from it whether a day was picked;
    // onPick tells that.
    emit finished();
    // A sheet that sits in no host skips this, and its owner has finished() as the cue to close
    // it. Dismissing comes last, so nothing here uses the sheet once the host lets it go.
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->dismiss();
}

} // namespace sorvel

#include "moc_DocumentsScheduleDateSheet.cpp"
