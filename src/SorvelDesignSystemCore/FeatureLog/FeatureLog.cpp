/*
 * Writes one-line log entries and turns errors into sentences for the user. An entry is formatted
 * once, then goes to the Qt log, to a file through a background queue, and to an optional sink.
 * Path, sink and clock sit in one locked state that write copies before using. The error half
 * tests an exception for the interfaces it implements, in a fixed order; the exception_ptr
 * overloads unwrap the pointer first and then apply the same rules.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLogFile.h"
#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/UploadProcessingRefusal.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/SecretRedaction.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

#include <condition_variable>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(sorvelFeatureLog, "app.sorvel.desktop.FeatureLog")

namespace sorvel {

namespace {

// One serial background queue: file work runs one job at a time, in submission order.
class FileQueue {
public:
    static FileQueue& shared()
    {
        static FileQueue* queue = new FileQueue; // the worker runs for the life of the process
        return *queue;
    }

    void submit(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // Queues a marker job and waits for it; since jobs run in order, everything submitted earlier
    // has finished by then. Calling this from inside a job would hang, as the worker would wait
    // for itself.
    void drain()
    {
        std::mutex doneMutex;
        std::condition_variable doneCondition;
        bool done = false;
        submit([&] {
            // Notifying under the lock keeps drain() from returning, and destroying these locals,
            // while notify_one still uses the condition variable.
            std::lock_guard lock(doneMutex);
            done = true;
            doneCondition.notify_one();
        });
        std::unique_lock lock(doneMutex);
        doneCondition.wait(lock, [&] { return done; });
    }

private:
    FileQueue()
    {
        // Started in the constructor body, when the mutex, condition variable and deque already
        // exist. The detached thread can keep using them because the queue object is never
        // deleted.
        std::thread([this] { run(); }).detach();
    }

    // Jobs must not throw: nothing here catches, and an exception leaving the thread ends the
    // process.
    [[noreturn]] void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The predicate covers jobs queued before the worker began to wait, as well as
                // spurious wake-ups.
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Run outside the lock, so a slow file write does not hold up submit().
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
};

struct State {
    std::mutex mutex;
    FeatureLog::Sink sink;
    std::optional<QString> path;
    // Tells "not decided yet" from "no file": an empty path with this flag true means file logging
    // is off, while false makes the next reader fill in the default path.
    bool pathSet = false;
    std::shared_ptr<Clock> clock;
};

State& state()
{
    static State* shared = new State;
    return *shared;
}

std::optional<QString> defaultFilePath()
{
    const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (caches.isEmpty())
        return std::nullopt;
    return QDir(caches).filePath(QStringLiteral("featurelog.txt"));
}

// Field keys whose values are reply bodies or secrets: a body is dropped, a secret hidden.
bool isBodyKey(const QString& key) { return key.contains(QLatin1String("body"), Qt::CaseInsensitive); }

QString typeName(const std::exception& error)
{
    // typeid on a reference to a polymorphic type gives the class of the thrown object, not
    // std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    // The demangled name is allocated with malloc and belongs to the caller; freeing null after a
    // failure does nothing.
    std::free(demangled);
    return name;
}

QString descriptionOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

} // namespace

void FeatureLog::info(const QString& event, const Fields& fields) { write(QStringLiteral("INFO"), event, fields); }
void FeatureLog::warn(const QString& event, const Fields& fields) { write(QStringLiteral("WARN"), event, fields); }
void FeatureLog::error(const QString& event, const Fields& fields) { write(QStringLiteral("ERROR"), event, fields); }

// Event "save" with the fields id=7 and requestBody=x gives "save id=7". Any key containing "body"
// is dropped, so bodySize would go too. With no pairs left, the event stands alone without a
// trailing space.
QString FeatureLog::message(const QString& event, const Fields& fields)
{
    QStringList pairs;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) { // QMap iterates in key order
        if (isBodyKey(it.key()))
            continue;
        QString value = isSecretFieldName(it.key()) ? QStringLiteral("<redacted>") : redactSecrets(it.value());
        // One entry is one line of the file: a line break in a value cannot start a forged entry.
        value.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
        pairs.append(it.key() + QLatin1Char('=') + value);
    }
    return pairs.isEmpty() ? event : event + QLatin1Char(' ') + pairs.join(QLatin1Char(' '));
}

void FeatureLog::write(const QString& level, const QString& event, const Fields& fields)
{
    const QString text = message(event, fields);
    const QLoggingCategory& category = sorvelFeatureLog();
    if (level == QLatin1String("INFO")) {
        if (category.isInfoEnabled())
            qCInfo(category).noquote() << QStringLiteral("[%1] %2").arg(level, text);
    } else if (category.isCriticalEnabled()) {
        // WARN and ERROR both go out at Qt's critical level; the prefix in the text still tells
        // them apart.
        qCCritical(category).noquote() << QStringLiteral("[%1] %2").arg(level, text);
    }

    std::shared_ptr<Clock> clock;
    Sink sink;
    std::optional<QString> path;
    {
        // The settings are copied and the lock released before use: the sink can then call back
        // into this class, which would deadlock on this non-recursive mutex if it were still held.
        State& shared = state();
        std::lock_guard lock(shared.mutex);
        if (!shared.pathSet) {
            shared.path = defaultFilePath();
            shared.pathSet = true;
        }
        clock = shared.clock ? shared.clock : Clock::system();
        sink = shared.sink;
        path = shared.path;
    }
    // Taken on the caller's thread, so the time is that of the event and not of the later file
    // write.
    const QString timestamp = clock->now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QByteArray line = QStringLiteral("%1 [%2] %3\n").arg(timestamp, level, text).toUtf8();
    // Path and line are copied into the job, so a later setFilePath does not redirect entries
    // already queued.
    if (path)
        FileQueue::shared().submit([line, path = *path] { FeatureLogFile::append(path, line); });
    if (sink)
        sink(level, event, text);
}

// Gives one "error" field of the form "type: text", plus the HTTP status when the error carries
// one.
FeatureLog::Fields FeatureLog::errorFields(const std::exception& error)
{
    Fields fields;
    fields.insert(QStringLiteral("error"), typeName(error) + QStringLiteral(": ") + errorText(error));
    if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&error)) {
        if (const std::optional<qint64> code = status->httpStatusCode())
            fields.insert(QStringLiteral("httpStatus"), QString::number(*code));
    }
    return fields;
}

namespace {

// True only when the error says it is described in server words and verbose logging is off;
// errorText then puts a placeholder in the log instead of that wording.
bool inServerWords(const std::exception& error)
{
    const auto* wording = dynamic_cast<const ServerWordingProviding*>(&error);
    return wording && wording->isDescribedInServerWords() && !Log::isVerbose();
}

const QString privateText = QStringLiteral("<private>");

} // namespace

QString FeatureLog::errorText(const std::exception& error)
{
    return inServerWords(error) ? privateText : descriptionOf(error);
}

QString FeatureLog::errorText(const std::exception_ptr& error)
{
    // Stays as the result when inspectError hands no exception to the callback.
    QString text = QStringLiteral("unknown error");
    inspectError(error, [&](const std::exception& failure) { text = errorText(failure); });
    return text;
}

// Applies errorText's test to a text the caller wrote about the error, so wording hidden there
// does not come in through another field.
QString FeatureLog::aboutError(const QString& text, const std::exception_ptr& error)
{
    bool hidden = false;
    inspectError(error, [&](const std::exception& failure) { hidden = inServerWords(failure); });
    return hidden ? privateText : text;
}

bool FeatureLog::isHTTPError(const std::exception& error)
{
    return dynamic_cast<const HTTPExchangeFailure*>(&error) != nullptr;
}

FeatureLog::Sink FeatureLog::sink()
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    return shared.sink;
}

// An entry that copied the old sink before this call may still deliver to it afterwards, so
// whatever the old sink uses must outlive such calls.
void FeatureLog::setSink(Sink sink)
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.sink = std::move(sink);
}

std::optional<QString> FeatureLog::filePath()
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    if (!shared.pathSet) {
        shared.path = defaultFilePath();
        shared.pathSet = true;
    }
    return shared.path;
}

// Passing nullopt turns file logging off; marking the path as set keeps the default from coming
// back.
void FeatureLog::setFilePath(std::optional<QString> path)
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.path = std::move(path);
    shared.pathSet = true;
}

// A null clock brings back the system clock.
void FeatureLog::setClock(std::shared_ptr<Clock> clock)
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.clock = std::move(clock);
}

// Uses the same queue as the entries, so lines already queued are appended before the claim runs.
// With file logging off there is nothing to claim.
void FeatureLog::setUser(const QString& userId)
{
    if (const std::optional<QString> path = filePath())
        FileQueue::shared().submit([path = *path, userId] { FeatureLogFile::claimForUser(path, userId); });
}

// Blocks until the file work submitted before it is done; it must not be called from a queued job.
void FeatureLog::flush() { FileQueue::shared().drain(); }

// ---- the sentences a learner sees ----

namespace {

// The English text is also the lookup key for translations, so a reworded literal shows in English
// until the translations contain the new text.
QString sentence(const char* english) { return QCoreApplication::translate("FeatureLog", english); }

QString somethingWentWrong() { return sentence("Something went wrong. Please try again."); }

QString transportSentence(TransportErrorCode code)
{
    using Kind = TransportErrorCode;
    switch (code) {
    case Kind::notConnectedToInternet:
    case Kind::networkConnectionLost: return sentence("You're offline \u2014 check your connection and retry.");
    case Kind::timedOut: return sentence("The server took too long to respond. Please retry.");
    case Kind::cancelled: return sentence("Request cancelled.");
    case Kind::cannotFindHost:
    case Kind::cannotConnectToHost: return sentence("Couldn't reach the server. Please retry.");
    case Kind::other: break;
    }
    return sentence("Network request failed. Please try again.");
}

QString authenticationSentence(qint64 code)
{
    switch (code) {
    case 17004:
    case 17009: return sentence("Incorrect email or password.");
    case 17005: return sentence("This account is disabled. Contact support.");
    case 17006: return sentence("This sign-in method is turned off for this app.");
    case 17007: return sentence("That email is already in use.");
    case 17008: return sentence("Invalid email address.");
    case 17010: return sentence("Too many attempts. Wait a moment and try again.");
    case 17011: return sentence("No account uses this email.");
    case 17012:
        return sentence("This email already has an account created with a different sign-in method. Use the method "
                        "you signed up with.");
    case 17014: return sentence("Sign in again to continue.");
    case 17020: return sentence("No connection. Check your network and try again.");
    case 17026: return sentence("Password is too weak.");
    default: break;
    }
    // Codes without a case of their own end here, so the user sees a general sentence and not a
    // number.
    return somethingWentWrong();
}

std::optional<qint64> statusOf(const std::exception& error)
{
    if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&error))
        return status->httpStatusCode();
    return std::nullopt;
}

// Chooses between the error's own text and a fixed sentence. With status 422, "Name is taken" is
// shown as it stands, while "HTTP 422" gives the general sentence; so does a message whose status
// is absent or below 400.
QString httpSentence(const std::exception& error, const QString& message)
{
    static const QRegularExpression tooManyRequests(QStringLiteral("^too many requests\\.?$"),
                                                    QRegularExpression::CaseInsensitiveOption);
    // Checked before the status, so a decoding failure keeps this sentence whatever status it
    // carries.
    if (message.startsWith(QLatin1String("Decode failed")))
        return sentence("The app could not read the server response. Please update and retry.");
    const std::optional<qint64> status = statusOf(error);
    if (status == 401)
        return sentence("Your session expired. Please sign in again.");
    if (status == 429) {
        // A 429 that says no more than that gets the fixed sentence. The pattern must match the
        // whole message, so a fuller text such as "Too many requests for this course" is shown
        // unchanged.
        if (message.startsWith(QLatin1String("HTTP ")) || tooManyRequests.match(message).hasMatch())
            return sentence("Too many requests. Please wait a moment and try again.");
        return message;
    }
    if (!message.startsWith(QLatin1String("HTTP ")) && status && *status > 399)
        return message;
    return sentence("The server returned an error. Please retry.");
}

template <class Message>
QString fromPointer(const std::exception_ptr& error, Message message)
{
    // Rethrowing is how an exception_ptr yields a typed reference. A null pointer, like a thrown
    // object that is no std::exception, gives the general sentence.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return message(caught);
    } catch (...) {
        return somethingWentWrong();
    }
    return somethingWentWrong();
}

} // namespace

// The order of the tests matters, since one exception can implement several of these interfaces
// and the first match decides: an HTTP failure that also carries an authentication code is worded
// by httpSentence.
QString FeatureLog::userMessage(const std::exception& error)
{
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error)) {
        switch (domain->errorCase()) {
        case SorvelError::Case::notConfigured: return domain->sentence().value_or(sentence("This feature is not configured in this build."));
        case SorvelError::Case::validation: {
            const QString reason = text::trimmed(domain->text());
            return reason.isEmpty() ? somethingWentWrong() : reason;
        }
        case SorvelError::Case::network: return sentence("Network request failed. Please try again.");
        case SorvelError::Case::unauthorized: return sentence("Your session expired. Please sign in again.");
        case SorvelError::Case::unknown: return somethingWentWrong(); // it has no sentence of its own
        }
    }
    if (const auto* transport = dynamic_cast<const TransportErrorProviding*>(&error))
        return transportSentence(transport->transportErrorCode());

    const auto* own = dynamic_cast<const Error*>(&error);
    const QString message = text::trimmed(own ? own->description() : QString::fromUtf8(error.what()));
    if (isHTTPError(error))
        return httpSentence(error, message);
    if (const auto* authentication = dynamic_cast<const AuthenticationErrorProviding*>(&error))
        return authenticationSentence(authentication->authenticationErrorCode());
    if (const auto* database = dynamic_cast<const DocumentDatabaseErrorProviding*>(&error)) {
        return database->documentDatabaseErrorCode() == 14 ? sentence("No connection. Check your network and try again.")
                                                            : somethingWentWrong();
    }
    // Reached by errors that matched none of the tests above; their own text is shown unless it
    // says nothing.
    if (message.isEmpty() || message == QLatin1String("(null)"))
        return somethingWentWrong();
    return message;
}

QString FeatureLog::userMessage(const std::exception_ptr& error)
{
    // The lambda picks the std::exception overload; the bare name userMessage is overloaded and
    // could not be deduced as a template argument.
    return fromPointer(error, [](const std::exception& e) { return userMessage(e); });
}

// Lets only a SorvelError speak for itself: with its text for a validation case, with its own
// sentence for the others. A null pointer, any other exception and a blank reason all end in
// `otherwise`.
QString FeatureLog::refusalOr(const std::exception_ptr& error, const QString& otherwise)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SorvelError& refusal) {
        const QString reason = text::trimmed(refusal.errorCase() == SorvelError::Case::validation ? refusal.text()
                                                                                                   : refusal.sentence().value_or(QString()));
        if (!reason.isEmpty())
            return reason;
    } catch (...) {
    }
    return otherwise;
}

// Only notConfigured counts as final; a null pointer and other exceptions give false.
bool FeatureLog::isFinal(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SorvelError& refusal) {
        return refusal.errorCase() == SorvelError::Case::notConfigured;
    } catch (...) {
    }
    return false;
}

QString FeatureLog::fileOpenMessage(const std::exception& error)
{
    // Tested first, because userMessage would word this refusal like any other error.
    if (isUploadProcessingRefusal(error))
        return sentence("Retry opens once this file is read.");
    return userMessage(error);
}

QString FeatureLog::fileOpenMessage(const std::exception_ptr& error)
{
    return fromPointer(error, [](const std::exception& e) { return fileOpenMessage(e); });
}

} // namespace sorvel
