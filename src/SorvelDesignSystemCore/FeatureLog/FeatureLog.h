#pragma once

#include <QMap>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;

// The diagnostic log of the feature flows. Each entry ("event key=value ...", fields sorted by key)
// goes to the logging category "app.sorvel.desktop.FeatureLog" and, as a timestamped line, to
// "featurelog.txt" in the cache folder. Reply bodies and token-like values never reach either; the
// file is the owner's alone and is emptied when another user signs in.
class FeatureLog {
public:
    using Fields = QMap<QString, QString>;
    using Sink = std::function<void(const QString& level, const QString& event, const QString& message)>;

    FeatureLog() = delete;

    static void info(const QString& event, const Fields& fields = {});
    static void warn(const QString& event, const Fields& fields = {});
    static void error(const QString& event, const Fields& fields = {});
    // Formats on the caller's thread; the file line is written on the log's own queue.
    static void write(const QString& level, const QString& event, const Fields& fields);

    // "event" alone, or "event a=1 b=2" with the fields in key order, after redaction.
    static QString message(const QString& event, const Fields& fields);

    // The standard fields of a failed call: "error" (the error's type and `errorText`) and
    // "httpStatus" when the error carries one. The reply body is left out: it may hold personal data.
    static Fields errorFields(const std::exception& error);
    // An error's description for a field: "<private>" when it may be a server's own words (they
    // are private like the reply body they came in), unless logging is verbose.
    static QString errorText(const std::exception& error);
    static QString errorText(const std::exception_ptr& error);
    // `text` said of `error` (its user message, say), private on the same terms as `errorText`.
    static QString aboutError(const QString& text, const std::exception_ptr& error);

    // The sentence a learner sees for any failure.
    static QString userMessage(const std::exception& error);
    static QString userMessage(const std::exception_ptr& error);
    // The sentence of a refusal that says why (a validation error, or what this session does not
    // do), else `otherwise`: a screen's own sentence for a failure it has no better word for.
    static QString refusalOr(const std::exception_ptr& error, const QString& otherwise);
    // Whether asking again meets the same answer: what this session has no implementation of.
    static bool isFinal(const std::exception_ptr& error);
    // As userMessage, except that a refusal because a file is still being read has its own sentence.
    static QString fileOpenMessage(const std::exception& error);
    static QString fileOpenMessage(const std::exception_ptr& error);
    // True for the REST client's error of a failed exchange or an unusable reply.
    static bool isHTTPError(const std::exception& error);

    // An observer of every entry, called on the logging thread; none by default.
    static Sink sink();
    static void setSink(Sink sink);

    // Where the file lives; the cache folder's "featurelog.txt" unless set (tests, the app shell).
    static std::optional<QString> filePath();
    static void setFilePath(std::optional<QString> path);
    static void setClock(std::shared_ptr<Clock> clock);
    // The signed-in user: when it differs from the user the file was written for, the file is
    // emptied first. Runs in order with the queued lines.
    static void setUser(const QString& userId);
    // Waits until every line handed over so far is written.
    static void flush();

    static constexpr qint64 maximumFileSize = 4'000'000;
};

} // namespace sorvel
