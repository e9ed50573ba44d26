// Cost of a durable journal's write, against the bare cost of writing the same bytes with temporary
// file + fsync + rename + directory fsync. The ratio shows what encoding and bookkeeping add; the
// sizes (10 to 10,000 records) show how the cost grows with the journal.
//
// steady: an owner's journal in use: each write drops the oldest record and appends a new one.
// cold:   the first write of a journal opened anew over the file (a journal's first write after
//         start-up; opening it is not timed).
//
// The writes are those the journals make: through MutationJournal, which encodes only what
// changed (built from an older tree, where the owners handed AtomicMutationJournalFile the whole
// list, it measures that instead). A disk's speed drifts over minutes, so the kinds of write are
// interleaved within each round (their order alternating from write to write) and each round gives
// its own ratios, wall-clock and processor time of this thread, printed as min / median / max over
// the rounds.
//
// Usage: journal_file_bench [rounds [writes per round]]
#include "BenchSupport.h"
#include "SorvelData/Stores/AtomicMutationJournalFile.h"
#if __has_include("SorvelData/Journal/MutationJournal.h")
#include "SorvelData/Journal/MutationJournal.h"
#define SORVEL_BENCH_MUTATION_JOURNAL 1
#endif

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace sorvel;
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

QList<Action> actions(int from, int count)
{
    QList<Action> out;
    for (int i = from; i < from + count; ++i)
        out.append({QStringLiteral("action-%1").arg(i), QStringLiteral("complete"), 1767614400000 + i, QStringLiteral("set-42")});
    return out;
}

#ifdef SORVEL_BENCH_MUTATION_JOURNAL
struct ActionTraits {
    using Record = Action;
    static constexpr bool strictLoad = true;
    static QString name() { return QStringLiteral("planner-v2"); }
    static QString legacyKeyPrefix() { return QStringLiteral("bench.journal."); }
    static QString events() { return QStringLiteral("bench.journal"); }
    static QString unreadable() { return QStringLiteral("unreadable"); }
    static QString unavailable(const QString& reason) { return reason; }
    static QString persistFailed(const QString& reason) { return reason; }
    static QString migrationVerificationFailed() { return QStringLiteral("unverified"); }
    static QList<Action> normalize(QList<Action> records) { return records; }
};

// The journal as its owners hold it.
class Journal {
public:
    explicit Journal(const QString& path)
        : journal_(nullptr, QStringLiteral("user"), path, MutationJournalEnvironment{.clock = Clock::system()})
    {
    }
    void start(const QList<Action>& records)
    {
        journal_.change([&](auto& edit) { edit.replaceAll(records); });
    }
    // The oldest record out, `added` in, as one write.
    void roll(const Action& added)
    {
        journal_.change([&](auto& edit) {
            edit.remove(0);
            edit.append(added);
        });
    }

private:
    MutationJournal<Action, ActionTraits> journal_;
};
#else
class Journal {
public:
    explicit Journal(const QString& path) : file_("planner-v2", "user", path) {}
    void start(const QList<Action>& records)
    {
        records_ = records;
        file_.write(records_);
    }
    // The list as an owner reads it at start, written by nobody yet.
    void load(const QList<Action>& records) { records_ = records; }
    void roll(const Action& added)
    {
        records_.removeFirst();
        records_.append(added);
        file_.write(records_);
    }

private:
    AtomicMutationJournalFile<Action> file_;
    QList<Action> records_;
};
#endif

struct Rows {
    bench::CostPairs steady;
    bench::CostPairs cold;
};

Rows measure(int size, int rounds, int writesPerRound)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/journal.json");
    const QString coldPath = dir.path() + QStringLiteral("/cold.json");
    const QString barePath = dir.path() + QStringLiteral("/bare.json");
    QList<Action> records = actions(0, size);
    int next = size;
    Journal journal(path);
    journal.start(records);
    Journal(coldPath).start(records);

    Rows out;
    for (int round = 0; round < rounds; ++round) {
        bench::Times steady;
        bench::Times steadyBare;
        bench::Times cold;
        bench::Times coldBare;
        for (int w = 0; w < writesPerRound; ++w) {
            const Action added = actions(next++, 1).first();
            const QList<Action> previous = records;
            records.removeFirst();
            records.append(added);
            const QByteArray bytes = AtomicMutationJournalFile<Action>::encode(records); // what both write, untimed
            std::unique_ptr<Journal> reopened = std::make_unique<Journal>(coldPath);     // opened untimed
#ifndef SORVEL_BENCH_MUTATION_JOURNAL
            reopened->load(previous); // an owner of the old kind starts from the list it read
#else
            (void)previous;
#endif
            auto runSteady = [&] { bench::timed(steady, [&] { journal.roll(added); }); };
            auto runCold = [&] { bench::timed(cold, [&] { reopened->roll(added); }); };
            auto runSteadyBare = [&] { bench::timed(steadyBare, [&] { bareWrite(dir.path(), barePath, bytes); }); };
            auto runColdBare = [&] { bench::timed(coldBare, [&] { bareWrite(dir.path(), barePath, bytes); }); };
            if ((round + w) % 2) {
                runSteady();
                runSteadyBare();
                runCold();
                runColdBare();
            } else {
                runColdBare();
                runCold();
                runSteadyBare();
                runSteady();
            }
        }
        bench::addRound(out.steady, steady, steadyBare, writesPerRound);
        bench::addRound(out.cold, cold, coldBare, writesPerRound);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int writesPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::printf("%d rounds of %d interleaved writes per kind, each beside a bare write of the same bytes\n\n", rounds,
                writesPerRound);
    std::printf("%-58s %s\n", "journal write / bare write of the same bytes", "min / median / max");
    std::vector<std::pair<int, bench::CostPairs>> steadyRows;
    std::vector<std::pair<int, bench::CostPairs>> coldRows;
    for (const int size : {10, 100, 1000, 10000}) {
        Rows rows = measure(size, rounds, writesPerRound);
        bench::printCosts(("steady journal, " + std::to_string(size) + " records").c_str(), rows.steady);
        bench::printCosts(("cold journal, " + std::to_string(size) + " records").c_str(), rows.cold);
        steadyRows.emplace_back(size, std::move(rows.steady));
        coldRows.emplace_back(size, std::move(rows.cold));
    }
    bench::printGrowth("records (steady)", steadyRows);
    bench::printGrowth("records (cold)", coldRows);
    return 0;
}
