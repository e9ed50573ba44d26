#pragma once

#include "SorvelDomain/Flashcards/FSRSState.h"
#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"

#include <QtCore/qcontainerfwd.h>

#include <array>
#include <chrono>
#include <cstdint>

namespace sorvel {

// An instant as the scheduler sees it: milliseconds since the epoch, UTC.
using FSRSInstant = std::chrono::sys_time<std::chrono::milliseconds>;

// Parameters of the FSRS v4 model: forgetting-curve shape, requested retention, longest interval in
// days and the 17 model weights.
struct FSRSParameters {
    static constexpr std::array<double, 17> defaultWeights = {0.4,  0.6,  2.4,  5.8,  4.93, 0.94, 0.86, 0.01, 1.49,
                                                              0.14, 0.94, 2.18, 0.05, 0.34, 1.26, 0.29, 2.61};

    double decay = -0.5;
    double factor = 19.0 / 81.0;
    double requestRetention = 0.9;
    double maximumInterval = 36500;
    std::array<double, 17> w = defaultWeights;

    // Reads the review settings stored on a subject ("type" "fsrs", "w", "requestRetention",
    // "maximumInterval"); absent settings are an empty map. Anything unusable keeps its default, so
    // this never fails. The weights are taken only as a list of exactly 17 finite numbers; any
    // other list keeps the default weights: the model reads exactly 17, and the weights of another
    // model generation mean other things.
    static FSRSParameters fromDictionary(const QVariantMap& settings);

    bool operator==(const FSRSParameters&) const = default;
};

// The FSRS v4 scheduler: for a card and a review time, the next state of the card under each of the
// four grades. Values are rounded to 8 decimals at the same steps as the reference implementation,
// so both give the same schedules; there is no interval fuzz. Scheduling allocates nothing.
class FSRSScheduler {
public:
    struct Card {
        FSRSInstant due{};
        double stability = 0;
        double difficulty = 0;
        double elapsedDays = 0;
        double scheduledDays = 0;
        std::int64_t reps = 0;
        std::int64_t lapses = 0;
        FSRSState status = FSRSState::new_;
        FSRSInstant lastReview{};

        // A card never reviewed: due at `now`, last reviewed `now`, everything else zero.
        static Card makeNew(FSRSInstant now) { return {.due = now, .lastReview = now}; }
        bool operator==(const Card&) const = default;
    };

    // What one review looked like before it changed the card: the status the card had, the days
    // since its last review and the days it had been scheduled for.
    struct ReviewLog {
        FlashcardReviewRating rating = FlashcardReviewRating::again;
        FSRSState status = FSRSState::new_;
        double elapsedDays = 0;
        double scheduledDays = 0;
        FSRSInstant review{};
        bool operator==(const ReviewLog&) const = default;
    };

    struct Outcome {
        Card card;
        ReviewLog log;
    };

    // One outcome per grade, indexed by the grade.
    struct Result {
        std::array<Outcome, 4> outcomes;
        const Outcome& operator[](FlashcardReviewRating grade) const& { return outcomes[std::size_t(grade)]; }
        // From a result about to end, a copy, so a reference bound to it does not dangle.
        Outcome operator[](FlashcardReviewRating grade) const&& { return outcomes[std::size_t(grade)]; }
    };

    explicit FSRSScheduler(const FSRSParameters& parameters = {});

    const FSRSParameters& parameters() const { return parameters_; }
    // The factor that turns stability into an interval at the requested retention.
    double intervalModifier() const { return intervalModifier_; }

    // Schedules `card` reviewed at `now` under each grade. The elapsed days are whole days since the
    // last review, counted down from the millisecond difference.
    Result repeat(const Card& card, FSRSInstant now) const;

private:
    double nextInterval(double stability) const;
    double nextDifficulty(double difficulty, int grade) const;
    double recallGrowth(double difficulty, double stability, double retrievability) const;
    double nextRecallStability(double stability, double growth, FlashcardReviewRating grade) const;
    double nextForgetStability(double difficulty, double stability, double retrievability) const;
    double forgettingCurve(double elapsedDays, double stability) const;

    FSRSParameters parameters_;
    double intervalModifier_;
    double recallBase_; // e^w8, the same for every review
    double longestInterval_; // the maximum interval in whole days
    // What a new card becomes under each grade depends on the parameters alone.
    std::array<double, 4> newDifficulty_;
    std::array<double, 4> newStability_;
    double newEasyDays_;
};

// The number as it reads when written with 8 decimals, halves away from zero on the exact value
// (JavaScript's toFixed(8) read back); the scheduler rounds its state with it.
double roundToEightDecimals(double value);

} // namespace sorvel
