// Scheduling speed of our FSRS scheduler beside ts-fsrs 3.5.7 in node (tests/peers), on the same
// calls: cards in every state, taken from simulated review histories, scheduled at their next
// review time. Two rows, each against the same ts-fsrs rounds:
// - the scheduler's `repeat`, the call ts-fsrs's `repeat` matches (parameters made once);
// - the step the reviewer's repository takes for each preview and grade (`scheduleReview`): the
//   subject's stored review settings read, the scheduler made, the stored records converted in
//   and out.
// Rounds alternate which side goes first; node's rounds follow an untimed warm-up round. Every side
// sums the scheduled days of "good" and "easy" over a round, which shows they did the same work.
// Printed in the common form as speed-ups (ts-fsrs time / ours): min / median / max over the
// rounds, wall and processor time, then the median nanoseconds of one call on each side.
//
// Usage: fsrs_bench [calls per round [rounds]]   (default 300000 calls, 9 rounds)
#include "BenchSupport.h"
#include "SorvelData/Repositories/LiveFlashcardsRepository.h"
#include "SorvelDomain/Flashcards/FSRSRecords.h"
#include "SorvelDomain/Flashcards/FSRSScheduler.h"
#include "support/ChildProcess.h"
#include "support/FSRSPeerJson.h"
#include "support/NodePeer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

struct Call {
    FSRSScheduler::Card card;
    FSRSInstant now;
    // The same call as the repository makes it: the stored state (none for a card never graded)
    // and the review time.
    std::optional<FSRSCard> stored;
    QDateTime at;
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
            std::optional<FSRSCard> stored;
            if (card.reps > 0)
                stored = FSRSCard::fromSchedulerCard(card);
            out.push_back({card, now, stored, QDateTime::fromMSecsSinceEpoch(milliseconds(now), Qt::UTC)});
            card = scheduler.repeat(card, now)[FlashcardReviewRating(uniform(0, 3))].card;
            now = std::max(now, card.due + std::chrono::milliseconds(uniform(-86'400'000, 3 * 86'400'000)));
        }
    }
    return out;
}

// A subject's review settings as stored: the model's type and every parameter spelled out.
QVariantMap storedSettings(const FSRSParameters& parameters)
{
    QVariantList weights;
    for (double w : parameters.w)
        weights.append(w);
    return {{QStringLiteral("type"), QStringLiteral("fsrs")},
            {QStringLiteral("w"), weights},
            {QStringLiteral("requestRetention"), parameters.requestRetention},
            {QStringLiteral("maximumInterval"), parameters.maximumInterval}};
}

struct Round {
    bench::Cost cost; // one call, milliseconds
    double checksum = 0;
};

// `calls` calls of `schedule` cycling through the cases; `schedule` gives good's and easy's days.
template <class Schedule>
Round ourRound(const std::vector<Call>& cases, long calls, Schedule&& schedule)
{
    double checksum = 0;
    const double wall = bench::wallMilliseconds();
    const double processor = bench::processCpuMilliseconds();
    for (long i = 0; i < calls; ++i)
        checksum += schedule(cases[std::size_t(i) % cases.size()]);
    const double wallPerCall = (bench::wallMilliseconds() - wall) / double(calls);
    const double processorPerCall = (bench::processCpuMilliseconds() - processor) / double(calls);
    return {{wallPerCall, processorPerCall}, checksum};
}

// ts-fsrs in node, kept running between rounds.
class ReferenceRounds {
public:
    ReferenceRounds(const QJsonObject& input, long calls)
        : calls_(calls),
          process_(QStandardPaths::findExecutable(QStringLiteral("node")), {script()},
                   {.workingDirectory = QFileInfo(script()).absolutePath()})
    {
        process_.write(QJsonDocument(input).toJson(QJsonDocument::Compact) + '\n');
        if (line() != "ready")
            fail("ts-fsrs did not start");
    }

    Round round()
    {
        process_.write("round\n");
        const QJsonObject out = QJsonDocument::fromJson(line()).object();
        if (!out.contains(QStringLiteral("checksum")))
            fail("ts-fsrs gave no round");
        return {{out[QStringLiteral("wall")].toDouble() / 1e6 / double(calls_),
                 out[QStringLiteral("processor")].toDouble() / 1e6 / double(calls_)},
                out[QStringLiteral("checksum")].toDouble()};
    }

private:
    static QString script() { return NodePeer::scriptPath(QStringLiteral("fsrs-bench.cjs")); }
    QByteArray line()
    {
        while (!process_.hasLine())
            if (!process_.waitForOutput(std::chrono::minutes(5)))
                fail("ts-fsrs stopped");
        return *process_.takeLine();
    }
    [[noreturn]] static void fail(const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        std::exit(1);
    }

