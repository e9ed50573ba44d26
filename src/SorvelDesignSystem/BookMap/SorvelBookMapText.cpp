/*
 * Composes the strings and bar widths for the map's rows and chapter headers from plain values,
 * without keeping state. Tags are built first and then passed to `rowAccessibleValue`, which adds
 * the state label in front. Missing data leads to an empty string, no value or zero widths, so
 * callers must check before they lay out a label.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapText.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <limits>

namespace sorvel {

namespace {

// The key goes in as the disambiguation, so equal English words can be translated apart. A changed
// key no longer finds its translation.
QString mapTr(const char* text, const char* key) { return QCoreApplication::translate("BookMap", text, key); }

} // namespace

QList<SorvelBookMapText::Tag> SorvelBookMapText::tags(const BookMapRow& row, const QTimeZone& zone)
{
    // The checks are independent: a held row that is also in today gives both tags, in this order.
    QList<Tag> out;
    if (row.inToday)
        out.append({QStringLiteral("today"), mapTr("Today", "bookMap.tag.today"), true});
    if (row.held) {
        const QString text = row.held->until
                                 ? mapTr("Held until %1", "bookMap.tag.heldUntil").arg(shortDate(*row.held->until, zone, true))
                                 : mapTr("Suspended", "bookMap.tag.suspended");
        out.append({QStringLiteral("held"), text, false});
    }
    if (row.finishBy)
        out.append({QStringLiteral("by"), mapTr("By %1", "bookMap.tag.by").arg(shortDate(*row.finishBy, zone, false)), false});
    if (row.inFocus)
        out.append({QStringLiteral("focus"), mapTr("In focus", "bookMap.tag.inFocus"), false});
    return out;
}

QString SorvelBookMapText::stateLabel(const BookMapRow& row)
{
    QStringList parts;
    switch (row.state) {
    case CoverageMapState::new_:
        parts << mapTr("New", "map.state.new");
        break;
    case CoverageMapState::read:
        parts << mapTr("Read", "map.state.read");
        break;
    case CoverageMapState::checked:
        parts << mapTr("Checked", "map.state.checked");
        break;
    case CoverageMapState::solid:
        parts << mapTr("Solid", "map.state.solid");
        break;
    case CoverageMapState::unknown:
        break;
    }
    // Due is added whatever the state: checked and due gives "Checked · Due", unknown and due just
    // "Due", unknown alone an empty string.
    if (row.due)
        parts << mapTr("Due", "bookMap.state.due");
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString SorvelBookMapText::shortDate(const QString& dayKey, const QTimeZone& zone, bool withWeekday)
{
    const std::optional<QDateTime> day = parseDayKey(dayKey, zone);
    if (!day)
        return dayKey;
    return withWeekday ? LocaleText::weekdayDate(day->date()) : LocaleText::shortDate(day->date());
}

std::optional<QString> SorvelBookMapText::pageLabel(std::optional<qint64> printedPage, std::optional<qint64> startPage)
{
    std::optional<qint64> page = printedPage;
    // The limit check keeps the addition from overflowing. A start page of 14 without a printed
    // page gives "p. 15"; with printed page 12 it gives "p. 12".
    if (!page && startPage && *startPage < std::numeric_limits<qint64>::max())
        page = *startPage + 1;
    if (!page)
        return std::nullopt;
    return mapTr("p. %1", "bookMap.row.page").arg(*page);
}

QString SorvelBookMapText::pickLabel(SorvelBookMapPickMark mark)
{
    return mark == SorvelBookMapPickMark::off ? mapTr("Left out", "bookMap.pick.leftOut") : mapTr("In plan", "bookMap.pick.inPlan");
}

QString SorvelBookMapText::rowAccessibleValue(const BookMapRow& row, const QList<Tag>& tags)
{
    QStringList parts;
    if (const QString state = stateLabel(row); !state.isEmpty())
        parts << state;
    for (const Tag& tag : tags)
        if (!tag.text.isEmpty())
            parts << tag.text;
    return parts.join(QStringLiteral(", "));
}

qint64 SorvelBookMapText::knownCount(const BookMapSummary& summary)
{
    return summary.new_ + summary.read + summary.checked + summary.solid;
}

std::optional<QString> SorvelBookMapText::chapterSummary(const BookMapSummary& summary)
{
    if (knownCount(summary) < 1)
        return std::nullopt;
    // The middle number is everything that is not new, so checked and solid sections count too: 10
    // in total with 4 new and 2 due reads "10 sections · 6 read · 2 due". The numbered markers let
    // a translation reorder them.
    return mapTr("%1 sections \u00B7 %2 read \u00B7 %3 due", "bookMap.chapter.summary")
        .arg(summary.total)
        .arg(summary.total - summary.new_)
        .arg(summary.due);
}

std::array<qreal, 3> SorvelBookMapText::barSegments(const BookMapSummary& summary, qreal width)
{
    // Guards the division below. With a total of 10, a width of 200 and 2 solid, 3 checked and 1
    // read, the segments are 40, 60 and 20 wide; the other 80 belong to no segment.
    if (summary.total <= 0)
        return {0, 0, 0};
    const auto share = [&](qint64 count) { return qreal(count) * width / qreal(summary.total); };
    return {share(summary.solid), share(summary.checked), share(summary.read)};
}

} // namespace sorvel
