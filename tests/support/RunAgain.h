#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

namespace sorvel::testing {

// The test that is running, run again alone in a new process of the test program with
// `environment` (the test's own, changed): for what only a process's start or end shows, or a
// platform this one does not run on. The test sees where it runs through isRunAgain().
struct RunAgain {
    int exitCode = -1;
    QByteArray output; // standard output and error together
    bool passed() const { return exitCode == 0 && output.contains("[  PASSED  ] 1 test"); }
};
RunAgain runThisTestAgain(QProcessEnvironment environment);
// This process runs one test again for runThisTestAgain.
bool isRunAgain();

} // namespace sorvel::testing
