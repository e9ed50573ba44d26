// Conversions between the stored scheduling records and the scheduler, and the scheduler's
// parameters from a subject's review settings.
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Flashcards/FSRSRecords.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QVariant>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace sorvel {

namespace {

FSRSInstant instant(const QDateTime& date)
{
    return FSRSInstant(std::chrono::milliseconds(date.toMSecsSinceEpoch()));
}

QDateTime date(FSRSInstant instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.time_since_epoch().count(), QTimeZone::utc());
}

// Half away from zero. Counts the records cannot hold (not finite, beyond 64 bits) do not come out of
// the scheduler for real cards; they are held at the nearest whole number that fits, NaN at 0.
qint64 wholeDays(double days)
{
    if (std::isnan(days))
        return 0;
    const double whole = std::round(days);
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (whole >= limit)
        return std::numeric_limits<qint64>::max();
    if (whole < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

// A decimal number spelled out completely: optional sign, digits with an optional fraction, an
// optional exponent. No white space, no "inf" or "nan", no hexadecimal; the same in every locale.
std::optional<double> decimalNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    if (begin == end)
        return std::nullopt;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = begin;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (p != end && isDigit(*p))
        ++p, ++digits;
    if (p != end && *p == '.') {
        ++p;
        while (p != end && isDigit(*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !isDigit(*p))
            return std::nullopt;
        while (p != end && isDigit(*p))
            ++p;
    }
    if (p != end)
        return std::nullopt;
    // Read in the C locale whatever the process's locale; overflow gives an infinity, as it would be.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(begin, nullptr, cLocale);
}

// A setting read as a number: whole and floating-point numbers as they are, text that spells a
// decimal number completely; anything else (absent, null, Boolean, lists, maps) gives none.
std::optional<double> settingNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return decimalNumber(value.toString());
    default:
        return std::nullopt;
    }
}

// The 17 weights of a stored list, or nothing: every element must be a finite number (whole,
// floating-point or decimal text) and there must be exactly 17 of them. A list with anything else
// in it is not a weight list of this model; skipping the odd element would shift the rest.
std::optional<std::array<double, 17>> settingWeights(const QVariant& value)
{
    std::array<double, 17> weights{};
    const auto fill = [&](qsizetype count, auto&& element) -> bool {
        if (count != qsizetype(weights.size()))
            return false;
        for (qsizetype i = 0; i < count; ++i) {
            const std::optional<double> number = element(i);
            if (!number || !std::isfinite(*number))
                return false;
            weights[std::size_t(i)] = *number;
        }
        return true;
    };
    bool read = false;
    if (value.metaType() == QMetaType::fromType<QList<double>>()) {
        const QList<double> list = value.value<QList<double>>();
        read = fill(list.size(), [&](qsizetype i) { return std::optional<double>(list[i]); });
    } else if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        const QVariantList list = value.toList();
        read = fill(list.size(), [&](qsizetype i) { return settingNumber(list[i]); });
    }
    if (!read)
        return std::nullopt;
    return weights;
}

} // namespace

FSRSParameters FSRSParameters::fromDictionary(const QVariantMap& settings)
{
    FSRSParameters parameters;
    const QVariant type = settings.value(QStringLiteral("type"));
    if (type.typeId() != QMetaType::QString || type.toString() != QLatin1String("fsrs"))
        return parameters;

    if (const auto weights = settingWeights(settings.value(QStringLiteral("w"))))
        parameters.w = *weights;

    if (auto retention = settingNumber(settings.value(QStringLiteral("requestRetention")))) {
        const double finite = std::isfinite(*retention) ? *retention : 0.9;
        parameters.requestRetention = std::max(std::min(finite, 1.0), 1e-7);
    }
    if (auto maximum = settingNumber(settings.value(QStringLiteral("maximumInterval"))))
        parameters.maximumInterval = *maximum;
    return parameters;
}

FSRSScheduler::Card FSRSCard::schedulerCard() const
{
    return {.due = instant(due),
            .stability = stability,
            .difficulty = difficulty,
            .elapsedDays = double(elapsedDays),
            .scheduledDays = double(scheduledDays),
            .reps = reps,
            .lapses = lapses,
            .status = state,
            .lastReview = instant(lastReview.value_or(due))};
}

FSRSCard FSRSCard::fromSchedulerCard(const FSRSScheduler::Card& card)
{
    return {.due = date(card.due),
            .stability = card.stability,
            .difficulty = card.difficulty,
            .elapsedDays = wholeDays(card.elapsedDays),
            .scheduledDays = wholeDays(card.scheduledDays),
            .reps = card.reps,
            .lapses = card.lapses,
            .state = card.status,
            .lastReview = date(card.lastReview),
            .dueTs = std::nullopt,
            .firstReview = std::nullopt};
}

QMap<FlashcardReviewRating, double> FSRSCard::intervalPreview(const std::optional<FSRSCard>& card, const QDateTime& now,
                                                              const QVariantMap& settings)
{
    const FSRSScheduler scheduler(FSRSParameters::fromDictionary(settings));
    const FSRSInstant at = instant(now);
    // A new card's last review does not enter its schedule, so `now` serves for it.
    const FSRSScheduler::Result result =
        scheduler.repeat(card ? card->schedulerCard() : FSRSScheduler::Card::makeNew(at), at);

    QMap<FlashcardReviewRating, double> preview;
    for (FlashcardReviewRating rating : {FlashcardReviewRating::again, FlashcardReviewRating::hard,
                                         FlashcardReviewRating::good, FlashcardReviewRating::easy}) {
        const double seconds = double((result[rating].card.due - at).count()) / 1000;
        preview.insert(rating, seconds > 0 ? seconds : 0);
    }
    return preview;
}

FSRSReviewLog FSRSReviewLog::fromSchedulerLog(const FSRSScheduler::ReviewLog& log, const FSRSScheduler::Card& card,
                                              double lastElapsedDays)
{
    const std::optional<FSRSRating> rating = fsrsRatingFromRaw(qint64(log.rating) + 1);
    if (!rating || *rating == FSRSRating::manual)
        throw SorvelError::validation(QCoreApplication::translate("sorvel", "FSRS log missing rating"));
    return {.rating = *rating,
            .state = log.status,
            .due = date(card.due),
            .stability = card.stability,
            .difficulty = card.difficulty,
            .elapsedDays = wholeDays(log.elapsedDays),
            .lastElapsedDays = wholeDays(lastElapsedDays),
            .scheduledDays = wholeDays(log.scheduledDays),
            .review = date(log.review)};
}

} // namespace sorvel
