/*
 * Draws a card that says for each source milestone when it will be done. The static functions do
 * the deciding: forecast reduces a milestone to one case, doneByLine puts that case into words,
 * and line adds the exam remark and the emphasis. setMilestones stores the facts and, when they
 * differ from those shown, replaces the whole panel. Day keys are compared as text and become
 * dates only for display.
 */
#include "SorvelFeaturePlan/TaskList/DoneByCard.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/PlanText.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Type = Theme::Typography;

// The calendar day a key names, read in `zone` the way the plan reads its days.
std::optional<QDate> dayOf(const QString& dayKey, const QTimeZone& zone)
{
    const auto instant = parseDayKey(dayKey, zone);
    if (!instant)
        return std::nullopt;
    // An instant has no calendar day of its own and may fall on the previous day in a zone further
    // west. Using the parsing zone again gives back the day the key names.
    return instant->toTimeZone(zone).date();
}

// The calendar icon on its muted tile.
class HeaderIcon : public QWidget {
public:
    explicit HeaderIcon(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(32, 32);
        auto* centre = new QHBoxLayout(this);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(new SymbolView(QStringLiteral("calendar.badge.checkmark"),
                                         [] { return Type::font(Type::TextStyle::callout, Type::Design::default_, Type::Weight::semibold); },
                                         Colors::textSecondary(), this),
                          0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is asked for at each paint and not stored, so a repaint picks up the one then
        // current.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRect(QRectF(rect()), 10), Colors::surfaceMuted().current());
    }
};

} // namespace

// The first match wins: finished reading, then a finish-by date, then the projected day. A
// finished file therefore reads as read through even if it also has a finish-by date, and a
// projection shows only where no finish-by date exists.
DoneByCard::Forecast DoneByCard::forecast(const std::optional<SubjectPlanSnapshot::SourceMilestone>& milestone)
{
    if (!milestone)
        return Forecast::noDate();
    if (milestone->completedAt || milestone->sourceReadCompletedAt)
        return Forecast::readThrough();
    if (milestone->finishBy) {
        // Late and overdue are told apart in the plan but share one wording here.
        const bool late = milestone->finishByStatus == PlanFinishByStatus::late ||
                          milestone->finishByStatus == PlanFinishByStatus::overdue;
        return Forecast::finishByDay(*milestone->finishBy, late);
    }
    if (milestone->projectedCompletionDate)
        return Forecast::atPace(*milestone->projectedCompletionDate);
    return Forecast::noDate();
}

QString DoneByCard::doneByLine(const QTimeZone& timeZone, const Forecast& forecast)
{
    switch (forecast.value) {
    case Forecast::Case::finishByDay:
        if (forecast.late)
            return TaskListText::tr("Finish by %1 · running late", "A file whose finish-by date this pace misses")
                .arg(dayText(forecast.day, timeZone));
        return TaskListText::tr("Finish by %1", "A file or section with a finish-by date").arg(dayText(forecast.day, timeZone));
    case Forecast::Case::atPace:
        return TaskListText::tr("Done by %1 at this pace", "A file or section without a date: the forecast day it is done")
            .arg(dayText(forecast.day, timeZone));
    case Forecast::Case::readThrough:
        return TaskListText::tr("Read through", "A file whose reading is finished");
    // Leaves the switch for the line at the end, which also serves as the return for a value
    // outside the cases.
    case Forecast::Case::noDate:
        break;
    }
    return TaskListText::tr("No date yet", "A file the forecast cannot date yet");
}

QString DoneByCard::dayText(const QString& dayKey, const QTimeZone& timeZone)
{
    const auto day = dayOf(dayKey, timeZone);
    // A key that cannot be read as a day is shown as it stands, so the line never has a gap.
    return day ? LocaleText::weekdayDate(*day) : dayKey;
}

QString DoneByCard::compactDayText(const QString& dayKey, const QString& reference, const QTimeZone& timeZone)
{
    const auto day = dayOf(dayKey, timeZone);
    if (!day)
        return dayKey;
    // Six days past the reference make a span of seven, in which no weekday name repeats. With
    // Monday 3 March as the reference, Sunday 9 March shows as a weekday, while Monday 10 March
    // gets a date because "Monday" would be ambiguous. If the addition fails, the reference itself
    // is the limit.
    const QString limit = dayKeyByAddingDays(reference, 6, timeZone).value_or(reference);
    // Compares the keys as text, which relies on their text order being their date order.
    const bool beyondWeek = limit < dayKey;
    return beyondWeek ? LocaleText::shortDate(*day) : LocaleText::weekday(*day);
}

