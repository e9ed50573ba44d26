// Scheduling speed of our FSRS scheduler beside ts-fsrs 3.5.7 in node (tests/peers), on the same
// calls: cards in every state, taken from simulated review histories, scheduled at their next
// review time. Each side makes the calls in rounds (node after an untimed warm-up round); the best
// round counts. Both sum the scheduled days of "good" and "easy" over a round, which shows they
// did the same work.
//
// Usage: fsrs_bench [calls per round [rounds]]   (default 1000000 calls, 5 rounds)
#include "SorvelDomain/Flashcards/FSRSScheduler.h"
#include "support/FSRSPeerJson.h"
#include "support/NodePeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

struct Call {
    FSRSScheduler::Card card;
    FSRSInstant now;
};

// 2000 cards, each reviewed up to six times with random grades near its due date.
std::vector<Call> calls(const FSRSScheduler& scheduler)
{
    std::mt19937_64 random(7);
    const auto uniform = [&](qint64 low, qint64 high) { return std::uniform_int_distribution<qint64>(low, high)(random); };
    std::vector<Call> out;
    for (int c = 0; c < 2000; ++c) {
        const FSRSInstant start = fsrsInstant(uniform(1700000000000, 1800000000000));
        FSRSScheduler::Card card = FSRSScheduler::Card::makeNew(start);
        FSRSInstant now = start;
        for (qint64 r = uniform(1, 6); r > 0; --r) {
            out.push_back({card, now});
            card = scheduler.repeat(card, now)[FlashcardReviewRating(uniform(0, 3))].card;
            now = std::max(now, card.due + std::chrono::milliseconds(uniform(-86'400'000, 3 * 86'400'000)));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const long callsPerRound = argc > 1 ? std::atol(argv[1]) : 1'000'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const FSRSParameters parameters;
    const FSRSScheduler scheduler(parameters);
    const std::vector<Call> cases = calls(scheduler);

    double ourBest = 1e300;
    double ourChecksum = 0;
    for (int round = 0; round < rounds; ++round) {
        double checksum = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < callsPerRound; ++i) {
            const Call& call = cases[std::size_t(i) % cases.size()];
            const FSRSScheduler::Result result = scheduler.repeat(call.card, call.now);
            checksum += result[FlashcardReviewRating::good].card.scheduledDays +
                        result[FlashcardReviewRating::easy].card.scheduledDays;
        }
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        ourBest = std::min(ourBest, seconds.count());
        ourChecksum = checksum;
    }
    const double ourRate = double(callsPerRound) / ourBest;
    std::printf("calls per round: %ld, cases: %zu, rounds: %d\n", callsPerRound, cases.size(), rounds);
    std::printf("sorvel FSRSScheduler: %12.0f calls/s (%.1f ns/call), checksum %.0f\n", ourRate, 1e9 / ourRate,
                ourChecksum);

    const NodePeer peer(QStringLiteral("fsrs-bench.cjs"));
    if (const auto reason = peer.unavailableReason(QStringLiteral("ts-fsrs"))) {
        std::printf("ts-fsrs not measured: %s\n", qPrintable(*reason));
        return 1;
    }
    QJsonArray caseJson;
    for (const Call& call : cases)
        caseJson.append(QJsonObject{{QStringLiteral("card"), fsrsCardJson(call.card)},
                                    {QStringLiteral("now"), double(milliseconds(call.now))}});
    const QJsonObject input{{QStringLiteral("parameters"), fsrsParametersJson(parameters)},
                            {QStringLiteral("cases"), caseJson},
                            {QStringLiteral("calls"), double(callsPerRound)},
                            {QStringLiteral("rounds"), rounds}};
    const QJsonObject output =
        QJsonDocument::fromJson(peer.run(QJsonDocument(input).toJson(QJsonDocument::Compact), {}, std::chrono::minutes(20)))
            .object();
    double theirBest = 1e300;
    for (const QJsonValue& nanoseconds : output[QStringLiteral("nanoseconds")].toArray())
        theirBest = std::min(theirBest, nanoseconds.toDouble() / 1e9);
    const double theirRate = double(callsPerRound) / theirBest;
    std::printf("ts-fsrs 3.5.7 (node): %12.0f calls/s (%.1f ns/call), checksum %.0f\n", theirRate, 1e9 / theirRate,
                output[QStringLiteral("checksum")].toDouble());
    std::printf("ratio: %.1fx\n", ourRate / theirRate);
    return output[QStringLiteral("checksum")].toDouble() == ourChecksum ? 0 : 1;
}
