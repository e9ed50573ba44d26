// Cost of rewriting a durable journal through AtomicMutationJournalFile, against the bare cost of
// writing the same bytes with temporary file + fsync + rename + directory fsync. The ratio shows what
// encoding and bookkeeping add; the sizes show how the cost grows with the journal.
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
    const QList<Action> records = actions(int(state.range(0)));
    for (auto _ : state)
        journal.write(records);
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
            (name.rfind("JournalFileWrite", 0) == 0 ? journal : bare)[size] = micros;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<int, double> journal;
    std::map<int, double> bare;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%8s %14s %14s %8s\n", "records", "journal (us)", "bare (us)", "ratio");
    double firstJournal = 0;
    int firstSize = 0;
    for (const auto& [size, micros] : reporter.journal) {
        const auto bare = reporter.bare.find(size);
        if (bare == reporter.bare.end())
            continue;
        std::printf("%8d %14.1f %14.1f %7.2fx\n", size, micros, bare->second, micros / bare->second);
        if (!firstSize) {
            firstSize = size;
            firstJournal = micros;
        } else {
            std::printf("         journal cost x%.1f for x%d records\n", micros / firstJournal, size / firstSize);
        }
    }
    benchmark::Shutdown();
    return 0;
}
