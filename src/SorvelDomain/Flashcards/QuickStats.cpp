/*
 * Produces deck counters in two ways: by counting card snapshots one by one, or by reading a
 * stored review summary. Both paths fill the same record, which one field table turns into JSON
 * and back. On the first path each card's metadata is reduced to a snapshot at a given moment, and
 * the count needs that same moment to agree with it. Both paths treat 00:00 to 03:59 as the
 * previous date, the first in the caller's zone, the second in a fixed one.
 */
#include "SorvelDomain/Flashcards/QuickStats.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {
// One table drives decoding, encoding and hashing, so a counter added to the record must be added
// here too or all three miss it.
constexpr auto quickStatsFields = json::fields(
    json::required("total", &QuickStats::total),
    json::required("unseen", &QuickStats::unseen),
    json::required("queued", &QuickStats::queued),
    json::required("inQueue", &QuickStats::inQueue),
    json::required("due", &QuickStats::due),
    json::required("good", &QuickStats::good),
    json::required("buried", &QuickStats::buried),
    json::required("suspended", &QuickStats::suspended),
    json::optional("learnedToday", &QuickStats::learnedToday));
} // namespace

QuickStats QuickStats::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quickStatsFields, value);
}

QJsonValue QuickStats::toJson() const
{
    return json::encodeFields(quickStatsFields, *this);
}

size_t qHash(const QuickStats& s, size_t seed)
{
    return json::hashFields(quickStatsFields, s, seed);
}

QuickStatsCardSnapshot QuickStatsCardSnapshot::fromMeta(const std::optional<CardMeta>& meta, const QDateTime& now)
{
    // Without metadata these defaults stand: zero reviews, neither suspended nor buried, which
    // calculate() counts as queued.
    QuickStatsCardSnapshot snapshot;
    if (!meta)
        return snapshot;
    snapshot.isSuspended = meta->isSuspended(now);
    snapshot.isBuried = meta->buried();
    if (meta->reviewDetails) {
        const FSRSCard& card = meta->reviewDetails->card;
        snapshot.reps = card.reps;
        snapshot.due = card.effectiveDue();
        snapshot.firstReviewDate = card.firstReview;
    }
    return snapshot;
}

QDateTime QuickStatsCalculator::studyDayStart(const QDateTime& now, const QTimeZone& timeZone)
{
    const QDateTime local = now.toTimeZone(timeZone);
    QDate day = local.date();
    // Hours 0 to 3 are included, so 02:30 on 4 March gives 3 March, while 04:00 stays on 4 March.
    if (local.time().hour() <= 3)
        day = day.addDays(-1);
    // startOfDay() gives the first moment that exists on the date, which is later than 00:00 where
    // a clock change skips midnight.
    return day.startOfDay(timeZone);
}

QuickStats QuickStatsCalculator::calculate(const QList<QuickStatsCardSnapshot>& snapshots, const QDateTime& now,
                                           const QTimeZone& timeZone)
{
    const QDateTime dayStart = studyDayStart(now, timeZone);
    const QDateTime dayEnd = dayStart.addSecs(86400);

    QuickStats stats;
    qint64 learned = 0;
    for (const QuickStatsCardSnapshot& card : snapshots) {
        // Suspension wins over burial, so a card with both flags is counted once and the
        // subtraction below does not remove it twice.
        if (card.isSuspended)
            ++stats.suspended;
        else if (card.isBuried)
            ++stats.buried;

        // Checked before inactive cards are skipped, so a card first reviewed in this window
        // counts even if it is now suspended or buried. The end is exclusive.
        if (card.firstReviewDate && *card.firstReviewDate >= dayStart && *card.firstReviewDate < dayEnd)
            ++learned;

        if (card.isSuspended || card.isBuried)
            continue;
        // Each active card falls into exactly one group. A started card that is due exactly now,
        // or has no due date, counts as due.
        if (card.reps == 0)
            ++stats.queued;
        else if (card.due && *card.due > now)
            ++stats.good;
        else
            ++stats.due;
    }
    stats.total = snapshots.size();
    // With 10 cards, 1 suspended and 2 buried, 7 are active; 3 queued, 2 due and 2 good leave 0
    // unseen, and inQueue is 3.
    const qint64 active = std::max<qint64>(0, stats.total - stats.suspended - stats.buried);
    stats.unseen = std::max<qint64>(0, active - stats.queued - stats.due - stats.good);
    stats.inQueue = std::max<qint64>(0, stats.unseen + stats.queued);
    stats.learnedToday = learned;
    return stats;
}