// Adds to the wording what depends on more than the forecast: the exam day and whether the file is
// feasible before review starts. Emphasis only changes how the row is drawn; the exam remark also
// changes the text.
DoneByCard::Line DoneByCard::line(const SubjectPlanSnapshot::SourceMilestone& milestone,
                                  const std::optional<QString>& examDate, const QTimeZone& timeZone)
{
    const Forecast shown = forecast(milestone);
    Line result{doneByLine(timeZone, shown), false};
    const bool infeasible = milestone.feasibleByReviewStart == false;
    switch (shown.value) {
    case Forecast::Case::finishByDay:
        // A finish-by day is emphasised only for being late; neither the exam date nor feasibility
        // is looked at.
        result.emphasised = shown.late;
        break;
    case Forecast::Case::atPace:
        // The exam day itself counts as after: for an exam on 12 June, a forecast of 11 June stays
        // plain and one of 12 June gets the remark. Without an exam date only feasibility decides
        // the emphasis.
        if (examDate && !(shown.day < *examDate)) {
            result.text += u' ' + TaskListText::tr("· after your exam", "Appended to a file's forecast when that day is on or after the exam");
            result.emphasised = true;
        } else {
            result.emphasised = infeasible;
        }
        break;
    case Forecast::Case::readThrough:
    case Forecast::Case::noDate:
        break;
    }
    return result;
}

DoneByCard::DoneByCard(QList<SubjectPlanSnapshot::SourceMilestone> milestones, std::optional<QString> examDate,
                       QTimeZone timeZone, QWidget* parent)
    : QWidget(parent)
{
    // Must exist before setMilestones runs, which adds its panel through layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    setMilestones(std::move(milestones), std::move(examDate), std::move(timeZone));
}

void DoneByCard::setMilestones(QList<SubjectPlanSnapshot::SourceMilestone> shownMilestones,
                               std::optional<QString> shownExamDate, QTimeZone shownTimeZone)
{
    // Equal facts keep the present panel. The test for panel_ lets the first call through even
    // when its arguments equal the members' initial values.
    if (panel_ && milestones_ == shownMilestones && examDate_ == shownExamDate && timeZone_ == shownTimeZone)
        return;
    milestones_ = std::move(shownMilestones);
    examDate_ = std::move(shownExamDate);
    timeZone_ = std::move(shownTimeZone);
    // The card holds no control: its rows are drawn again for other facts.
    delete panel_;
    // An empty list returns below without making a new panel, so the pointer must not go on naming
    // the deleted one.
    panel_ = nullptr;
    if (milestones_.isEmpty()) {
        hide(); // takes no room at all
        return;
    }
    // Undoes the hiding done for an earlier empty list. A card without a parent is left alone,
    // since show() would open it as a window.
    if (parentWidget() && isHidden())
        show();
    // The parameters have been moved from, so the rows below read the members.
    const auto& milestones = milestones_;
    const auto& examDate = examDate_;
    const auto& timeZone = timeZone_;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* header = new QWidget(content);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    headerRow->addWidget(new HeaderIcon(header), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new ThemedText(TaskListText::tr("When each file is done", "Heading of the card listing each file's done-by date"),
                                     [] { return Type::font(Type::TextStyle::subheadline, Type::Design::default_, Type::Weight::semibold); },
                                     Colors::textPrimary(), header));
    titles->addWidget(new ThemedText(TaskListText::tr("Your finish-by date, or the day this pace finishes the file.", "Under the done-by heading"),
                                     [] { return Type::caption().font(); }, Colors::textSecondary(), header));
    headerRow->addLayout(titles, 1);
    stack->addWidget(header);

    for (const auto& milestone : milestones) {
        const Line shown = line(milestone, examDate, timeZone);
        auto* row = new QWidget(content);
        row->setObjectName(QStringLiteral("plan.doneBy.") + milestone.sourceId);
        // Carries the full title and the sentence together, since the visible title may be cut to
        // one line.
        row->setAccessibleName(milestone.sourceTitle + QStringLiteral(", ") + shown.text);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto* title = new ThemedText(milestone.sourceTitle, [] { return Type::subheadline().font(); }, Colors::textPrimary(), row);
        title->setWrap(false);
        title->setMaximumLines(1);
        // Ignored takes the title's own width out of the calculation, so a long title cannot widen
        // the card. Title and sentence then share the row through their equal stretch.
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The font function can be called after this loop pass has ended, so it captures a plain
        // copy of the flag.
        const bool emphasised = shown.emphasised;
        auto* text = new ThemedText(shown.text,
                                    [emphasised] {
                                        return Type::font(Type::TextStyle::caption, Type::Design::default_,
                                                          emphasised ? Type::Weight::semibold : Type::Weight::regular);
                                    },
                                    emphasised ? Colors::warningText() : Colors::textSecondary(), row);
        text->setAlignment(Qt::AlignTrailing | Qt::AlignTop);
        rowLayout->addWidget(title, 1, Qt::AlignTop);
        rowLayout->addSpacing(10);
        rowLayout->addWidget(text, 1, Qt::AlignTop);
        stack->addWidget(row);
    }
    auto* panel = sorvelPanel(content, 16);
    panel->setParent(this);
    panel->setObjectName(QStringLiteral("plan.doneBy"));
    layout()->addWidget(panel);
    panel_ = panel;
    // A child added to a widget already on screen starts out hidden. When the card is not visible
    // yet, the panel appears together with it.
    if (isVisible())
        panel->show();
}

} // namespace sorvel

#include "moc_DoneByCard.cpp"
