#pragma once

#include <QMap>
#include <QString>

namespace sorvel {

// Structured diagnostic events: a dotted lowercase name ("account.bootstrap.failed") and a small
// string-to-string attribute map. Attribute values can carry identifiers and error texts, so they
// are redacted unless verbose logging is on; keys and values are escaped so that no value can
// forge another attribute or another line.
//
// Each module writes to a Qt logging category of its own, "app.sorvel.desktop.app.<module>" (the
// module's name without "Sorvel", in lower case: "data", "featurequizzes"), told by the source file
// that makes the call; code outside the modules writes to "app.sorvel.desktop.app". So
// QT_LOGGING_RULES="app.sorvel.desktop.app*=false;app.sorvel.desktop.app.data=true" shows one module.
class Log {
public:
    using Attributes = QMap<QString, QString>;
    enum class Level { info, error };
    // `sourceFile` is the calling source file, filled in where the call is written (the builtin, not
    // std::source_location: Debian's clang, which builds the fuzz targets, cannot compile the
    // standard library's).
    static void info(const QString& event, const Attributes& attributes = {}, const char* sourceFile = __builtin_FILE());
    static void error(const QString& event, const Attributes& attributes = {}, const char* sourceFile = __builtin_FILE());
    static void write(const QString& event, const Attributes& attributes, Level level,
                      const char* sourceFile = __builtin_FILE());

    // The category name for calls made from `sourceFile` (a path as the compiler was given it).
    static QByteArray categoryName(const char* sourceFile);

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
