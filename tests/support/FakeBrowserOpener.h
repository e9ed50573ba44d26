#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace sorvel::testing {

// The desktop's browser opener ("xdg-open") replaced, for as long as this lives, by a script that
// does what the test says: fails as xdg-open does where no browser is set up, succeeds at once, or
// keeps running as a browser started in the foreground does. The script comes first on PATH.
class FakeBrowserOpener {
public:
    enum class Behaviour { noBrowser, opens, keepsRunning };

    explicit FakeBrowserOpener(Behaviour behaviour) : previousPath_(qgetenv("PATH"))
    {
        const QByteArray body = behaviour == Behaviour::noBrowser ? "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n"
                                : behaviour == Behaviour::opens   ? "exit 0\n"
                                                                  : "sleep 5\n";
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\n" + body);
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()) + ':' + previousPath_);
    }
    ~FakeBrowserOpener() { qputenv("PATH", previousPath_); }
    FakeBrowserOpener(const FakeBrowserOpener&) = delete;
    FakeBrowserOpener& operator=(const FakeBrowserOpener&) = delete;

private:
    QTemporaryDir dir_;
    QByteArray previousPath_;
};

} // namespace sorvel::testing
