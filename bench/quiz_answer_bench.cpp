// Cost of one quiz answer through the durable quizzes repository (journalled first, sent under the
// attempt sync engine's and the answer replay engine's locks, marked delivered and acknowledged,
// each change a whole-file journal write with fsync) against the least an answer that survives a
// crash can cost: the same answer POSTed with the bare QuizAPI.submitAnswer plus one bare durable
// write (temporary file + fsync + rename + folder fsync) of the journal's bytes. Both go to one
// loopback quiz server, in two settings:
//
//  - while 10, 100 or 1,000 records of other quizzes wait in the answer journal: each durable
//    answer is followed by an untimed removal of its quiz from the journal, so the journal keeps
//    its size;
//  - the 1st, 100th and 1,000th answer of one quiz, the quiz's earlier answers all delivered and
//    kept in the journal (each acknowledgement raises their revision): the earlier answers are
//    given on the same road first, untimed, and each timed answer's own record is taken out
//    afterwards (untimed), so every timed answer is the same one of the quiz.
//
// Durable and bare answers alternate within a round; each round gives its own
// ratios (wall-clock, and processor time of this thread), printed as min / median / max over the
// rounds, then how the durable answer's cost grows with what waits. The machine's load and its disk
// drift: read the ratios, not the absolute times.
//
// Usage: quiz_answer_bench [rounds [answers per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelData/APIs/QuizAPI.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelStorage/PosixFiles.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackQuizServer.h"
#include "support/LoopbackServer.h"

#include <QTemporaryDir>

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

RestService bareRest(const QUrl& base)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = base;
    return RestService(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("token")); }),
                       QStringLiteral("bench-1.0"), Clock::system());
}

// The loopback quiz server in a folder of its own, the durable road to it, and the bare API beside it.
struct Road {
    QTemporaryDir directory;
    LoopbackServer http;
    LoopbackQuizServer server{http};
    DurableQuizStack stack{directory.path(), http.baseUrl()};
    const QuizAPI api{bareRest(http.baseUrl())};
    QuizAnswerMutationJournal& journal = stack.engine->answerReplay().journal();
    const QString journalPath = directory.path() + QStringLiteral("/quiz-answers-v2.json");
    const QString barePath = directory.path() + QStringLiteral("/bare.json");

    // The bare side of one answer: what the journal holds while it waits (`bytes`) written durably,
    // and the same answer POSTed.
    void bareAnswer(bench::Times& times, const QByteArray& bytes, const QString& quiz, const QString& question,
                    const QuizAttemptUserAnswer& answer, int n) const
    {
        bench::timed(times, [&] {
            bench::bareWrite(directory.path(), barePath, bytes);
            bench::keep(api.submitAnswer(s1, quiz, question, answer, {}, {}, cursor(n)));
        });
    }
};

// Rounds of answers, each a durable and a bare one in turns that alternate within and across rounds;
// `durable` and `bare` time one answer each, given what the journal holds while it waits.
template <class Durable, class Bare>
bench::CostPairs inTurns(const Road& road, int rounds, int answersPerRound, Durable durable, Bare bare)
{
    bench::CostPairs out;
    for (int round = 0; round < rounds; ++round) {
        bench::Times durableTimes;
        bench::Times bareTimes;
        for (int i = 0; i < answersPerRound; ++i) {
            // What the journal holds while an answer waits: the bytes the bare side writes (untimed).
            const QByteArray bytes = posix::readFile(road.journalPath).value_or(QByteArray());
            if ((round + i) % 2) {
                durable(durableTimes);
                bare(bareTimes, bytes);
            } else {
                bare(bareTimes, bytes);
                durable(durableTimes);
            }
        }
        bench::addRound(out, durableTimes, bareTimes, answersPerRound);
    }
    return out;
}

bench::CostPairs measure(int waiting, int rounds, int answersPerRound)
{
    Road road;
    QList<QuizAnswerMutationRecord> others;
    for (int i = 0; i < waiting; ++i)
        others.append({.id = QStringLiteral("other-%1").arg(i),
                       .commandId = QStringLiteral("other-%1").arg(i),
                       .createdAtMs = 1767614400000 + i,
                       .payload = {QuizAnswerMutationRecord::Payload::Answer{
                           QStringLiteral("other-set"), QStringLiteral("other-quiz-%1").arg(i % 7), QStringLiteral("x"),
                           QuizAttemptUserAnswer::options({QStringLiteral("o1"), QStringLiteral("o2")}), cursor(-i)}}});
    road.stack.engine->answerReplay().enqueueRecords(others);

    const QString quiz = QStringLiteral("quiz");
    const QuizAttemptUserAnswer answer = QuizAttemptUserAnswer::options({QStringLiteral("o1")});
    int next = 0;
    const bench::CostPairs out = inTurns(
        road, rounds, answersPerRound,
        [&](bench::Times& times) {
            const int n = next++;
            bench::timed(times, [&] { road.stack.repository->submitAnswer(s1, quiz, QStringLiteral("x"), answer, {}, {}, cursor(n)); });
            road.journal.removeQuiz(s1, quiz);
        },
        [&](bench::Times& times, const QByteArray& bytes) { road.bareAnswer(times, bytes, quiz, QStringLiteral("x"), answer, next++); });
    if (road.journal.records().size() != waiting)
        std::abort();
    return out;
}

// The answer numbered `answer` of one quiz: the ones before it given and delivered (untimed).
bench::CostPairs measureOneQuiz(int answer, int rounds, int answersPerRound)
{
    Road road;
    const QuizAttemptUserAnswer answer1 = QuizAttemptUserAnswer::options({QStringLiteral("o1")});
    const QString quiz = QStringLiteral("quiz");

    int next = 0;
    auto submit = [&] {
        const int n = next++;
        if (!road.stack.repository->submitAnswer(s1, quiz, QStringLiteral("q%1").arg(n), answer1, {}, {}, cursor(n)))
            std::abort();
    };
    for (int i = 1; i < answer; ++i)
        submit();
    if (road.journal.records(s1, quiz).size() != answer - 1)
        std::abort();

    const bench::CostPairs out = inTurns(
        road, rounds, answersPerRound,
        [&](bench::Times& times) {
            bench::timed(times, submit);
            // Back to the quiz's earlier answers only (untimed).
            road.journal.removeRecord(road.journal.records().last().id);
        },
        [&](bench::Times& times, const QByteArray& bytes) {
            const int n = next++;
            road.bareAnswer(times, bytes, quiz, QStringLiteral("q%1").arg(n), answer1, n);
        });
    if (road.journal.records().size() != answer - 1)
        std::abort();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int answersPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::printf("%d rounds of %d durable answers, each beside the same POST plus a bare durable write of the journal\n\n",
                rounds, answersPerRound);
    std::printf("%-58s %s\n", "durable answer / (POST + bare write)", "min / median / max");
    std::vector<std::pair<int, bench::CostPairs>> rows;
    for (const int waiting : {10, 100, 1000}) {
        rows.emplace_back(waiting, measure(waiting, rounds, answersPerRound));
        bench::printCosts(("quiz answer, " + std::to_string(waiting) + " waiting").c_str(), rows.back().second);
    }
    bench::printGrowth("waiting", rows);

    std::printf("\n");
    std::vector<std::pair<int, bench::CostPairs>> answers;
    for (const int answer : {1, 100, 1000}) {
        answers.emplace_back(answer, measureOneQuiz(answer, rounds, answersPerRound));
        bench::printCosts(("quiz answer, answer " + std::to_string(answer) + " of one quiz").c_str(), answers.back().second);
    }
    bench::printGrowth("answers", answers);
    return 0;
}
