// Cost of rewriting a durable journal through AtomicMutationJournalFile, against the bare cost of
// writing the same bytes with temporary file + fsync + rename + directory fsync. The ratio shows what
// encoding and bookkeeping add; the sizes show how the cost grows with the journal.
//
// A disk's speed drifts over minutes, so the kinds of write are interleaved within each round (their
// order alternating from write to write) and each round gives its own ratios; the table shows the
// medians over the rounds, the lines after it min / median / max of the ratios. Wall time is what
// the goal is about (the fsync-bound bare write sets the scale); the processor time of this thread
// shows the encoding and bookkeeping apart from the disk's speed.
//
// journal: the steady state of an owner: each write drops the oldest record and appends a new one.
// cold: a new journal object encodes every record afresh (a journal's first write after start-up).
//
// Usage: journal_file_bench [rounds [writes per round]]
#include "BenchSupport.h"
#include "SorvelData/Stores/AtomicMutationJournalFile.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace sorvel;
using bench::median;
using bench::bareWrite;

namespace {

struct Action {
    QString id;
    QString kind;
    qint64 at = 0;
    QString setId;
    static Action fromJson(const QJsonValue& value)
    {
        const json::Reader in(value);
        return {in.required<QString>("id"), in.required<QString>("kind"), in.required<qint64>("at"), in.required<QString>("setId")};
    }
    template <class Out>
    void writeFields(Out& out) const
    {
        out.set("id", id).set("kind", kind).set("at", at).set("setId", setId);
    }
    QJsonValue toJson() const
    {
        json::Writer out;
        writeFields(out);
        return out.value();
    }
    // Straight to the file's bytes, as the journals' own records write themselves.
    void toJson(json::CompactWriter& out) const { writeFields(out); }
    bool operator==(const Action&) const = default;
    static constexpr bool equalityCoversEncoding = true;
};

using Journal = AtomicMutationJournalFile<Action>;

QList<Action> actions(int count)
{
    QList<Action> out;
    for (int i = 0; i < count; ++i)
        out.append({QString("action-%1").arg(i), "complete", 1767614400000 + i, "set-42"});
    return out;
}

struct Times {
    double wall = 0;
    double cpu = 0;
};

// Adds the wall-clock and processor time of `work` to `times`, in microseconds.
template <class Work>
void timed(Times& times, Work&& work)
{
    const double cpu = bench::threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    times.cpu += bench::threadCpuMicroseconds() - cpu;
}

struct Rounds {
    std::vector<double> journal; // mean time of one write in the round, in microseconds
    std::vector<double> cold;
    std::vector<double> bare;
    std::vector<double> journalRatio; // journal / bare within the round
    std::vector<double> coldRatio;
    std::vector<double> coldCpuRatio; // processor time, cold / bare
};

Rounds measure(int size, int rounds, int writesPerRound)
{
    QTemporaryDir dir;
    const Journal journal("planner-v2", "user", dir.path() + "/journal.json");
    const QString coldPath = dir.path() + "/cold.json";
    const QString barePath = dir.path() + "/bare.json";
    const QList<Action> pool = actions(size + 1024);
    QList<Action> records = pool.mid(0, size);
    qsizetype next = size;
    journal.write(records);

    Rounds out;
    for (int round = 0; round < rounds; ++round) {
        Times journalTime;
        Times coldTime;
        Times bareTime;
        for (int w = 0; w < writesPerRound; ++w) {
            records.removeFirst();
            records.append(pool.at(next));
            next = (next + 1) % pool.size();
            const QByteArray bytes = Journal::encode(records); // what the bare write writes, untimed
            auto runJournal = [&] { timed(journalTime, [&] { journal.write(records); }); };
            auto runCold = [&] { timed(coldTime, [&] { Journal("planner-v2", "user", coldPath).write(records); }); };
            auto runBare = [&] { timed(bareTime, [&] { bareWrite(dir.path(), barePath, bytes); }); };
            if ((round + w) % 2) {
                runJournal();
                runBare();
                runCold();
            } else {
                runBare();
                runCold();
                runJournal();
            }
        }
        out.journal.push_back(journalTime.wall / writesPerRound);
        out.cold.push_back(coldTime.wall / writesPerRound);
        out.bare.push_back(bareTime.wall / writesPerRound);
        out.journalRatio.push_back(journalTime.wall / bareTime.wall);
        out.coldRatio.push_back(coldTime.wall / bareTime.wall);
        out.coldCpuRatio.push_back(coldTime.cpu / bareTime.cpu);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int writesPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("%d rounds of %d interleaved writes per kind; medians over the rounds\n\n", rounds, writesPerRound);
    std::printf("%8s %13s %10s %13s %10s %13s\n", "records", "journal (us)", "ratio", "cold (us)", "ratio", "bare (us)");
    std::vector<double> allRatios;
    std::vector<Rounds> all;
    for (const int size : {100, 1000, 10000}) {
        const Rounds r = measure(size, rounds, writesPerRound);
        std::printf("%8d %13.1f %9.2fx %13.1f %9.2fx %13.1f\n", size, median(r.journal), median(r.journalRatio), median(r.cold),
                    median(r.coldRatio), median(r.bare));
        allRatios.insert(allRatios.end(), r.journalRatio.begin(), r.journalRatio.end());
        all.push_back(r);
    }
    std::printf("\nmedian journal/bare ratio over every round: %.2fx\n", median(allRatios));
    std::printf("\n%-58s %s\n", "ratios over the rounds", "min / median / max");
    const int sizes[] = {100, 1000, 10000};
    for (size_t i = 0; i < all.size(); ++i) {
        const QByteArray size = QByteArray::number(sizes[i]);
        bench::printRatios(("journal / bare, wall, " + size + " records").constData(), all[i].journalRatio);
        bench::printRatios(("cold / bare, wall, " + size + " records").constData(), all[i].coldRatio);
        bench::printRatios(("cold / bare, processor time, " + size + " records").constData(), all[i].coldCpuRatio);
    }
    return 0;
}
