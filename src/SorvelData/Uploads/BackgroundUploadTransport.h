#pragma once

#include "SorvelData/Rest/HttpReply.h"
#include "SorvelData/Rest/HttpRequest.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class HttpTransport;

// One part file to PUT.
struct DurableUploadPartRequest {
    QUuid uploadId{};
    qint64 part = 0;
    // The record's attempt when the request was made; it comes back in the outcome.
    qint64 attempt = 0;
    // A signed storage URL, or the part's path on the uploads service.
    QUrl url{};
    // The part file; the body is streamed from it.
    QString bodyURL{};
    std::optional<QString> credential{};
    // Sent only without a credential.
    std::optional<QString> bearerToken{};
    // Present exactly for a signed storage URL: the part's length.
    std::optional<qint64> signedLength{};
    bool operator==(const DurableUploadPartRequest&) const = default;
};

// How one part task ended, uninterpreted: the sink decides what it means.
struct DurableUploadPartOutcome {
    QUuid uploadId{};
    qint64 part = 0;
    qint64 attempt = 0;
    std::optional<int> statusCode{};
    // The URL-loading error code that ended the task (-999: cancelled); none for a reply.
    std::optional<int> urlErrorCode{};
    std::optional<double> retryAfterSeconds{};
    // The reply's first 512 bytes as text, else the error's description.
    std::optional<QString> message{};

    // A refused or expired part credential: 403, or 400 with an S3-style ExpiredToken body.
    bool authorizationExpired() const;
    bool operator==(const DurableUploadPartOutcome&) const = default;
};

bool partAuthorizationExpired(std::optional<int> statusCode, const std::optional<QString>& body);

// A part task still running (or waiting for a free connection) in this process.
struct DurableUploadTaskHandle {
    QUuid uploadId{};
    qint64 part = 0;
    qint64 attempt = 0;
    qint64 totalBytesSent = 0;
    bool operator==(const DurableUploadTaskHandle&) const = default;
};

// Receives what the transport's tasks do, one call at a time on the transport's event thread.
class DurableUploadEventSink {
public:
    virtual ~DurableUploadEventSink() = default;
    virtual void partDidSendBytes(const QUuid& uploadId, qint64 part, qint64 totalBytesSent) = 0;
    virtual void partDidFinish(const DurableUploadPartOutcome& outcome) = 0;
    virtual void backgroundEventsDidFinish() = 0;
};

class DurableUploadTransporting {
public:
    virtual ~DurableUploadTransporting() = default;
    // Held weakly.
    virtual std::shared_ptr<DurableUploadEventSink> sink() const = 0;
    virtual void setSink(std::weak_ptr<DurableUploadEventSink> sink) = 0;
    // One task per request; never fails: failures come back as outcomes.
    virtual void submitPart(const QList<DurableUploadPartRequest>& requests) = 0;
    // Each cancelled task still finishes, with URL error -999.
    virtual void cancelTasks(const QUuid& uploadId) = 0;
    // `completion` gets the tasks not finished yet, once, on the event thread.
    virtual void liveTasks(std::function<void(QList<DurableUploadTaskHandle>)> completion) = 0;
};

// Part uploads on threads of this process, three at a time, each a PUT streamed from its part file
// through HttpTransport (180 s without a byte moving, 7 days in all). There is no system transfer
// service on this desktop: tasks end with the process, and after a restart liveTasks is empty, so
// reconciliation sends the missing parts again. Each task keeps its identity in its description
// ("<UPLOAD-ID>|<part>|<attempt>"). The sink is told everything on one event thread, in order;
// backgroundEventsDidFinish is never raised here. Only the first 512 reply bytes are kept.
class BackgroundUploadTransport final : public DurableUploadTransporting {
public:
    static constexpr int concurrentTasks = 3;
    static constexpr qsizetype keptReplyBytes = 512;
    // Used when the application has no identifier of its own.
    static inline const QString fallbackApplicationIdentifier = QStringLiteral("app.sorvel.desktop");

    // `http` defaults to a transport of its own with the part time-outs.
    BackgroundUploadTransport(QString identifier, bool allowsCellular, std::shared_ptr<HttpTransport> http = nullptr);
    // Cancels what is left and waits for the threads; nothing more reaches the sink.
    ~BackgroundUploadTransport() override;
    BackgroundUploadTransport(const BackgroundUploadTransport&) = delete;
    BackgroundUploadTransport& operator=(const BackgroundUploadTransport&) = delete;

    // The application identifier + ".uploads.v1".
    static QString sessionIdentifier(const std::optional<QString>& bundleIdentifier);
    const QString& identifier() const { return identifier_; }

    std::shared_ptr<DurableUploadEventSink> sink() const override;
    void setSink(std::weak_ptr<DurableUploadEventSink> sink) override;
    void submitPart(const QList<DurableUploadPartRequest>& requests) override;
    void cancelTasks(const QUuid& uploadId) override;
    void liveTasks(std::function<void(QList<DurableUploadTaskHandle>)> completion) override;

    static HttpRequest partRequest(const DurableUploadPartRequest& request);

    struct TaskIdentity {
        QUuid uploadId;
        qint64 part = 0;
        qint64 attempt = 0;
        bool operator==(const TaskIdentity&) const = default;
    };
    static QString taskDescription(const TaskIdentity& identity);
    static std::optional<TaskIdentity> parseTaskDescription(const QString& description);
    // What a finished task reports: the reply (when one arrived) and the error that ended it.
    static DurableUploadPartOutcome outcome(const TaskIdentity& identity, const std::optional<HttpReply>& reply,
                                            std::optional<int> urlErrorCode, const std::optional<QString>& errorText);

private:
    struct State;
    QString identifier_;
    std::shared_ptr<State> state_;
};

} // namespace sorvel
