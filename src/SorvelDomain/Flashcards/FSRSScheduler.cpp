#include "SorvelDomain/Flashcards/FSRSScheduler.h"

#include <QVariant>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace sorvel {

namespace {

// The scheduler's grades are the learner's ratings, 1 to 4 in that order.
using Grade = FlashcardReviewRating;

constexpr double millisecondsPerDay = 86'400'000;
constexpr double millisecondsPerMinute = 60'000;
// The range of an ECMAScript date; later instants are held at its end rather than overflowing.
constexpr double latestMilliseconds = 8.64e15;

// Below this magnitude a double converts to a 64-bit integer and back exactly, and has a fraction
// only below 2^52; the conversion is much cheaper than the library's floor.
constexpr double integerRange = 4503599627370496.0; // 2^52

double floorOf(double x)
{
    if (!(std::fabs(x) < integerRange))
        return std::floor(x);
    const double truncated = double(std::int64_t(x));
    return truncated - double(truncated > x);
}

// Nearest whole number, halves toward positive infinity (as JavaScript rounds). `x - floor(x)` is
// exact, so values just below a half are not pushed over it as `floor(x + 0.5)` would. Adding the
// comparison rather than branching on it: whether an interval rounds up is anyone's guess.
double roundHalfUp(double x)
{
    const double whole = floorOf(x);
    return whole + double(x - whole >= 0.5);
}

FSRSInstant advanced(FSRSInstant from, double milliseconds)
{
    const double target = double(from.time_since_epoch().count()) + milliseconds;
    if (std::isnan(target))
        return from;
    return FSRSInstant(std::chrono::milliseconds(std::int64_t(std::clamp(target, -latestMilliseconds, latestMilliseconds))));
}

FSRSInstant afterMinutes(FSRSInstant from, double minutes) { return advanced(from, minutes * millisecondsPerMinute); }
FSRSInstant afterDays(FSRSInstant from, double days) { return advanced(from, days * millisecondsPerDay); }

// Whole days from `earlier` to `later`, floored, as the reference takes them from the difference
// of the two millisecond counts as doubles divided by a day's milliseconds.
double wholeDaysBetween(FSRSInstant earlier, FSRSInstant later)
{
    const std::int64_t from = earlier.time_since_epoch().count();
    const std::int64_t to = later.time_since_epoch().count();
    // Within this range the doubles' difference is exact and the quotient's rounding never reaches
    // the next whole number (it stays below 2^27 days, whose half spacing is under a millisecond's
    // share of a day), so integer floor division gives the same days without the division's latency.
    constexpr std::int64_t exactWithin = 4'000'000'000'000'000; // milliseconds, about 126,000 years
    if (from > -exactWithin && from < exactWithin && to > -exactWithin && to < exactWithin) {
        constexpr std::int64_t day = 86'400'000;
        const std::int64_t difference = to - from;
        return double(difference / day - std::int64_t(difference % day < 0));
    }
    return floorOf((double(to) - double(from)) / millisecondsPerDay);
}

int gradeNumber(Grade grade) { return int(grade) + 1; }

// From 2^26 on, a double's spacing exceeds 1e-8 and the value is its own nearest 8-decimal form.
constexpr double eightDecimalsExactFrom = 67108864.0;

// The 8-decimal form of `value` (below 2^26 in magnitude) when every number within `tolerance`
// (relative) of it has the same form, else NaN. Inlined into the scheduler: it rounds up to nine
// values a review, and whether a value rounds up is a coin toss a branch would guess wrong half
// the time.
[[gnu::always_inline]] inline double eightDecimalsIfClear(double value, double tolerance)
{
    const double magnitude = std::fabs(value);
    // |value| * 1e8 is below 2^53, so its whole part and fraction are exact.
    const double high = magnitude * 1e8;
    const double whole = double(std::int64_t(high));
    const double fromHalf = (high - whole) - 0.5;
    if (std::fabs(fromHalf) <= high * tolerance) [[unlikely]]
        return std::nan("");
    const double rounded = (whole + double(fromHalf >= 0)) / 1e8;
    return value < 0 ? -rounded : rounded;
}

[[gnu::always_inline]] inline double eightDecimals(double value)
{
    if (!(std::fabs(value) < eightDecimalsExactFrom))
        return value;
    // The product |value| * 1e8 is rounded; only a product within a unit of it of the halfway point
    // needs its rounding error (from fma, exact) to decide.
    const double clear = eightDecimalsIfClear(value, 0x1p-52);
    if (!std::isnan(clear)) [[likely]]
        return clear;
    const double magnitude = std::fabs(value);
    const double high = magnitude * 1e8;
    const double whole = double(std::int64_t(high));
    const double fromHalf = (high - whole) - 0.5;
    const bool up = fromHalf >= -std::fma(magnitude, 1e8, -high);
    const double rounded = (up ? whole + 1 : whole) / 1e8;
    return value < 0 ? -rounded : rounded;
}

} // namespace

