#pragma once

#include <QString>
#include <QtGlobal>

class QLoggingCategory;

namespace sorvel {

// Named intervals on a timeline, for finding where time goes: each begin and end is one debug line
// "begin <name> id=<n>" / "end <name> id=<n>" in the logging category
// "app.sorvel.desktop.signposts", which is off unless a logging rule turns it on. While it is off,
// nothing is formatted or written.
class Signposts {
public:
    struct Interval {
        QString name;
        quint64 id = 0;
    };

    static Interval begin(const QString& name);
    static void end(const Interval& interval);
    static const QLoggingCategory& category();
};

} // namespace sorvel
