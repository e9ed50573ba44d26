// A child process (this test program again, running QuizAttemptCrashChild.Run) answers, moves
// through and completes quizzes through the durable quizzes repository against a loopback quiz
// server in this process, reporting each call before it starts and after it returns, and is
// killed with SIGKILL at a random moment. After each kill the repository is built again over the
// same journals and the touched quizzes are drained: every answer, cursor write and completion
// whose call returned must then be on the server exactly once, and nothing is ever applied twice.
//
// SORVEL_QUIZ_CRASH_KILLS sets the number of kills (default 50).
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackQuizServer.h"
#include "support/LoopbackServer.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program. spawnChild walks it to pass this
// process's variables on to the child.
extern char** environ;

namespace quiz_attempt_crash_tests {

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Chooses the role and carries the settings: when it is set, this process is the child and the
// kill test skips itself; when it is empty, the child test skips itself. The value reads
// folder;server URL;first quiz number.
const char* const childVariable = "SORVEL_QUIZ_CRASH_CHILD";
const QString s1 = QStringLiteral("s1");
// Counts the answers sent on their own. One more question, x4, is answered only inside the
// completion, which is why some loops run to answersPerQuiz + 1.
constexpr int answersPerQuiz = 3;

// Ids are built from the numbers alone, so the parent can work out from a reported line what to
// look up on the server: "a 7 2" stands for quiz q7, question x2 and command a-7-2.
QString quizId(int n)
{
    return QStringLiteral("q%1").arg(n);
}
QString questionId(int i)
{
    return QStringLiteral("x%1").arg(i);
}
QString answerCommand(int n, int i)
{
    return QStringLiteral("a-%1-%2").arg(n).arg(i);
}
QString cursorCommandId(int n)
{
    return QStringLiteral("w-%1").arg(n);
}
QString completionCommand(int n)
{
    return QStringLiteral("done-%1").arg(n);
}

QuizAttemptCursor cursor(const QString& commandId)
{
    QuizAttemptCursor cursor;
    cursor.sessionId = QStringLiteral("sess");
    cursor.commandId = commandId;
    return cursor;
}

// Writes straight to descriptor 3 without a user-space buffer. Once this returns, the line is in
// the pipe and outlives a SIGKILL, whereas a line in a stdio buffer would die with the child.
void say(const QByteArray& line)
{
    (void)!::write(3, line.constData(), size_t(line.size()));
}

// Reads what the child reported until `deadline`, or until the pipe closes.
void readReports(int fd, QByteArray& into, std::chrono::steady_clock::time_point deadline, bool untilClosed = false)
{
    char buffer[4096];
    for (;;) {
        // Rounded up, so that the last 300 microseconds become a 1 ms wait and not a busy loop of
        // zero waits. A deadline already past gives a timeout of 0, which still collects what is
        // in the pipe.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        // With untilClosed the deadline is ignored: each wait may last 10 seconds and the loop
        // normally ends at the end of the pipe.
        if (::poll(&wait, 1, untilClosed ? 10000 : int(std::max<qint64>(left.count(), 0))) <= 0)
            return;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        into.append(buffer, got);
    }
}

// The child: quiz after quiz from `first`, each answered, moved on and completed. Never returns.
[[noreturn]] void runChild(const QString& folder, const QUrl& server, int first)
{
    // An exception ends the child with exit status 2, which is not a signal, so the parent fails
    // on WIFSIGNALED and does not count it as a kill.
    try {
        DurableQuizStack stack(folder, server);
        // Sent only once the stack stands. The parent takes reports that don't start with this
        // line as a failed start.
        say("S\n");
        for (int n = first;; ++n) {
            const QByteArray quiz = QByteArray::number(n);
            for (int i = 1; i <= answersPerQuiz; ++i) {
                // The same text follows both "B " and "E ", so the parent can compare operations
                // by string once the prefix is cut off.
                const QByteArray operation = "a " + quiz + ' ' + QByteArray::number(i) + '\n';
                say("B " + operation);
                stack.repository->submitAnswer(s1, quizId(n), questionId(i),
                                               QuizAttemptUserAnswer::options({QStringLiteral("o%1").arg(i)}), {}, {},
                                               cursor(answerCommand(n, i)));
                say("E " + operation);
                // The cursor write sits between the first and second answers, so a kill can fall
                // with answers of the same quiz on either side of it.
                if (i == 1) {
                    say("B w " + quiz + '\n');
                    QuizAttemptCursorCommand move(cursor(QString()), 0, cursorCommandId(n), QStringLiteral("ios_sess"), {});
                    move.cursor.currentQuestionId = questionId(2);
                    stack.repository->writeCursor(s1, quizId(n), move);
                    say("E w " + quiz + '\n');
                }
            }
            say("B c " + quiz + '\n');
            // Question x4 has no submitAnswer of its own; its answer travels in the completion's
            // submissions.
            QuizQuestion::MCQSingle last;
            last.id = questionId(answersPerQuiz + 1);
            QuizAttemptCursorCommand done(cursor(QString()), 0, completionCommand(n), QStringLiteral("ios_sess"), {});
            done.cursor.value = QStringLiteral("completed");
            QList<QString> answered;
            for (int i = 1; i <= answersPerQuiz + 1; ++i)
                answered.append(questionId(i));
            done.cursor.answeredQuestionIds = answered;
            stack.repository->saveQuizAttemptCompletion(
                s1, quizId(n), {{QStringLiteral("sub"), last, QuizAttemptUserAnswer::options({QStringLiteral("o4")}), {}}}, done);
            say("E c " + quiz + '\n');
        }
    } catch (...) {
        ::_exit(2);
    }
}

struct Reported {
    QSet<QByteArray> begun;
    QSet<QByteArray> returned;
    // Taken from begun calls as well as returned ones, so a quiz whose first call was cut short is
    // still drained and checked.
    int lastQuiz = 0;
};

Reported parse(const QByteArray& lines)
{
    Reported reported;
    for (const QByteArray& line : lines.split('\n')) {
        // Drops the "S" line and the empty piece after the last newline. The shortest real report,
        // such as "B w 1", has five characters.
        if (line.size() < 4)
            continue;
        const QByteArray operation = line.mid(2);
        (line.startsWith("B ") ? reported.begun : reported.returned).insert(operation);
        reported.lastQuiz = std::max(reported.lastQuiz, operation.split(' ').value(1).toInt());
    }
    return reported;
}

// Starts this program again with the report pipe as descriptor 3. The dup2 action gives the child
// a copy without the close-on-exec flag. Returns -1 if the spawn fails.
pid_t spawnChild(const std::string& program, int reportFd, const std::string& setting)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, reportFd, 3);
    // Its test output would mix into this run's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> variables = {std::string(childVariable) + "=" + setting};
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind(std::string(childVariable) + "=", 0) != 0)
            variables.emplace_back(*entry);
    // The pointers are taken only after the last string has been added, because a growing vector
    // moves its strings and would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=QuizAttemptCrashChild.Run";
    std::string programCopy = program;
    char* argv[] = {programCopy.data(), filter.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

} // namespace

