#include "support/RunAgain.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace sorvel::testing {

namespace {
const QString runAgainVariable = QStringLiteral("SORVEL_TEST_RUN_AGAIN");
}

RunAgain runThisTestAgain(QProcessEnvironment environment)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    environment.insert(runAgainVariable, QStringLiteral("1"));
    QProcess again;
    again.setProcessEnvironment(environment);
    again.setProcessChannelMode(QProcess::MergedChannels);
    // The program itself, also where no application object was made.
    again.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    if (!again.waitForStarted(30000))
        return {.exitCode = -1, .output = "could not start the test program again: " + again.errorString().toUtf8()};
    // A cap against a hang only: the program starts under a sanitizer on a busy machine.
    if (!again.waitForFinished(180000)) {
        again.kill();
        again.waitForFinished();
        return {.exitCode = -1, .output = again.readAll() + "\n(killed: it did not end)"};
    }
    return {.exitCode = again.exitStatus() == QProcess::NormalExit ? again.exitCode() : -1, .output = again.readAll()};
}

bool isRunAgain() { return qEnvironmentVariableIsSet(runAgainVariable.toUtf8().constData()); }

} // namespace sorvel::testing
