#pragma once

#include <QMap>
#include <QString>

namespace sorvel {

// Structured diagnostic events: a dotted lowercase name ("account.bootstrap.failed") and a small
// string-to-string attribute map. Attribute values can carry identifiers and error texts, so they
// are redacted unless verbose logging is on; keys and values are escaped so that no value can
// forge another attribute or another line.
class Log {
public:
    using Attributes = QMap<QString, QString>;
    enum class Level { info, error };

    static void info(const QString& event, const Attributes& attributes = {});
    static void error(const QString& event, const Attributes& attributes = {});
    static void write(const QString& event, const Attributes& attributes, Level level);

    // "key=value" pairs sorted by key and joined by one space; values quoted and escaped when they
    // hold spaces, "=", quotes, backslashes or control characters.
    static QString formatMetadata(const Attributes& attributes);
    // Same keys, every value replaced by "<private>".
    static QString formatRedacted(const Attributes& attributes);

    // Set once at start-up from the build configuration.
    static void setVerbose(bool verbose);
    static bool isVerbose();
};

} // namespace sorvel
