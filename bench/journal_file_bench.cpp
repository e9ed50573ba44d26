// Cost of rewriting a durable journal through AtomicMutationJournalFile, against the bare cost of
// writing the same bytes with temporary file + fsync + rename + directory fsync. The ratio shows what
// encoding and bookkeeping add; the sizes show how the cost grows with the journal.
//
// JournalFileWrite is the steady state of an owner: each write drops the oldest record and appends a
// new one. JournalFileWriteCold encodes every record afresh (a journal's first write after start-up).
#include "SorvelData/Stores/AtomicMutationJournalFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <unistd.h>

using namespace sorvel;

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
    QJsonValue toJson() const { return json::Writer().set("id", id).set("kind", kind).set("at", at).set("setId", setId).value(); }
    bool operator==(const Action&) const = default;
};

QList<Action> actions(int count)
{
    QList<Action> out;
    for (int i = 0; i < count; ++i)
        out.append({QString("action-%1").arg(i), "complete", 1767614400000 + i, "set-42"});
    return out;
}

void bareWrite(const QString& directory, const QString& path, const QByteArray& bytes, int round)
{
    const QString temporary = directory + QString("/.bare.%1.tmp").arg(round);
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != ssize_t(bytes.size()) || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        std::abort();
    const int dfd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0 || ::fsync(dfd) != 0)
        std::abort();
    ::close(dfd);
}

using Journal = AtomicMutationJournalFile<Action>;

void JournalFileWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const Journal journal("planner-v2", "user", dir.path() + "/journal.json");
    const int size = int(state.range(0));
    const QList<Action> pool = actions(size + 1024);
    QList<Action> records = pool.mid(0, size);
    qsizetype next = size;
    journal.write(records);
    for (auto _ : state) {
        records.removeFirst();
        records.append(pool.at(next));
        next = (next + 1) % pool.size();
        journal.write(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Journal::encode(records).size());
}

void JournalFileWriteCold(benchmark::State& state)
{
    QTemporaryDir dir;
    const QList<Action> records = actions(int(state.range(0)));
    for (auto _ : state) {
        const Journal journal("planner-v2", "user", dir.path() + "/journal.json");
        journal.write(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Journal::encode(records).size());
}

// The same bytes, already encoded, written the bare way.
void BareAtomicWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray bytes = Journal::encode(actions(int(state.range(0))));
    int round = 0;
    for (auto _ : state)
        bareWrite(dir.path(), dir.path() + "/journal.json", bytes, round++);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

BENCHMARK(JournalFileWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(JournalFileWriteCold)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BareAtomicWrite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// Keeps the mean time per run so the summary can print ratios after the table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            const auto slash = name.find('/');
            const int size = std::stoi(name.substr(slash + 1));
            const double micros = run.GetAdjustedRealTime(); // in the benchmark's unit (us)
            if (name.rfind("JournalFileWriteCold", 0) == 0)
                cold[size] = micros;
            else if (name.rfind("JournalFileWrite", 0) == 0)
                journal[size] = micros;
            else
                bare[size] = micros;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<int, double> journal;
    std::map<int, double> cold;
    std::map<int, double> bare;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%8s %14s %8s %14s %8s %14s\n", "records", "journal (us)", "ratio", "cold (us)", "ratio", "bare (us)");
    double firstJournal = 0;
    double firstBare = 0;
    int firstSize = 0;
    for (const auto& [size, micros] : reporter.journal) {
        const auto bare = reporter.bare.find(size);
        const auto cold = reporter.cold.find(size);
        if (bare == reporter.bare.end() || cold == reporter.cold.end())
            continue;
        std::printf("%8d %14.1f %7.2fx %14.1f %7.2fx %14.1f\n", size, micros, micros / bare->second, cold->second,
                    cold->second / bare->second, bare->second);
        if (!firstSize) {
            firstSize = size;
            firstJournal = micros;
            firstBare = bare->second;
        } else {
            std::printf("         x%d records: journal cost x%.1f, bare cost x%.1f\n", size / firstSize, micros / firstJournal,
                        bare->second / firstBare);
        }
    }
    benchmark::Shutdown();
    return 0;
}
