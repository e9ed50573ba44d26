// A child process opens the planner journal, appends, acknowledges, records attempts and removes in
// a loop, reporting each operation before it starts and after it returns, and is killed with SIGKILL
// at a random moment. The journal reopened after the kill must hold exactly the state left by the
// operations that returned, or that state with the one operation in flight completed, and nothing
// half-written.
//
// SORVEL_JOURNAL_CRASH_KILLS sets the number of kills (default 50).
#include "PlannerJournalFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Journal = PlannerMutationJournal;
using Record = JournalRecord;
using State = PlannerMutationDeliveryState;

// Record n: a completion of task n, made at n ms.
Record recordNumber(qint64 n)
{
    Record record = completion("s1", QString("t%1").arg(n));
    record.createdAtMs = n;
    return record;
}

qint64 numberOf(const Record& record)
{
    return record.createdAtMs;
}

PlannerMutationAcknowledgement acknowledgementOf(qint64 n)
{
    return {.completedTaskId = QString("t%1").arg(n)};
}

const QDateTime attemptTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc());

std::unique_ptr<Journal> openJournal(const QString& path, quint64 seed)
{
    return std::make_unique<Journal>(nullptr, "u1", path,
                                     PlannerMutationJournalEnvironment{std::make_shared<ManualClock>(attemptTime),
                                                                       std::make_shared<SeededRandom>(seed), QString()});
}

struct Operation {
    char kind = 0; // 'A'ppend, ac'K'nowledge, 'T' attempt, 'R'emove
    qint64 number = 0;
};

void say(int fd, const QByteArray& line)
{
    (void)!::write(fd, line.constData(), size_t(line.size()));
}

[[noreturn]] void runChild(const QString& path, int report, quint64 seed, qint64 firstNumber)
{
    try {
        auto journal = openJournal(path, seed);
        if (journal->loadFailure())
            ::_exit(3);
        std::mt19937_64 random(seed);
        say(report, "S\n");
        for (qint64 next = firstNumber;;) {
            const QList<Record> records = journal->records();
            Operation operation{'A', next};
            // A journal of a few to a few dozen records, as a learner's is.
            if (records.size() > 24 || (records.size() > 3 && random() % 2 == 0)) {
                operation.number = numberOf(records.at(qsizetype(random() % quint64(records.size()))));
                operation.kind = "KTRR"[random() % 4];
            }
            say(report, QByteArray("B ") + operation.kind + ' ' + QByteArray::number(operation.number) + '\n');
            const Record record = recordNumber(operation.number);
            switch (operation.kind) {
            case 'A': journal->append(record); ++next; break;
            case 'K': journal->acknowledge(record.id, acknowledgementOf(operation.number), std::nullopt); break;
            case 'T': journal->recordAttempt(record.id); break;
            default: journal->remove(record.id); break;
            }
            say(report, "E\n");
        }
    } catch (...) {
        ::_exit(2);
    }
}

// The state `operation` leaves, as the journal defines it.
QList<Record> applied(QList<Record> records, const Operation& operation)
{
    const Record record = recordNumber(operation.number);
    qsizetype index = -1;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (records[i].id == record.id)
            index = i;
    switch (operation.kind) {
    case 'A':
        if (index < 0) {
            Record added = record;
            added.sequence = records.isEmpty() ? 1 : records.last().sequence + 1;
            records.append(added);
        }
        break;
    case 'K':
        if (index >= 0) {
            records[index].deliveryState = State::acknowledged;
            records[index].acknowledgement = acknowledgementOf(operation.number);
            records[index].lastError.reset();
        }
        break;
    case 'T':
        if (index >= 0) {
            ++records[index].attemptCount;
            records[index].lastAttemptAtMs = attemptTime.toMSecsSinceEpoch();
            records[index].lastError.reset();
        }
        break;
    default:
        if (index >= 0)
            records.removeAt(index);
    }
    return records;
}

// What a reopened journal holds: the same records numbered from 1.
QList<Record> renumbered(QList<Record> records)
{
    for (qsizetype i = 0; i < records.size(); ++i)
        records[i].sequence = quint64(i + 1);
    return records;
}

