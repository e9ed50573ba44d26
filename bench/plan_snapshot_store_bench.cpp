// Cost of keeping a 500-task plan snapshot in the canonical snapshot store (kept in the preferences
// file, replaced whole and durably at each change) against a bare atomic write (temporary file +
// fsync + rename + folder fsync) of the bytes the store left in the file.
//
// merge: a plan read bringing a newer snapshot (the stored one read and compared, the new one
//        stored), what every plan read with news does.
// save:  a confirmed reset storing its snapshot.
//
// The kinds alternate within each round; wall-clock time is what the disk sets, the processor time
// of this thread shows the store's own work. Min / median / max of the per-round ratios.
//
// Usage: plan_snapshot_store_bench [rounds [writes per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "PlanSnapshotSample.h"
#include "SorvelData/Plan/PlannerCanonicalSnapshotStore.h"
#include "SorvelStorage/PosixFiles.h"

#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace sorvel;

namespace {

struct Times {
    double wall = 0;
    double cpu = 0;
};

template <class Work>
void timed(Times& times, Work&& work)
{
    const double cpu = bench::threadCpuMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    times.wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    times.cpu += bench::threadCpuMicroseconds() - cpu;
}

struct Ratios {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// `write(n)` stores the n-th snapshot through the store; the bare side writes what the store's
// previous write left in the file (the same bytes but for a counter's digits).
template <class Write>
Ratios measure(const QString& folder, const QString& preferencesPath, int rounds, int writesPerRound, Write write)
{
    const QString barePath = folder + QStringLiteral("/bare.json");
    Ratios out;
    int n = 0;
    for (int round = 0; round < rounds; ++round) {
        Times store;
        Times bare;
        for (int w = 0; w < writesPerRound; ++w, ++n) {
            const QByteArray bytes = posix::readFile(preferencesPath).value_or(QByteArray()); // untimed
            auto runStore = [&] { timed(store, [&] { write(n); }); };
            auto runBare = [&] { timed(bare, [&] { bench::bareWrite(folder, barePath, bytes); }); };
            if ((round + w) % 2) {
                runStore();
                runBare();
            } else {
                runBare();
                runStore();
            }
        }
        out.wall.push_back(store.wall / bare.wall);
        out.cpu.push_back(store.cpu / bare.cpu);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int writesPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    const SubjectPlanSnapshot sample = bench::planSnapshotSample();
    const QString setId = sample.subjectId;

    QTemporaryDir dir;
    const QString preferencesPath = dir.path() + QStringLiteral("/preferences.json");
    const UserDefaultsStore preferences(PreferencesFile::open(preferencesPath));
    // Some other preferences beside the snapshot, as a signed-in user has.
    preferences.defaults()->update([](PreferencesFile::Dictionary& values) {
        for (int i = 0; i < 40; ++i)
            values.insert(QStringLiteral("setting.%1").arg(i), PreferenceValue::string(QStringLiteral("value %1").arg(i)));
    });
    PlannerCanonicalSnapshotStore store(preferences, QStringLiteral("user"));

    auto numbered = [&](int n) {
        SubjectPlanSnapshot snapshot = sample;
        snapshot.projectionRevision = 1000 + n;
        return snapshot;
    };
    store.mergeSnapshots(numbered(-1), setId);
    const Ratios merge = measure(dir.path(), preferencesPath, rounds, writesPerRound, [&](int n) {
        if (store.mergeSnapshots(numbered(n), setId)->projectionRevision != 1000 + n)
            std::abort();
    });
    const Ratios save = measure(dir.path(), preferencesPath, rounds, writesPerRound, [&](int n) {
        store.saveSnapshot(numbered(n), setId, 2 + n, QStringLiteral("2025-03-04T08:00:00.000Z"));
    });

    std::printf("%d tasks, preferences file of %lld bytes; %d rounds of %d writes per kind\n\n", bench::taskCount,
                static_cast<long long>(posix::readFile(preferencesPath).value_or(QByteArray()).size()), rounds,
                writesPerRound);
    std::printf("%-58s %s\n", "store / bare atomic write of the same bytes", "min / median / max");
    bench::printRatios("merge a newer snapshot, wall", merge.wall);
    bench::printRatios("merge a newer snapshot, processor time", merge.cpu);
    bench::printRatios("save after a reset, wall", save.wall);
    bench::printRatios("save after a reset, processor time", save.cpu);
    return 0;
}
