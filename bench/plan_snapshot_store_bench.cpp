// Cost of keeping a 500-task plan snapshot in the canonical snapshot store (replaced whole and
// durably at each change) against a bare atomic write (temporary file + fsync + rename + folder
// fsync) of the bytes the store left in its file.
//
// merge: a plan read bringing a newer snapshot (the stored one weighed, the new one stored), what
//        every plan read with news does.
// save:  a confirmed reset storing its snapshot (a new generation, stamped on every task).
// growth: the merge while the plans of 10, 100 or 1,000 other subjects are kept beside it (each of
//        20 tasks), and how its cost grows with them.
//
// The kinds alternate within each round; wall-clock time is what the disk sets, the processor time
// of this thread shows the store's own work. Min / median / max of the per-round ratios.
//
// Usage: plan_snapshot_store_bench [rounds [writes per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "PlanSnapshotSample.h"
#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelStorage/PosixFiles.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sorvel;

namespace {

// Where the store keeps a subject: a file of its own, or (in an older tree) the preferences file.
template <class Store>
QString storeFile(const Store& store, const QString& setId, const QString& preferencesPath)
{
    if constexpr (requires { store.filePath(setId); })
        return store.filePath(setId);
    else
        return preferencesPath;
}

// `write(n)` stores the n-th snapshot through the store; the bare side writes what the store's
// previous write left in its file (the same bytes but for a counter's digits).
template <class Write>
bench::CostPairs measure(const QString& folder, const QString& storedPath, int rounds, int writesPerRound, Write write)
{
    const QString barePath = folder + QStringLiteral("/bare.json");
    bench::CostPairs out;
    int n = 0;
    for (int round = 0; round < rounds; ++round) {
        bench::Times store;
        bench::Times bare;
        for (int w = 0; w < writesPerRound; ++w, ++n) {
            const QByteArray bytes = posix::readFile(storedPath).value_or(QByteArray()); // untimed
            auto runStore = [&] { bench::timed(store, [&] { write(n); }); };
            auto runBare = [&] { bench::timed(bare, [&] { bench::bareWrite(folder, barePath, bytes); }); };
            if ((round + w) % 2) {
                runStore();
                runBare();
            } else {
                runBare();
                runStore();
            }
        }
        bench::addRound(out, store, bare, writesPerRound);
    }
    return out;
}

SubjectPlanSnapshot numbered(const SubjectPlanSnapshot& sample, int n)
{
    SubjectPlanSnapshot snapshot = sample;
    snapshot.projectionRevision = 1000 + n;
    return snapshot;
}

struct Rows {
    bench::CostPairs merge;
    bench::CostPairs save;
    qint64 fileBytes = 0;
};

// The store of "user" over a preferences file with 40 settings and `others` other subjects' plans
// (kept as the preferences hold them, so both kinds of store find them).
Rows measureWith(int others, int rounds, int writesPerRound, bool saves)
{
    const SubjectPlanSnapshot sample = bench::planSnapshotSample();
    const QString setId = sample.subjectId;
    QTemporaryDir dir;
    const QString preferencesPath = dir.path() + QStringLiteral("/preferences.json");
    const UserDefaultsStore preferences(PreferencesFile::open(preferencesPath));
    SubjectPlanSnapshot small = sample;
    small.tasks = small.tasks.mid(0, 20);
    const QByteArray smallBytes = json::compactBytes(small);
    preferences.defaults()->update([&](PreferencesFile::Dictionary& values) {
        for (int i = 0; i < 40; ++i)
            values.insert(QStringLiteral("setting.%1").arg(i), PreferenceValue::string(QStringLiteral("value %1").arg(i)));
        for (int i = 0; i < others; ++i)
            values.insert(QStringLiteral("planner.canonical-snapshot.v2.user.other-%1").arg(i), PreferenceValue::data(smallBytes));
    });
    PlannerCanonicalSnapshotStore store(preferences, QStringLiteral("user"));
    const QString storedPath = storeFile(store, setId, preferencesPath);

    Rows out;
    store.mergeSnapshots(numbered(sample, -1), setId);
    out.merge = measure(dir.path(), storedPath, rounds, writesPerRound, [&](int n) {
        if (store.mergeSnapshots(numbered(sample, n), setId)->projectionRevision != 1000 + n)
            std::abort();
    });
    if (saves) {
        out.save = measure(dir.path(), storedPath, rounds, writesPerRound, [&](int n) {
            store.saveSnapshot(numbered(sample, n), setId, 2 + n, QStringLiteral("2025-03-04T08:00:00.000Z"));
        });
    }
    out.fileBytes = posix::readFile(storedPath).value_or(QByteArray()).size();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int writesPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    std::printf("%d tasks; %d rounds of %d writes per kind\n\n", bench::taskCount, rounds, writesPerRound);
    std::printf("%-58s %s\n", "store / bare atomic write of the same bytes", "min / median / max");
    const Rows main = measureWith(0, rounds, writesPerRound, true);
    std::printf("(the store's file: %lld bytes)\n", static_cast<long long>(main.fileBytes));
    bench::printCosts("merge a newer snapshot", main.merge);
    bench::printCosts("save after a reset", main.save);

    std::vector<std::pair<int, bench::CostPairs>> rows;
    for (const int others : {10, 100, 1000}) {
        rows.emplace_back(others, measureWith(others, rounds, writesPerRound, false).merge);
        bench::printCosts(("merge, " + std::to_string(others) + " other subjects kept").c_str(), rows.back().second);
    }
    bench::printGrowth("other subjects", rows);
    return 0;
}
