/*
 * Builds the wording of the focus bar from the focuses, the plan's projection and the calendar.
 * paceParts does the matching of focuses to forecasts and yields plain text with a late flag;
 * paceLine and spokenPace then render the same parts, one as rich text and one as words to be
 * spoken. Escaping happens in paceLine alone, so the parts must stay unescaped until then.
 * chipText uses the learner's own finish-by day and needs no projection.
 */
#include "SorvelFeaturePlan/Focus/FocusPace.h"

#include "SorvelDomain/Foundation/HtmlText.h"
#include "SorvelFeaturePlan/TaskList/PlanDayLabels.h"

#include <QCoreApplication>

namespace sorvel::FocusPace {

namespace {

QString focusTr(const char* text, const char* comment) { return QCoreApplication::translate("Focus", text, comment); }

QString opening() { return focusTr("At this pace:", "Start of the line forecasting when each focus is done"); }

} // namespace

QList<FocusPacePart> paceParts(const QList<StudyFocus>& focuses,
                               const std::optional<SubjectPlanSnapshot::CoverageProjection>& projection,
                               const FocusCalendar& calendar)
{
    const QList<SubjectPlanSnapshot::FocusMilestone> milestones =
        projection ? projection->focusMilestones.value_or(QList<SubjectPlanSnapshot::FocusMilestone>())
                   : QList<SubjectPlanSnapshot::FocusMilestone>();
    QList<FocusPacePart> parts;
    for (const StudyFocus& focus : focuses) {
        const auto milestone = std::find_if(milestones.cbegin(), milestones.cend(),
                                            [&](const auto& m) { return m.focusId == focus.id; });
        // A focus without a milestone or a projected day drops out of the line, so there can be
        // fewer parts than focuses.
        if (milestone == milestones.cend() || !milestone->projectedFinishDate)
            continue;
        const QString day = forecastDayLabel(*milestone->projectedFinishDate, calendar.studyDate, calendar.timeZone);
        const bool late = milestone->finishByStatus == PlanFinishByStatus::late
            || milestone->finishByStatus == PlanFinishByStatus::overdue;
        // Both values go into one arg call, which fills the places in a single pass: a title that
        // itself holds "%2" is left as typed.
        parts.append({focus.id, focusTr("%1 by %2", "Forecast of one focus: done by a date").arg(focus.title, day), late});
    }
    // The rest comes after the focuses and is never marked late, as no finish-by status is looked
    // at for it.
    if (projection && projection->restMilestone && projection->restMilestone->projectedFinishDate) {
        const QString day =
            forecastDayLabel(*projection->restMilestone->projectedFinishDate, calendar.studyDate, calendar.timeZone);
        parts.append({QStringLiteral("rest"),
                      focusTr("everything else by %1", "Forecast of the files and sections outside every focus").arg(day),
                      false});
    }
    return parts;
}

std::optional<QString> paceLine(const QList<FocusPacePart>& parts, const QString& lateColor)
{
    if (parts.isEmpty())
        return std::nullopt;
    QStringList texts;
    for (const FocusPacePart& part : parts) {
        // Titles are typed by the learner and the line is shown as rich text, so a title such as
        // "A < B" must become "A &lt; B" or it would be parsed as markup.
        const QString escaped = text::escapedHtml(part.text);
        texts.append(part.late ? QStringLiteral("<span style=\"color:%1; font-weight:600\">%2</span>")
                                     .arg(text::escapedHtml(lateColor), escaped)
                               : escaped);
    }
    return text::escapedHtml(opening()) + QLatin1Char(' ') + texts.join(QStringLiteral("; "));
}

QString spokenPace(const QList<FocusPacePart>& parts)
{
    QStringList texts;
    // Colour and weight can't be heard, so lateness is put into words here. For no parts this
    // still returns the opening, where paceLine returns nothing.
    for (const FocusPacePart& part : parts)
        texts.append(part.late ? focusTr("%1, running late", "Spoken pace part whose focus misses its finish-by date")
                                     .arg(part.text)
                               : part.text);
    return opening() + QLatin1Char(' ') + texts.join(QStringLiteral("; "));
}

QString chipText(const StudyFocus& focus, const FocusCalendar& calendar)
{
    if (!focus.finishBy)
        return focus.title;
    return focusTr("%1 · finish by %2", "Focus chip with the learner's own finish-by date (not a forecast)")
        .arg(focus.title, forecastDayLabel(*focus.finishBy, calendar.studyDate, calendar.timeZone));
}

} // namespace sorvel::FocusPace
