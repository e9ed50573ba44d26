// Times the program and a bare Qt window program from process start to their first painted frame,
// on the offscreen platform and, when Xvfb is installed, on a virtual X server (offscreen also
// beside plain Qt widgets holding the sign-in screen's texts in the program's faces); prints the medians
// and min / median / max of the program's ratio to the bare window over the alternating pairs, in
// the common form of BenchSupport.h: wall time to the first paint, and processor time of the whole
// run (each program ends right after its first paint), both of the child's process.
//   startup_bench [RUNS [PROGRAM]]    (15 runs by default; PROGRAM: another build of sorvel)
// Both run alternately with fresh, empty configuration, cache, data and runtime folders, so every
// start is a first start and no run hands over to another. Both run as a learner does: as a user
// who is not root, for whom the program allows the web engine of card pages (it refuses it to
// root, whose start would then skip what the engine's presence costs); run as root, the bench
// starts them as the unprivileged user "nobody".
#include "../BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The user the programs run as: the bench's own, or "nobody" when the bench runs as root.
struct Learner {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    QString name;
    bool switches = false; // started as another user than the bench's
};

Learner learner()
{
    Learner chosen;
    if (const passwd* self = ::getpwuid(chosen.uid))
        chosen.name = QString::fromLocal8Bit(self->pw_name);
    if (chosen.uid != 0)
        return chosen;
    if (const passwd* nobody = ::getpwnam("nobody")) {
        chosen = {.uid = nobody->pw_uid, .gid = nobody->pw_gid, .name = QStringLiteral("nobody"), .switches = true};
    }
    return chosen;
}

const Learner& theLearner()
{
    static const Learner chosen = learner();
    return chosen;
}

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
    if (theLearner().switches) {
        // In the child, before it runs the program: nothing but system calls.
        process.setChildProcessModifier([] {
            const Learner& as = theLearner();
            if (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)
                ::_exit(127);
        });
    }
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
    if (!elapsed) {
        if (process.error() == QProcess::FailedToStart || process.exitCode() == 127)
            std::fprintf(stderr, "%s did not start as %s (can that user read and run it?)\n", qPrintable(program),
                         qPrintable(theLearner().name));
        return std::nullopt;
    }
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
    environment.insert(QStringLiteral("HOME"), home.path());
    if (!theLearner().name.isEmpty())
        environment.insert(QStringLiteral("USER"), theLearner().name);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        environment.insert(QString::fromLatin1(name), home.filePath(QString::fromLatin1(name)));
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        QDir().mkpath(home.filePath(QString::fromLatin1(name)));
    QFile::setPermissions(home.filePath(QStringLiteral("XDG_RUNTIME_DIR")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The folders are the learner's own.
    if (theLearner().switches) {
        QStringList owned{home.path()};
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
            owned << home.filePath(QString::fromLatin1(name));
        for (const QString& folder : owned)
            if (::chown(QFile::encodeName(folder).constData(), theLearner().uid, theLearner().gid) != 0) {
                std::fprintf(stderr, "%s: could not hand %s to %s\n", platformName, qPrintable(folder), qPrintable(theLearner().name));
                return false;
            }
    }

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
    if (theLearner().uid == 0) {
        // No unprivileged user to run as: root with the engine's sandbox off, which the program
        // takes as allowing the engine.
        std::printf("as root with QTWEBENGINE_DISABLE_SANDBOX=1 (no user \"nobody\"): the card web engine allowed\n");
    } else {
        std::printf("as %s (uid %u), not root: the card web engine allowed%s\n", qPrintable(theLearner().name),
                    unsigned(theLearner().uid), theLearner().switches ? " (the bench runs as root)" : "");
    }
    QProcessEnvironment learnersEnvironment = QProcessEnvironment::systemEnvironment();
    if (theLearner().uid == 0)
        learnersEnvironment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    else
        learnersEnvironment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));

    QProcessEnvironment offscreen = learnersEnvironment;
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
        QProcessEnvironment x11 = learnersEnvironment;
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