double roundToEightDecimals(double value) { return eightDecimals(value); }

FSRSScheduler::FSRSScheduler(const FSRSParameters& parameters)
    : parameters_(parameters),
      intervalModifier_(eightDecimals(
          (std::pow(parameters.requestRetention, 1 / parameters.decay) - 1) / parameters.factor)),
      recallBase_(std::exp(parameters.w[8])),
      longestInterval_(roundHalfUp(parameters.maximumInterval))
{
    const auto& w = parameters_.w;
    for (std::size_t g = 0; g < 4; ++g) {
        newDifficulty_[g] = eightDecimals(std::min(std::max(w[4] - (gradeNumber(Grade(g)) - 3) * w[5], 1.0), 10.0));
        newStability_[g] = std::max(w[g], 0.1);
    }
    newEasyDays_ = nextInterval(newStability_[3]);
}

[[gnu::always_inline]] inline double FSRSScheduler::nextInterval(double stability) const
{
    const double days = std::max(1.0, roundHalfUp(stability * intervalModifier_));
    // A whole number of days is its own rounding; only the longest interval may need it.
    return parameters_.maximumInterval < days ? longestInterval_ : days;
}

[[gnu::always_inline]] inline double FSRSScheduler::nextDifficulty(double difficulty, int grade) const
{
    const auto& w = parameters_.w;
    const double moved = difficulty - w[6] * (grade - 3);
    // The reference rounds this to 8 decimals twice; the rounding is idempotent, once is enough.
    const double reverted = eightDecimals(w[7] * w[4] + (1 - w[7]) * moved);
    return std::min(std::max(reverted, 1.0), 10.0);
}

[[gnu::always_inline]] inline double FSRSScheduler::recallGrowth(double difficulty, double stability,
                                                                  double retrievability) const
{
    const auto& w = parameters_.w;
    return recallBase_ * (11 - difficulty) * std::pow(stability, -w[9]) * (std::exp((1 - retrievability) * w[10]) - 1);
}

[[gnu::always_inline]] inline double FSRSScheduler::nextRecallStability(double stability, double growth,
                                                                         Grade grade) const
{
    const auto& w = parameters_.w;
    const double hardPenalty = grade == Grade::hard ? w[15] : 1;
    const double easyBonus = grade == Grade::easy ? w[16] : 1;
    return eightDecimals(stability * (1 + growth * hardPenalty * easyBonus));
}

[[gnu::always_inline]] inline double FSRSScheduler::nextForgetStability(double difficulty, double stability,
                                                                         double retrievability) const
{
    const auto& w = parameters_.w;
    return eightDecimals(w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1, w[13]) - 1) *
                         std::exp((1 - retrievability) * w[14]));
}

[[gnu::always_inline]] inline double FSRSScheduler::forgettingCurve(double elapsedDays, double stability) const
{
    const double base = 1 + parameters_.factor * elapsedDays / stability;
    // At the model's decay of -0.5 the power is a reciprocal square root, which is within a few
    // units in the last place of it and far cheaper. Where everything that close to it has the same
    // 8-decimal form, that form is the power's; otherwise the power decides.
    if (parameters_.decay == -0.5 && base >= 1 && base < integerRange) {
        const double retrievability = eightDecimalsIfClear(1 / std::sqrt(base), 0x1p-48);
        if (!std::isnan(retrievability)) [[likely]]
            return retrievability;
    }
    return eightDecimals(std::pow(base, parameters_.decay));
}

