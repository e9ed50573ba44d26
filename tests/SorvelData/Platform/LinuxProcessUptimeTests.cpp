/*
 * Checks that a process's uptime is the clock's uptime minus the start time in a stat file, using
 * written files and a manual clock, and then once on the real process.
 */
#include "SorvelData/Platform/LinuxProcessUptime.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {

// Each call overwrites the same file. The local QFile closes on return, so the text is on disk
// before the reader opens it.
QString writeStat(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("stat"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

} // namespace

TEST(LinuxProcessUptime, StartTicksAgainstTheClockUptime)
{
    QTemporaryDir dir;
    // Asked from the system, so the test holds for any tick rate; at 100 per second, field 22
    // would read 200.
    const qint64 ticksPerSecond = sysconf(_SC_CLK_TCK);
    // A command name with spaces and parentheses; field 22 holds two seconds' worth of ticks.
    QByteArray stat = "4242 (odd (name) x) S";
    // The name is field 2 and the state field 3, so the filler starts at 4. Each filler holds its
    // own number, so reading a neighbouring field would give a wrong time.
    for (int field = 4; field <= 21; ++field)
        stat += " " + QByteArray::number(field);
    stat += " " + QByteArray::number(2 * ticksPerSecond) + " 23 24\n";
    auto clock = std::make_shared<ManualClock>();
    const LinuxProcessUptime uptime(clock, writeStat(dir, stat));
    clock->advance(5s);
    EXPECT_EQ(uptime.sinceStart(), 3000ms);
    // 6.500999 s on the clock less 2 s is 4500.999 ms.
    clock->advance(1500ms + 999us);
    EXPECT_EQ(uptime.sinceStart(), 4500ms); // whole milliseconds, the fraction dropped

    // Too few fields, no closing parenthesis, and a word in field 22: each gives no value.
    for (const QByteArray& bad : {QByteArray("4242 (short) S 1 2 3"), QByteArray("no parenthesis"),
                                  QByteArray("1 (x) S 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 ticks 23")})
        EXPECT_FALSE(LinuxProcessUptime(clock, writeStat(dir, bad)).sinceStart()) << bad.constData();
    EXPECT_FALSE(LinuxProcessUptime(clock, dir.filePath(QStringLiteral("missing"))).sinceStart());
}

TEST(LinuxProcessUptime, ThisProcess)
{
    const auto elapsed = LinuxProcessUptime(Clock::system()).sinceStart();
    ASSERT_TRUE(elapsed);
    EXPECT_GE(*elapsed, 0ms);
    EXPECT_LT(*elapsed, 24h);
}
