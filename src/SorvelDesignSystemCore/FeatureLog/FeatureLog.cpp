#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/SecretRedaction.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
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

    void drain()
    {
        std::mutex doneMutex;
        std::condition_variable doneCondition;
        bool done = false;
        submit([&] {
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
        std::thread([this] { run(); }).detach();
    }

    [[noreturn]] void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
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
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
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
        qCCritical(category).noquote() << QStringLiteral("[%1] %2").arg(level, text);
    }

    std::shared_ptr<Clock> clock;
    Sink sink;
    std::optional<QString> path;
    {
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
    const QString timestamp = clock->now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QByteArray line = QStringLiteral("%1 [%2] %3\n").arg(timestamp, level, text).toUtf8();
    if (path)
        FileQueue::shared().submit([line, path = *path] { FeatureLogFile::append(path, line); });
    if (sink)
        sink(level, event, text);
}

FeatureLog::Fields FeatureLog::errorFields(const std::exception& error)
{
    Fields fields;
    fields.insert(QStringLiteral("error"), typeName(error) + QStringLiteral(": ") + descriptionOf(error));
    if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&error)) {
        if (const std::optional<qint64> code = status->httpStatusCode())
            fields.insert(QStringLiteral("httpStatus"), QString::number(*code));
    }
    return fields;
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

void FeatureLog::setFilePath(std::optional<QString> path)
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.path = std::move(path);
    shared.pathSet = true;
}

void FeatureLog::setClock(std::shared_ptr<Clock> clock)
{
    State& shared = state();
    std::lock_guard lock(shared.mutex);
    shared.clock = std::move(clock);
}

void FeatureLog::setUser(const QString& userId)
{
    if (const std::optional<QString> path = filePath())
        FileQueue::shared().submit([path = *path, userId] { FeatureLogFile::claimForUser(path, userId); });
}

void FeatureLog::flush() { FileQueue::shared().drain(); }

} // namespace sorvel