namespace {

// A number, a fraction cut toward zero; anything else (text, maps, lists, non-finite) is missing.
std::optional<qint64> readNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong raw = value.toULongLong();
        return raw > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(raw);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double raw = value.toDouble();
        if (!std::isfinite(raw))
            return std::nullopt;
        const double cut = std::trunc(raw);
        // Beyond the 64-bit range the reading is not defined; saturate rather than overflow.
        if (cut >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (cut <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(cut);
    }
    default:
        return std::nullopt;
    }
}

// A Boolean, or a number (true when not 0, a fraction such as 0.5 included); anything else is missing.
std::optional<bool> readBool(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0; // not cut first; a non-finite number is not 0
    default:
        if (auto number = readNumber(value))
            return *number != 0;
        return std::nullopt;
    }
}

// The loosely typed container delivers a nested dictionary as either map type.
std::optional<QVariantMap> readDictionary(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
        return value.toMap();
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return std::nullopt;
    }
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division cuts toward zero, so an inexact negative quotient is lowered by one: -1 /
    // 3600000 gives 0 and becomes -1, which keeps moments before 1970 in their own hour. The
    // divisor must not be 0.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

std::optional<QuickStats> ReviewSummaryQuickStatsDeriver::derive(const QVariantMap& summary, const QDateTime& now)
{
    const auto field = [&](const char* key) { return summary.value(QLatin1String(key)); };
    const auto number = [&](const char* key) { return readNumber(field(key)); };
    // An empty optional also differs from 1, so a summary without a readable version is refused.
    if (number("schemaVersion") != 1)
        return std::nullopt;
    if (readBool(field("needsRecompute")).value_or(false))
        return std::nullopt;

    QuickStats stats;
    stats.total = number("total").value_or(0);
    stats.unseen = number("unseen").value_or(0);
    stats.queued = number("queued").value_or(0);
    stats.buried = number("buried").value_or(0);
    stats.suspended = number("suspended").value_or(0);
    stats.inQueue = stats.unseen + stats.queued;

    const qint64 currentHour = floorDiv(now.toMSecsSinceEpoch(), 3'600'000);
    stats.due = number("startedNoDue").value_or(0);
    if (const auto hours = readDictionary(field("reviewDueByEpochHour"))) {
        for (auto it = hours->cbegin(); it != hours->cend(); ++it) {
            const auto hour = text::parseDecimalInt64(it.key());
            const auto count = readNumber(it.value());
            if (!hour || !count || *count == 0)
                continue;
            // Buckets are whole hours: during hour 500 everything under key 500 is due, even if
            // its time is later in that hour, and key 501 is good. calculate() compares exact
            // times, so the two can differ.
            if (*hour <= currentHour)
                stats.due += *count;
            else
                stats.good += *count;
        }
    }

    qint64 learned = 0;
    if (const auto byDay = readDictionary(field("firstReviewByAnkiDay")))
        learned = readNumber(byDay->value(ankiDayKey(now))).value_or(0);
    stats.learnedToday = learned;
    return stats;
}

QString ReviewSummaryQuickStatsDeriver::ankiDayKey(const QDateTime& instant)
{
    QTimeZone zone(QByteArrayLiteral("America/Toronto"));
    if (!zone.isValid())
        zone = QTimeZone::utc();
    QDateTime local = instant.toTimeZone(zone);
    // Twelve hours back from this window lands around midday or in the afternoon of the previous
    // date (02:30 becomes 14:30), far enough from midnight that a clock change cannot alter the
    // date.
    if (local.time().hour() <= 3)
        local = instant.addSecs(-43200).toTimeZone(zone);
    const QDate date = local.date();
    // An invalid instant gives the key 1970-01-01.
    const int year = date.isValid() ? date.year() : 1970;
    const int month = date.isValid() ? date.month() : 1;
    const int day = date.isValid() ? date.day() : 1;
    return QString::asprintf("%04d-%02d-%02d", year, month, day);
}

} // namespace sorvel
