// Cost of one quiz answer through the durable quizzes repository (journalled first, sent under the
// attempt sync engine's and the answer replay engine's locks, acknowledged and marked delivered,
// each step a whole-file journal write with fsync) against the bare QuizAPI.submitAnswer of the same
// answer, both against one loopback quiz server, while 10, 100 or 1,000 records of other quizzes
// wait in the answer journal.
//
// Each durable answer is followed by an untimed removal of its quiz from the journal, so the journal
// keeps its size. Durable and bare answers alternate within a round; each round gives its own
// ratio, and the table shows medians over the rounds. The machine's load and its disk drift: read
// the ratios, not the absolute times.
//
// Usage: quiz_answer_bench [rounds [answers per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelData/APIs/QuizAPI.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackQuizServer.h"
#include "support/LoopbackServer.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

const QString s1 = QStringLiteral("s1");

QuizAttemptCursor cursor(int n)
{
    QuizAttemptCursor cursor;
    cursor.sessionId = QStringLiteral("sess");
    cursor.commandId = QStringLiteral("answer-%1").arg(n);
    return cursor;
}

template <class Work>
double microseconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double durable = 0;
    double bare = 0;
    std::vector<double> ratios;
};

Figures measure(int waiting, int rounds, int answersPerRound)
{
    QTemporaryDir directory;
    LoopbackServer http;
    LoopbackQuizServer server(http);
    DurableQuizStack stack(directory.path(), http.baseUrl());
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = http.baseUrl();
    const QuizAPI api{RestService(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }),
                                  QStringLiteral("bench-1.0"), Clock::system())};

    QList<QuizAnswerMutationRecord> others;
    for (int i = 0; i < waiting; ++i)
        others.append({.id = QStringLiteral("other-%1").arg(i),
                       .commandId = QStringLiteral("other-%1").arg(i),
                       .createdAtMs = 1767614400000 + i,
                       .payload = {QuizAnswerMutationRecord::Payload::Answer{
                           QStringLiteral("other-set"), QStringLiteral("other-quiz-%1").arg(i % 7), QStringLiteral("x"),
                           QuizAttemptUserAnswer::options({QStringLiteral("o1"), QStringLiteral("o2")}), cursor(-i)}}});
    stack.engine->answerReplay().enqueueRecords(others);
    QuizAnswerMutationJournal& journal = stack.engine->answerReplay().journal();

    Figures figures;
    std::vector<double> durableMeans;
    std::vector<double> bareMeans;
    int next = 0;
    for (int round = 0; round < rounds; ++round) {
        double durable = 0;
        double bare = 0;
        for (int i = 0; i < answersPerRound; ++i) {
            const QuizAttemptUserAnswer answer = QuizAttemptUserAnswer::options({QStringLiteral("o1")});
            const auto durableAnswer = [&] {
                const int n = next++;
                durable += microseconds([&] { stack.repository->submitAnswer(s1, "quiz", "x", answer, {}, {}, cursor(n)); });
                journal.removeQuiz(s1, QStringLiteral("quiz"));
            };
            const auto bareAnswer = [&] {
                const int n = next++;
                bare += microseconds([&] { bench::keep(api.submitAnswer(s1, "quiz", "x", answer, {}, {}, cursor(n))); });
            };
            if (i % 2) {
                durableAnswer();
                bareAnswer();
            } else {
                bareAnswer();
                durableAnswer();
            }
        }
        durableMeans.push_back(durable / answersPerRound);
        bareMeans.push_back(bare / answersPerRound);
        figures.ratios.push_back(durable / bare);
    }
    if (journal.records().size() != waiting)
        std::abort();
    figures.durable = bench::median(durableMeans);
    figures.bare = bench::median(bareMeans);
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int answersPerRound = argc > 2 ? std::atoi(argv[2]) : 20;
    std::printf("%d rounds of %d durable answers, each beside a bare answer; medians over the rounds\n\n", rounds,
                answersPerRound);
    std::printf("%8s | %13s %13s | %s\n", "waiting", "durable (us)", "bare (us)", "durable / bare: min / median / max");
    for (const int waiting : {10, 100, 1000}) {
        const Figures figures = measure(waiting, rounds, answersPerRound);
        const bench::Spread ratio = bench::spread(figures.ratios);
        std::printf("%8d | %13.1f %13.1f | %6.2f / %6.2f / %6.2f\n", waiting, figures.durable, figures.bare, ratio.min,
                    ratio.median, ratio.max);
    }
    return 0;
}