    long calls_;
    ChildProcess process_;
};

// Speed-ups ts-fsrs / ours, wall and processor, in the common form.
void printSpeedUps(const char* label, const std::vector<std::pair<bench::Cost, bench::Cost>>& rounds)
{
    for (const bool wall : {true, false}) {
        std::vector<double> speedUps, ours, theirs;
        for (const auto& [mine, reference] : rounds) {
            const double a = wall ? mine.wall : mine.processor;
            const double b = wall ? reference.wall : reference.processor;
            speedUps.push_back(b / a);
            ours.push_back(a * 1e6);
            theirs.push_back(b * 1e6);
        }
        const bench::Spread s = bench::spread(speedUps);
        char name[160];
        std::snprintf(name, sizeof name, "%s, %s", label, wall ? "wall" : "processor");
        std::printf("%-58s %6.1f / %6.1f / %6.1f   (%.1f / %.1f ns)\n", name, s.min, s.median, s.max,
                    bench::median(ours), bench::median(theirs));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const long callsPerRound = argc > 1 ? std::atol(argv[1]) : 300'000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 9;
    const FSRSParameters parameters;
    const FSRSScheduler scheduler(parameters);
    const std::vector<Call> cases = calls(scheduler);
    const QVariantMap settings = storedSettings(parameters);

    if (const auto reason = NodePeer(QStringLiteral("fsrs-bench.cjs")).unavailableReason(QStringLiteral("ts-fsrs"))) {
        std::printf("ts-fsrs not measured: %s\n", qPrintable(*reason));
        return 1;
    }
    QJsonArray caseJson;
    for (const Call& call : cases)
        caseJson.append(QJsonObject{{QStringLiteral("card"), fsrsCardJson(call.card)},
                                    {QStringLiteral("now"), double(milliseconds(call.now))}});
    ReferenceRounds reference(QJsonObject{{QStringLiteral("parameters"), fsrsParametersJson(parameters)},
                                          {QStringLiteral("cases"), caseJson},
                                          {QStringLiteral("calls"), double(callsPerRound)}},
                              callsPerRound);

    const auto repeat = [&](const Call& call) {
        const FSRSScheduler::Result result = scheduler.repeat(call.card, call.now);
        return result[FlashcardReviewRating::good].card.scheduledDays +
               result[FlashcardReviewRating::easy].card.scheduledDays;
    };
    const auto reviewStep = [&](const Call& call) {
        const auto outcomes = scheduleReview(call.stored, settings, call.at);
        return double(outcomes.constFind(FlashcardReviewRating::good)->first.scheduledDays +
                      outcomes.constFind(FlashcardReviewRating::easy)->first.scheduledDays);
    };

    std::vector<std::pair<bench::Cost, bench::Cost>> repeatRows, stepRows;
    bool same = true;
    for (int round = 0; round < rounds; ++round) {
        Round mine, step, theirs;
        bench::inRoundOrder(
            round,
            [&] {
                mine = ourRound(cases, callsPerRound, repeat);
                step = ourRound(cases, callsPerRound, reviewStep);
            },
            [&] { theirs = reference.round(); });
        repeatRows.emplace_back(mine.cost, theirs.cost);
        stepRows.emplace_back(step.cost, theirs.cost);
        if (mine.checksum != theirs.checksum || step.checksum != theirs.checksum) {
            std::printf("round %d: checksums differ: repeat %.0f, review step %.0f, ts-fsrs %.0f\n", round, mine.checksum,
                        step.checksum, theirs.checksum);
            same = false;
        }
    }
    std::printf("%d interleaved rounds of %ld calls per side over %zu cases\n", rounds, callsPerRound, cases.size());
    std::printf("%-58s %6s / %6s / %6s   (one call, median: ours / ts-fsrs)\n", "speed-up ts-fsrs 3.5.7 / ours", "min",
                "median", "max");
    printSpeedUps("FSRSScheduler::repeat", repeatRows);
    printSpeedUps("scheduleReview (stored settings and records)", stepRows);
    return same ? 0 : 1;
}
