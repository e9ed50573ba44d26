#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorvel::testing {

// Captures the lines the Log facade writes while it lives, with attributes in the clear.
class LogCapture {
public:
    struct Line {
        bool isError = false;
        QString event;
        QMap<QString, QString> attributes;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> lines() const;
    // The lines of one event.
    QList<Line> lines(const QString& event) const;
    // Every message written meanwhile, of any category, as written.
    QStringList everything() const;
    void clear();
};

} // namespace sorvel::testing
