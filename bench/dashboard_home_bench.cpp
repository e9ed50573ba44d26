// Cost of showing the cached planner home when the dashboard is made (what a launch does before
// any reply): the cache's bytes decoded into the planner home records, checked against the study
// day and published, beside parsing the same bytes with Qt alone. 300 subjects, each with its next
// task and three preview tasks.
//
// Processor time of this thread, the two kinds alternating within each round; min / median / max
// of the per-round ratios.
//
// Usage: dashboard_home_bench [rounds [models per round]]   (build with CMAKE_BUILD_TYPE=Release)
#include "BenchSupport.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace sorvel;

using bench::keep;

namespace {

constexpr int subjectCount = 300;

PlannerHomeTaskSummary task(const QString& id)
{
    PlannerHomeTaskSummary made;
    made.id = id;
    made.title = QStringLiteral("Read chapter ") + id;
    made.kind = PlanTaskKind::of(PlanTaskKindCase::read_section);
    made.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    made.recommendedMinutes = 20;
    made.effortPoints = 3;
    made.sourceTitle = QStringLiteral("Campbell Biology");
    made.fileHash = QStringLiteral("9f2c4e7a1b3d5f60718293a4b5c6d7e8f90112233445566778899aabbccddeeff");
    made.pageStart = 40;
    made.pageEnd = 52;
    return made;
}

PlannerHomeResponse home(const QString& day)
{
    PlannerHomeResponse made;
    made.date = day;
    made.timeZone = QStringLiteral("Europe/Berlin");
    made.generatedAt = QStringLiteral("2026-01-05T11:00:00.000Z");
    for (int i = 0; i < subjectCount; ++i) {
        PlannerHomeSubjectSummary subject;
        subject.subjectId = QStringLiteral("subject-%1").arg(i);
        subject.title = QStringLiteral("Subject %1").arg(i);
        subject.updatedAt = QStringLiteral("2026-01-05T10:%1:00Z").arg(i % 60, 2, 10, QLatin1Char('0'));
        subject.hasPlan = true;
        subject.planDate = day;
        subject.planStatus = SubjectPlanStatus::of(SubjectPlanStatusCase::stable);
        subject.nextAssessmentDate = QStringLiteral("2026-03-01");
        subject.today.todoTaskCount = 4;
        subject.today.totalTaskCount = 5;
        subject.today.completedTaskCount = 1;
        subject.today.recommendedMinutes = 60;
        subject.nextTask = task(QStringLiteral("t%1-0").arg(i));
        for (int t = 1; t <= 3; ++t)
            subject.previewTasks << task(QStringLiteral("t%1-%2").arg(i).arg(t));
        subject.planRevision = i;
        subject.projectionRevision = i;
        made.subjects << subject;
    }
    return made;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    QTemporaryDir folder;
    auto clock = std::make_shared<ManualClock>();
    const QTimeZone zone("Europe/Berlin");
    const QString day = PlannerStudyDay::dayKey(clock->now(), zone);
    const QByteArray bytes = json::toCompactJson(home(day).toJson());
    auto preferences = std::make_shared<UserDefaultsStore>(folder.filePath(QStringLiteral("preferences.json")));
    preferences->setData(PreferenceKey{QStringLiteral("dashboard.plannerHome.v1.u1")}, bytes);

    DashboardFeatureDependencies bundle;
    bundle.userId = QStringLiteral("u1");
    bundle.preferences = preferences;
    bundle.clock = clock;
    bundle.deviceTimeZone = [zone] { return zone; };
    {
        const DashboardViewModel probe(bundle);
        if (!probe.plannerHome() || probe.plannerHome()->subjects.size() != subjectCount)
            return 1;
    }

    const bench::Interleaved shown = bench::interleavedCpu(
        rounds, repeats, [&] { keep(DashboardViewModel(bundle)); }, [&] { keep(QJsonDocument::fromJson(bytes)); });

    std::printf("%d subjects, %lld bytes; %d rounds of %d calls per kind, processor time\n\n", subjectCount,
                static_cast<long long>(bytes.size()), rounds, repeats);
    std::printf("%-58s %s\n", "ratio against QJsonDocument::fromJson of the same bytes", "min / median / max   (one call: ours / baseline)");
    bench::printInterleaved("the cached home decoded and published on creation", shown);
    return 0;
}
