/*
 * Turns a ready plan preview into the finished sentences of the coverage card and its sheet. The
 * card and the verdict choose their wording from the same facts: whether the plan fits, whether
 * parts are left out, and which daily time is in effect. A cap in the preview goes before the
 * hours asked for, in minutes and in hours alike, so the sentences of one text agree on the time.
 * Nothing is kept between calls; the texts depend on the arguments, the "Coverage" translations,
 * the locale and the system time zone.
 */
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include <QCoreApplication>
#include <QLocale>
#include <climits>
#include <cmath>

namespace sorvel {

namespace {

QString coverageTr(const char* text) { return QCoreApplication::translate("Coverage", text); }

bool anyLeftOut(const OnboardingPlanPreview::Ready& ready) { return CoverageCopy::leftOutCount(ready, std::nullopt) > 0; }

// The daily time in effect as hours, for the sentences that take hours.
std::optional<double> effectiveHours(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours)
{
    // A cap of 90 becomes 1.5 hours, which minutesOf turns back into 90. A cap of zero or less
    // counts as no cap.
    if (ready.capMinutes && *ready.capMinutes >= 1)
        return double(*ready.capMinutes) / 60.0;
    return hours;
}

QString finishText(const OnboardingPlanPreview::Ready& ready)
{
    // Without a finish date in the preview the exam date stands in, so the sentence still names a
    // day.
    return CoverageCopy::dateText(ready.finishDate.value_or(ready.examDate));
}

} // namespace

qint64 CoverageCopy::minutesOf(double hours)
{
    const double minutes = hours * 60.0;
    // Infinity and NaN have no whole-minute value, and llround gives no defined result for them.
    if (!std::isfinite(minutes))
        return 0;
    // The clamp keeps the product within what qint64 can hold. 1.51 hours is 90.6 minutes and
    // gives 91.
    return qint64(std::llround(std::clamp(minutes, -1e15, 1e15)));
}

std::optional<qint64> CoverageCopy::dailyMinutes(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours)
{
    if (ready.capMinutes && *ready.capMinutes >= 1)
        return *ready.capMinutes;
    if (hours)
        return minutesOf(*hours);
    // Neither a cap nor hours: card and verdict read this as no daily limit and use sentences that
    // name no daily time.
    return std::nullopt;
}

QString CoverageCopy::minutesText(qint64 minutes)
{
    // Negative input ends here too, so the division and remainder below see only 60 or more.
    if (minutes < 60)
        return coverageTr("%1 min").arg(std::max<qint64>(0, minutes));
    if (minutes % 60 == 0)
        return coverageTr("%1 h").arg(minutes / 60);
    return coverageTr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

QString CoverageCopy::dateText(const QString& dateKey)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The key is read and turned back into a date in the same zone; two different zones could
    // shift the day by one.
    const auto day = parseDateKey(dateKey, zone);
    if (!day)
        return dateKey;
    return LocaleText::weekdayDate(day->toTimeZone(zone).date());
}

QString CoverageCopy::dailyLine(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours)
{
    if (!hours)
        return coverageTr("That\u2019s about %1 a day.").arg(minutesText(ready.minutesPerDay));
    const qint64 asked = minutesOf(*hours);
    // With 2 hours asked for and 75 minutes planned, this reads "About 1 h 15 min a day, never
    // more than 2 h." When the plan needs 120 or more, only the time asked for is named.
    if (ready.minutesPerDay < asked)
        return coverageTr("About %1 a day, never more than %2.").arg(minutesText(ready.minutesPerDay), minutesText(asked));
    return coverageTr("%1 a day.").arg(minutesText(asked));
}

QString CoverageCopy::cannotCoverLine(bool partsKeptOnly, const QString& date)
{
    return partsKeptOnly ? coverageTr("You can\u2019t cover the parts you kept before %1.").arg(date)
                         : coverageTr("You can\u2019t cover all your content before %1.").arg(date);
}

qint64 CoverageCopy::leftOutCount(const OnboardingPlanPreview::Ready& ready,
                                  const std::optional<QList<OnboardingPageRange>>& excluded)
{
    qint64 count = 0;
    for (const OnboardingPlanPreview::File& file : ready.files)
        for (const OnboardingPlanPreview::Part& part : file.parts) {
            // A list that is present but empty is still a list: it gives 0 whatever the parts' own
            // flags say.
            if (excluded)
                count += excluded->contains(OnboardingPageRange{file.fileHash, part.pageStart, part.pageEnd}) ? 1 : 0;
            else
                count += part.included ? 0 : 1;
        }
    return count;
}

qint64 CoverageCopy::partCount(const OnboardingPlanPreview::Ready& ready)
{
    qint64 count = 0;
    for (const OnboardingPlanPreview::File& file : ready.files)
        count += file.parts.size();
    return count;
}

QString CoverageCopy::pagesText(const OnboardingPlanPreview::Part& part)
{
    // Pages are stored from zero, so a part with both ends at 11 reads "12".
    if (part.pageStart == part.pageEnd)
        return QString::number(part.pageStart + 1);
    return QString::number(part.pageStart + 1) + QStringLiteral("\u2013") + QString::number(part.pageEnd + 1);
}

// Three outcomes are tried in order: the plan fits, it doesn't and no daily time is in effect, or
// it doesn't at a known daily time. Parts left out are counted by the preview's own flags, so the
// text matches the preview it describes.
CoverageCopy::Card CoverageCopy::card(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours,
                                      bool onboarding)
{
    const qint64 leftOut = leftOutCount(ready, std::nullopt);
    const QString review = dateText(ready.reviewDate);
    const std::optional<qint64> daily = dailyMinutes(ready, hours);
    std::optional<QString> button;
    if (onboarding) {
        // The onboarding button leads to the parts page, so a preview without parts gets no
        // button.
        if (partCount(ready) > 0)
            button = coverageTr("Leave parts out");
    } else {
        button = daily ? coverageTr("Change") : coverageTr("That\u2019s too much");
    }
    std::optional<QString> share;
    // A cap of 45 with 2 hours asked for reads "At 45 min a day (your share of 2 h)." A cap equal
    // to or above the time asked for takes nothing away and adds no sentence.
    if (!onboarding && ready.capMinutes && *ready.capMinutes >= 1 && hours && *ready.capMinutes < minutesOf(*hours))
        share = coverageTr("At %1 a day (your share of %2).").arg(minutesText(*ready.capMinutes), minutesText(minutesOf(*hours)));

    Card out;
    if (ready.fits) {
        out.title = leftOut == 0 ? coverageTr("You will cover all your content at least once by %1.").arg(review)
                                 : coverageTr("You will cover the parts you kept at least once by %1.").arg(review);
        out.detail = share ? *share : dailyLine(ready, effectiveHours(ready, hours));
        // The count has to reach translate itself to select the plural form, which coverageTr has
        // no argument for.
        if (leftOut > 0)
            out.detail += QLatin1Char(' ') +
                          QCoreApplication::translate("Coverage", "%Ln parts left out.", nullptr, pluralCount(leftOut));
        out.action = button;
        out.opensParts = onboarding;
        return out;
    }
    // With no daily time there is nothing to raise, so the button opens the parts page outside
    // onboarding as well.
    if (!daily) {
        out.title = cannotCoverLine(leftOut > 0, review);
        out.detail = coverageTr("Leave some parts out, or pick a later exam date.");
        out.action = coverageTr("Leave parts out");
        out.opensParts = true;
        return out;
    }
    out.title = leftOut == 0
                    ? coverageTr("At %1 a day, you will cover all your content at least once by %2.")
                          .arg(minutesText(*daily), finishText(ready))
                    : coverageTr("At %1 a day, you will cover the parts you kept at least once by %2.")
                          .arg(minutesText(*daily), finishText(ready));
    // A plan can fail to fit and still end before the exam. Then only review time is lost, and the
    // card isn't marked critical.
    out.detail = ready.finishesAfterExam ? coverageTr("That\u2019s after your exam on %1.").arg(dateText(ready.examDate))
                                         : coverageTr("That\u2019s later than %1, so less time for review.").arg(review);
    if (onboarding && ready.overMinutes >= 1)
        out.detail += QLatin1Char(' ') + coverageTr("To finish by %1, pick more time or switch off %2 of parts.")
                                             .arg(review, minutesText(ready.overMinutes));
    if (share)
        out.detail += QLatin1Char(' ') + *share;
    out.critical = ready.finishesAfterExam;
    out.action = button;
    out.opensParts = onboarding;
    return out;
}

CoverageCopy::Verdict CoverageCopy::verdict(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours,
                                            bool inParts)
{
    const bool leftOut = anyLeftOut(ready);
    const QString review = dateText(ready.reviewDate);
    // An overrun below one minute counts as none, which rules out every "Over by" and "switch off"
    // wording below.
    const std::optional<QString> over =
        ready.overMinutes >= 1 ? std::optional<QString>(minutesText(ready.overMinutes)) : std::nullopt;
    const std::optional<qint64> daily = dailyMinutes(ready, hours);
    Verdict out;
    out.fits = ready.fits;
    if (!daily) {
        // A fitting plan without a daily limit gets neither pill nor title, only the average time
        // it needs.
        if (ready.fits) {
            out.detail = coverageTr("That\u2019s about %1 a day.").arg(minutesText(ready.minutesPerDay));
        } else {
            out.pill = inParts && over ? coverageTr("Over by %1").arg(*over) : coverageTr("Doesn\u2019t fit");
            out.title = cannotCoverLine(leftOut, review);
        }
        return out;
    }
    if (ready.fits) {
        out.pill = coverageTr("Fits");
        out.title = leftOut ? coverageTr("You cover the parts you kept by %1.").arg(review)
                            : coverageTr("You cover all your content by %1.").arg(review);
        out.detail = dailyLine(ready, effectiveHours(ready, hours));
        return out;
    }
    // On the parts page the overrun is the whole message: 90 minutes over gives "Over by 1 h 30
    // min" and a title with the same figure, with no detail.
    if (inParts && over) {
        out.pill = coverageTr("Over by %1").arg(*over);
        out.title = coverageTr("Switch off %1 more to fit %2 a day by %3.").arg(*over, minutesText(*daily), review);
        return out;
    }
    out.pill = coverageTr("Doesn\u2019t fit");
    // The full stop is held back, because the clause about the exam may still have to be joined
    // on.
    QString title = leftOut ? coverageTr("At %1 a day, you cover the parts you kept by %2").arg(minutesText(*daily), finishText(ready))
                            : coverageTr("At %1 a day, you cover all your content by %2").arg(minutesText(*daily), finishText(ready));
    if (ready.finishesAfterExam)
        title += coverageTr(", after your exam on %1").arg(dateText(ready.examDate));
    out.title = title + QLatin1Char('.');
    if (over)
        out.detail = coverageTr("To finish by %1, pick more time or switch off %2 of parts.").arg(review, *over);
    return out;
}

QString CoverageCopy::keptLine(const OnboardingPlanPreview::Ready& ready, std::optional<double> hours)
{
    QString line = coverageTr("Kept %1 of %2").arg(minutesText(ready.keptMinutes), minutesText(ready.totalMinutes));
    // With 120 of 300 minutes kept and a cap of 45, the line reads "Kept 2 h of 5 h · 45 min a
    // day".
    if (const auto daily = dailyMinutes(ready, hours))
        line += QStringLiteral(" \u00B7 ") + coverageTr("%1 a day").arg(minutesText(*daily));
    return line;
}

} // namespace sorvel