// Runs only as the child of the test below.
TEST(QuizAttemptCrashChild, Run)
{
    const QByteArray setting = qgetenv(childVariable);
    if (setting.isEmpty())
        GTEST_SKIP() << "the child of QuizAttemptCrash";
    const QList<QByteArray> parts = setting.split(';');
    runChild(QString::fromUtf8(parts.value(0)), QUrl(QString::fromUtf8(parts.value(1))), parts.value(2).toInt());
}

TEST(QuizAttemptCrash, EveryReturnedAttemptWriteReachesTheServerOnceAfterAKill)
{
    if (qEnvironmentVariableIsSet(childVariable))
        GTEST_SKIP();
    const int kills = qEnvironmentVariableIsSet("SORVEL_QUIZ_CRASH_KILLS") ? qEnvironmentVariableIntValue("SORVEL_QUIZ_CRASH_KILLS") : 50;
    char program[4096] = {};
    // readlink writes no terminating zero. The buffer starts zeroed and one byte is held back, so
    // the path stays terminated.
    ASSERT_GT(::readlink("/proc/self/exe", program, sizeof program - 1), 0);
    QTemporaryDir directory;
    LoopbackServer http;
    LoopbackQuizServer server(http);
    // A fixed seed gives the same series of delays in each run, though where a kill lands still
    // depends on scheduling.
    std::mt19937_64 random(0x5eed);
    int nextQuiz = 1;
    int killed = 0;
    int returnedWrites = 0;

    for (int attempt = 0; killed < kills && attempt < kills * 2; ++attempt) {
        SCOPED_TRACE(::testing::Message() << "kill " << killed);
        int report[2];
        // Close-on-exec keeps the original descriptors out of the child. The parent closes its own
        // write end after the spawn; while that stayed open, the final read would never see the
        // end of the pipe.
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const std::string setting =
            (directory.path() + u';' + http.baseUrl().toString() + u';' + QString::number(nextQuiz)).toStdString();
        const pid_t child = spawnChild(program, report[1], setting);
        ::close(report[1]);
        ASSERT_GT(child, 0);

        // Killed at a random moment once it has got going (its start may be slow on a loaded machine).
        QByteArray lines;
        const auto started = std::chrono::steady_clock::now();
        // Waits for one returned call, so that the kill normally leaves something to check. The
        // leading newline is there because an "E" line always follows another line.
        while (!lines.contains("\nE ") && std::chrono::steady_clock::now() - started < std::chrono::seconds(60))
            readReports(report[0], lines, std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        // Goes on for less than 0.2 seconds and keeps reading meanwhile, so that a full pipe does
        // not block the child in say().
        readReports(report[0], lines, std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 200000));
        // Also succeeds for a child that has ended but has not been waited for; only the status
        // below tells the two apart.
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Lines written just before the kill may still be in the pipe. They are read to the end
        // before parsing, or returned calls would go unchecked.
        readReports(report[0], lines, {}, true);
        ::close(report[0]);
        ASSERT_TRUE(lines.startsWith("S\n")) << "the child failed to start: " << lines.toStdString();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
        ++killed;

        // The next launch: the journals are read again and the touched quizzes drained.
        const Reported reported = parse(lines);
        DurableQuizStack restarted(directory.path(), http.baseUrl());
        for (int n = nextQuiz; n <= reported.lastQuiz; ++n)
            ASSERT_NO_THROW(restarted.engine->drainQuiz(s1, quizId(n)));
        for (int n = nextQuiz; n <= reported.lastQuiz; ++n) {
            const QByteArray quiz = QByteArray::number(n);
            // Holds for unreturned calls too: an answer cut off midway may have reached the server
            // or not, but not twice. The range includes x4 from the completion.
            for (int i = 1; i <= answersPerQuiz + 1; ++i)
                ASSERT_LE(server.appliedAnswerCount(s1, quizId(n), questionId(i)), 1) << "answer " << n << "/" << i;
            for (int i = 1; i <= answersPerQuiz; ++i) {
                if (!reported.returned.contains("a " + quiz + ' ' + QByteArray::number(i)))
                    continue;
                ++returnedWrites;
                // Counted by command id and then by question, so a second application of the same
                // answer under another id would show as well.
                ASSERT_EQ(server.appliedCount(answerCommand(n, i)), 1) << "answer " << n << "/" << i;
                ASSERT_EQ(server.appliedAnswerCount(s1, quizId(n), questionId(i)), 1) << "answer " << n << "/" << i;
            }
            if (reported.returned.contains("w " + quiz)) {
                ++returnedWrites;
                ASSERT_EQ(server.appliedCount(cursorCommandId(n)), 1) << "cursor write " << n;
            }
            if (reported.returned.contains("c " + quiz)) {
                ++returnedWrites;
                ASSERT_EQ(server.appliedCount(completionCommand(n)), 1) << "completion " << n;
                ASSERT_EQ(server.cursorValue(s1, quizId(n)), QStringLiteral("completed"));
            }
            // A checked quiz leaves the journal, which otherwise grows with every kill.
            restarted.engine->answerReplay().journal().removeQuiz(s1, quizId(n));
        }
        ASSERT_TRUE(QDir(directory.path()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
        // The server keeps its counts across kills, so the next child must start at an untouched
        // quiz: after a last quiz of 12 it begins at 13, and no command id is used again.
        nextQuiz = reported.lastQuiz + 1;
    }
    EXPECT_EQ(killed, kills);
    std::printf("[ crash    ] %d kills, %d returned attempt writes checked, %d quizzes\n", killed, returnedWrites, nextQuiz - 1);
}

}  // namespace quiz_attempt_crash_tests