FSRSScheduler::Result FSRSScheduler::repeat(const Card& card, FSRSInstant now) const
{
    const FSRSState before = card.status;

    Card next = card;
    next.elapsedDays = before == FSRSState::new_ ? 0 : wholeDaysBetween(card.lastReview, now);
    next.lastReview = now;
    next.reps += 1;

    // Each outcome is made whole in place: a default-made result would first be cleared and then
    // overwritten, which cost more than the arithmetic of most grades.
    const auto outcome = [&](Grade grade) {
        return Outcome{.card = next,
                       .log = {.rating = grade,
                               .status = before,
                               .elapsedDays = next.elapsedDays,
                               .scheduledDays = card.scheduledDays,
                               .review = now}};
    };
    Result result{{outcome(Grade::again), outcome(Grade::hard), outcome(Grade::good), outcome(Grade::easy)}};
    Card& again = result.outcomes[0].card;
    Card& hard = result.outcomes[1].card;
    Card& good = result.outcomes[2].card;
    Card& easy = result.outcomes[3].card;

    // Short steps for the learning grades, whole days otherwise.
    const auto schedule = [&](double hardDays, double goodDays, double easyDays) {
        again.scheduledDays = 0;
        hard.scheduledDays = hardDays;
        good.scheduledDays = goodDays;
        easy.scheduledDays = easyDays;
        again.due = afterMinutes(now, 5);
        hard.due = hardDays > 0 ? afterDays(now, hardDays) : afterMinutes(now, 10);
        good.due = afterDays(now, goodDays);
        easy.due = afterDays(now, easyDays);
    };

    switch (before) {
    case FSRSState::new_: {
        again.status = hard.status = good.status = FSRSState::learning;
        easy.status = FSRSState::review;
        for (std::size_t g = 0; g < 4; ++g) {
            Card& c = result.outcomes[g].card;
            c.difficulty = newDifficulty_[g];
            c.stability = newStability_[g];
        }
        again.due = afterMinutes(now, 1);
        hard.due = afterMinutes(now, 5);
        good.due = afterMinutes(now, 10);
        easy.scheduledDays = newEasyDays_;
        easy.due = afterDays(now, newEasyDays_);
        break;
    }
    case FSRSState::learning:
    case FSRSState::relearning: {
        again.status = hard.status = before;
        good.status = easy.status = FSRSState::review;
        const double goodDays = nextInterval(good.stability);
        const double easyDays = std::max(nextInterval(easy.stability), goodDays + 1);
        schedule(0, goodDays, easyDays);
        break;
    }
    case FSRSState::review: {
        again.status = FSRSState::relearning;
        hard.status = good.status = easy.status = FSRSState::review;
        again.lapses += 1;
        const double difficulty = card.difficulty;
        const double stability = card.stability;
        const double retrievability = forgettingCurve(next.elapsedDays, stability);
        // The grade only scales the growth at the end, so the product before it is shared.
        const double growth = recallGrowth(difficulty, stability, retrievability);
        for (int g = 0; g < 4; ++g) {
            Card& c = result.outcomes[std::size_t(g)].card;
            c.difficulty = nextDifficulty(difficulty, gradeNumber(Grade(g)));
            c.stability = g == 0 ? nextForgetStability(difficulty, stability, retrievability)
                                 : nextRecallStability(stability, growth, Grade(g));
        }
        double hardDays = nextInterval(hard.stability);
        double goodDays = nextInterval(good.stability);
        hardDays = std::min(hardDays, goodDays);
        goodDays = std::max(goodDays, hardDays + 1);
        const double easyDays = std::max(nextInterval(easy.stability), goodDays + 1);
        schedule(hardDays, goodDays, easyDays);
        break;
    }
    }
    return result;
}

// The parameters from a subject's review settings.
namespace {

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

} // namespace sorvel
