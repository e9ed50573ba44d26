// What a launch does with the cached planner home before any reply, 300, 500, 1,000 and 2,000
// subjects each with its next task and three preview tasks:
//  - the dashboard made, shown and painted for the first time, beside the same bytes parsed by Qt
//    and shown as plain labels (each subject's title and next task) in a scroll area of the
//    screen's size: labels for the subjects that fill its viewport only (what a screen that makes
//    only the rows it shows starts with, as the dashboard does: the fair baseline), and, beside
//    it, a label for every subject (which grows with the subjects);
//  - the cache's bytes decoded into the planner home records, checked against the study day and
//    published as the view model is made, beside QJsonDocument::fromJson of the same bytes.
// The repositories answer nothing before the screen goes (a launch paints before its first reply).
// Offscreen; wall and processor time of interleaved rounds in the common form of BenchSupport.h.
//
// Usage: dashboard_home_bench [rounds [decodes per round [subjects...]]]   (build with CMAKE_BUILD_TYPE=Release)
//        dashboard_home_bench profile [subjects [shows]]  (the dashboard alone, shown again and
//        again, for a profiler)
#include "BenchSupport.h"
#include "ScrollAreaRoom.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureDashboard/DashboardView.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using namespace sorvel;

using bench::keep;

namespace {

constexpr QSize viewSize(1200, 800);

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

PlannerHomeResponse home(const QString& day, int subjectCount)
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

// A back end that has not answered yet: every call waits on the bench's clock, which never moves,
// until the screen that asked goes and cancels it.
class Unanswered final : public PlannerHomeRepository, public StudyActivityRepository {
public:
    explicit Unanswered(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

    PlannerHomeResponse fetchPlannerHome(const QString&, const QString&) override
    {
        wait();
        return {};
    }
    Channel<PlannerHomeResponse> watchPlannerHome(const QString&, const QString&) override { return {}; }
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>&) override
    {
        wait();
        return std::nullopt;
    }
    void recordEvent(const StudyActivityEvent&) override {}
    QList<StudyActivityEvent> loadRecentEvents(qint64) override { return {}; }
    StudyActivityResponse fetchStudyActivity(const QString&) override
    {
        wait();
        return {};
    }

private:
    void wait() const { clock_->sleep(std::chrono::hours(24)); }

    std::shared_ptr<Clock> clock_;
};

std::unique_ptr<DashboardView> ours(const DashboardFeatureDependencies& bundle)
{
    auto view = std::make_unique<DashboardView>(bundle, DashboardView::Actions{});
    view->resize(viewSize);
    view->show();
    QCoreApplication::processEvents();
    view->repaint();
    return view;
}

QLabel* subjectLabel(const QJsonValue& subject)
{
    const QJsonObject fields = subject.toObject();
    auto* label = new QLabel(fields.value(QLatin1String("title")).toString() + u'\n' +
                             fields.value(QLatin1String("nextTask")).toObject().value(QLatin1String("title")).toString());
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The bytes parsed by Qt, then labels for the first subjects until they fill the viewport, or
// (`everyRow`) for all of them.
std::unique_ptr<QScrollArea> bare(const QByteArray& bytes, bool everyRow)
{
    auto scroll = std::make_unique<QScrollArea>();
    scroll->setWidgetResizable(true);
    scroll->resize(viewSize);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const QMargins margins = column->contentsMargins();
    int filled = margins.top() + margins.bottom();
    const int room = bench::roomOf(*scroll).height();
    const QJsonArray subjects = QJsonDocument::fromJson(bytes).object().value(QLatin1String("subjects")).toArray();
    for (const QJsonValue& subject : subjects) {
        if (!everyRow && filled >= room)
            break;
        QLabel* label = subjectLabel(subject);
        filled += label->sizeHint().height() + column->spacing();
        column->addWidget(label);
    }
    scroll->setWidget(content);
    scroll->show();
    QCoreApplication::processEvents();
    scroll->repaint();
    return scroll;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const bool profile = argc > 1 && QByteArray(argv[1]) == "profile";
    const int rounds = argc > 1 && !profile ? std::max(1, std::atoi(argv[1])) : 21;
    const int repeats = argc > 2 && !profile ? std::max(1, std::atoi(argv[2])) : 10;
    QList<int> sizes;
    for (int i = profile ? 2 : 3; i < argc && i < (profile ? 3 : argc); ++i)
        sizes.append(std::atoi(argv[i]));
    if (sizes.isEmpty())
        sizes = profile ? QList<int>{300} : QList<int>{300, 500, 1000, 2000};
    auto clock = std::make_shared<ManualClock>();
    const QTimeZone zone("Europe/Berlin");
    const QString day = PlannerStudyDay::dayKey(clock->now(), zone);
    const auto unanswered = std::make_shared<Unanswered>(clock);
    bool warm = false;
    for (const int subjectCount : sizes) {
        QTemporaryDir folder;
        const QByteArray bytes = json::toCompactJson(home(day, subjectCount).toJson());
        auto preferences = std::make_shared<UserDefaultsStore>(folder.filePath(QStringLiteral("preferences.json")));
        preferences->setData(PreferenceKey{QStringLiteral("dashboard.plannerHome.v1.u1")}, bytes);

        DashboardFeatureDependencies bundle;
        bundle.userId = QStringLiteral("u1");
        bundle.preferences = preferences;
        bundle.clock = clock;
        bundle.deviceTimeZone = [zone] { return zone; };
        DashboardFeatureDependencies shown = bundle;
        shown.plannerHomeRepository = unanswered;
        shown.studyActivityRepository = unanswered;
        {
            const DashboardViewModel probe(bundle);
            if (!probe.plannerHome() || probe.plannerHome()->subjects.size() != subjectCount)
                return 1;
        }
        if (profile) {
            for (int i = 0, shows = argc > 3 ? std::atoi(argv[3]) : 300; i < shows; ++i)
                ours(shown);
            return 0;
        }
        if (!std::exchange(warm, true)) { // fonts, symbols, styles
            ours(shown);
            bare(bytes, false);
        }
        std::printf("\n%d subjects, %lld bytes\n", subjectCount, static_cast<long long>(bytes.size()));
        bench::printCostsHeader(rounds, 1);
        const std::string subjects = std::to_string(subjectCount) + " subjects, ";
        bench::printCosts((subjects + "dashboard to first paint / parse and visible labels").c_str(),
                          bench::interleavedCosts(rounds, 1, [&] { return ours(shown); }, [&] { return bare(bytes, false); }));
        bench::printCosts((subjects + "dashboard to first paint / parse and all labels").c_str(),
                          bench::interleavedCosts(rounds, 1, [&] { return ours(shown); }, [&] { return bare(bytes, true); }));
        bench::printCostsHeader(rounds, repeats);
        bench::printCosts((subjects + "cached home decoded, published / Qt's parse").c_str(),
                          bench::interleavedCosts(rounds, repeats, [&] { keep(DashboardViewModel(bundle)); },
                                                  [&] { keep(QJsonDocument::fromJson(bytes)); }));
    }
    return 0;
}
