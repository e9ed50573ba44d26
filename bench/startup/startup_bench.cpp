// Times the program and a bare Qt window program from process start to their first painted frame,
// on the offscreen platform and, when Xvfb is installed, on a virtual X server (offscreen also
// beside plain Qt widgets holding the sign-in screen's texts in the program's faces); prints the medians
// and min / median / max of the program's ratio to the bare window over the alternating pairs, in
// the common form of BenchSupport.h: wall time to the first paint, and processor time of the whole
// run (each program ends right after its first paint), both of the child's process.
//   startup_bench [RUNS [PROGRAM]]    (15 runs by default; PROGRAM: another build of sorvel)
// Both run alternately with fresh, empty configuration, cache, data and runtime folders, so every
// start is a first start and no run hands over to another.
#include "../BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Milliseconds from start() to the "first-paint" line; nothing when the program did not paint.
// User and system time of the children reaped so far, in milliseconds.
double childrenProcessorMilliseconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Wall time to the first paint and the processor time of the run; nothing when it did not paint.
std::optional<sorvel::bench::Cost> timeOneStart(const QString& program, const QStringList& arguments,
                                                const QProcessEnvironment& environment)
{
    const double processorBefore = childrenProcessorMilliseconds();
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    std::optional<double> elapsed;
    QByteArray output;
    while (!elapsed && timer.elapsed() < 20000 && process.waitForReadyRead(20000)) {
        output += process.readAllStandardOutput();
        if (output.contains("first-paint"))
            elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    if (!elapsed)
        return std::nullopt;
    return sorvel::bench::Cost{*elapsed, childrenProcessorMilliseconds() - processorBefore};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs the program and `bare` `runs` times each, alternating after one unmeasured start of each;
// false when either failed to paint. The row is named "<platform>, start to first paint / <yardstick>".
bool compare(const char* platformName, const QProcessEnvironment& base, int runs, const QString& program,
             const QString& bare = QStringLiteral(BARE_WINDOW_PROGRAM), const char* yardstick = "bare window")
{
    QTemporaryDir home;
    QProcessEnvironment environment = base;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        QDir().mkpath(home.filePath(QString::fromLatin1(name)));
    QFile::setPermissions(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString sorvel = program;
    const QStringList sorvelArguments{QStringLiteral("--exit-after-first-paint")};
    std::vector<double> bareTimes, sorvelTimes, ratios;
    sorvel::bench::CostPairs pairs;
    for (int run = -1; run < runs; ++run) {
        const auto bareTime = timeOneStart(bare, {}, environment);
        const auto sorvelTime = timeOneStart(sorvel, sorvelArguments, environment);
        if (!bareTime || !sorvelTime) {
            std::fprintf(stderr, "%s: %s did not paint\n", platformName, bareTime ? "sorvel" : yardstick);
            return false;
        }
        if (run >= 0) {
            bareTimes.push_back(bareTime->wall);
            sorvelTimes.push_back(sorvelTime->wall);
            ratios.push_back(sorvelTime->wall / bareTime->wall);
            pairs.rounds.emplace_back(*sorvelTime, *bareTime);
        }
    }
    const double bareMedian = median(bareTimes);
    const double sorvelMedian = median(sorvelTimes);
    const auto [fewest, most] = std::minmax_element(ratios.cbegin(), ratios.cend());
    std::printf("%-10s %s %7.1f ms   sorvel %7.1f ms   (medians of %d)   ratio of a pair min %.2f / median %.2f / max %.2f\n",
                platformName, yardstick, bareMedian, sorvelMedian, runs, *fewest, median(ratios), *most);
    sorvel::bench::printCosts((std::string(platformName) + ", start to first paint / " + yardstick).c_str(), pairs);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVEL_PROGRAM);
    bool ok = true;

    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ok = compare("offscreen", offscreen, runs, program) && ok;
    // Beside the same window with the sign-in screen's texts in plain Qt widgets, in the program's
    // faces: what the program adds to what that much text costs Qt.
    ok = compare("offscreen", offscreen, runs, program, QStringLiteral(BARE_SIGNIN_WINDOW_PROGRAM),
                 "plain widgets with the sign-in texts") && ok;

    // A virtual X server on a free display; it writes the display's number when it is ready.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000)) {
        std::printf("xvfb       skipped: Xvfb is not installed (apt-get install xvfb)\n");
        return ok ? 0 : 1;
    }
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(10000))
        display += xvfb.readAllStandardOutput();
    display = display.trimmed();
    if (display.isEmpty()) {
        std::fprintf(stderr, "xvfb: the server did not start\n");
        ok = false;
    } else {
        QProcessEnvironment x11 = QProcessEnvironment::systemEnvironment();
        x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        x11.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
        x11.remove(QStringLiteral("WAYLAND_DISPLAY"));
        ok = compare("xvfb", x11, runs, program) && ok;
    }
    xvfb.terminate();
    if (!xvfb.waitForFinished(5000))
        xvfb.kill();
    return ok ? 0 : 1;
}