// Reads what the child reported: until `deadline` (and whatever is there at that moment), or, when
// `untilClosed`, until the pipe closes.
void drain(int fd, QByteArray& into, std::chrono::steady_clock::time_point deadline, bool untilClosed = false)
{
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, untilClosed ? 10000 : int(std::max<qint64>(left.count(), 0))) <= 0)
            return;
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        into.append(buffer, got);
    }
}

} // namespace

TEST(PlannerMutationJournalCrash, EveryReturnedActionSurvivesAKill)
{
    const int kills = qEnvironmentVariableIsSet("SORVEL_JOURNAL_CRASH_KILLS") ? qEnvironmentVariableIntValue("SORVEL_JOURNAL_CRASH_KILLS")
                                                                              : 50;
    QTemporaryDir directory;
    const QString path = directory.path() + "/planner-v2.json";
    std::mt19937_64 random(0xc0ffee);
    QList<Record> expected;
    qint64 nextNumber = 1;
    int killed = 0;
    int completedOperations = 0;
    int inFlightLanded = 0;

    for (int attempt = 0; killed < kills && attempt < kills * 3; ++attempt) {
        SCOPED_TRACE(::testing::Message() << "kill " << killed);
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            runChild(path, report[1], quint64(attempt) + 1, nextNumber);
        }
        ::close(report[1]);

        QByteArray lines;
        const auto started = std::chrono::steady_clock::now();
        bool ready = false;
        while (!ready && std::chrono::steady_clock::now() - started < std::chrono::seconds(5)) {
            drain(report[0], lines, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
            ready = lines.startsWith("S\n");
        }
        if (ready)
            drain(report[0], lines,
                  std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 60000));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        drain(report[0], lines, {}, true);
        ::close(report[0]);
        if (!ready)
            continue; // a child that never got going (a lock held at fork time) is only killed
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own with " << WEXITSTATUS(status);
        ++killed;

        // Replay the reported operations on the expected state.
        std::optional<Operation> inFlight;
        for (const QByteArray& line : lines.split('\n')) {
            if (line.startsWith("B ")) {
                const QList<QByteArray> parts = line.split(' ');
                ASSERT_EQ(parts.size(), 3);
                inFlight = Operation{parts[1].at(0), parts[2].toLongLong()};
            } else if (line == "E") {
                ASSERT_TRUE(inFlight);
                expected = applied(expected, *inFlight);
                nextNumber = std::max(nextNumber, inFlight->kind == 'A' ? inFlight->number + 1 : nextNumber);
                inFlight.reset();
                ++completedOperations;
            }
        }

        auto reopened = openJournal(path, 0);
        ASSERT_FALSE(reopened->loadFailure()) << reopened->loadFailure()->toStdString();
        const QList<Record> records = reopened->records();
        const QList<Record> before = renumbered(expected);
        if (records == before) {
            expected = before;
        } else {
            ASSERT_TRUE(inFlight) << "the journal lost or changed a returned operation";
            const QList<Record> after = renumbered(applied(expected, *inFlight));
            ASSERT_EQ(records, after) << "neither the state before nor after the operation in flight";
            expected = after;
            ++inFlightLanded;
            if (inFlight->kind == 'A')
                nextNumber = std::max(nextNumber, inFlight->number + 1);
        }
        // Each returned append is there once; nothing was set aside as unreadable.
        QSet<QString> ids;
        for (const Record& record : records)
            ids.insert(record.id);
        ASSERT_EQ(ids.size(), records.size());
        ASSERT_TRUE(QDir(directory.path()).entryList({"*.unreadable-*"}, QDir::Files).isEmpty());
    }
    EXPECT_EQ(killed, kills);
    EXPECT_GT(completedOperations, kills / 2) << "the children got work done between the kills";
    std::printf("[ crash    ] %d kills, %d operations returned, %d in flight at a kill and found done, %lld records\n",
                killed, completedOperations, inFlightLanded, qlonglong(expected.size()));
}
