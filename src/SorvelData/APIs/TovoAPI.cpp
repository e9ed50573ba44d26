/*
 * Carries chat threads, messages, file choices, action decisions, assessments and the profile
 * between the program and the server's tovo endpoints. Input structs write themselves to JSON,
 * encode makes the bytes, path templates take their ids from threadParams or messageParams, and
 * small envelope types unwrap replies that hold one named value. Most calls go straight through
 * the shared rest pipeline, while sendMessage and answerFileChoice use a temporary copy with
 * longer timeouts. Failures are treated per call: some are repeated, some become
 * ServerRejectionError, and decideAction returns certain refusals as ordinary results.
 */
#include "SorvelData/APIs/TovoAPI.h"

#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace sorvel {

namespace {

const QString threadsEndpoint = QStringLiteral("tovo/threads");
// The ${...} names must match the keys built by threadParams and messageParams, since those supply
// the ids for the path.
const QString threadEndpoint = QStringLiteral("tovo/threads/${threadId}");
const QString messagesEndpoint = QStringLiteral("tovo/threads/${threadId}/messages");
const QString messageEndpoint = QStringLiteral("tovo/threads/${threadId}/messages/${messageId}");
const QString actionEndpoint = QStringLiteral("tovo/threads/${threadId}/messages/${messageId}/action");

RestService::Params threadParams(const QString& threadId)
{
    return {{QStringLiteral("threadId"), threadId}};
}

RestService::Params messageParams(const QString& threadId, const QString& messageId)
{
    return {{QStringLiteral("threadId"), threadId}, {QStringLiteral("messageId"), messageId}};
}

QByteArray encode(const QJsonValue& value)
{
    return json::toCompactJson(value);
}

// A copy of the pipeline over a transport of its own for one long call; the transport goes when
// the copy does.
RestService longCallPipeline(const RestService& rest)
{
    // Starts from the live session's settings so that everything except the two timeouts carries
    // over; without a session the defaults serve as the base.
    HttpTransportSettings settings = rest.client.session() ? rest.client.session()->settings() : HttpTransportSettings{};
    // Both limits are raised together. With only the total raised, a reply that stays silent while
    // the server works would still hit the shorter idle limit.
    settings.idleTimeout = TovoAPI::longCallTimeout;
    settings.totalTimeout = TovoAPI::longCallTimeout;
    // Only the copy gets the new client, so other calls on the original pipeline keep their
    // transport and timeouts.
    RestService copy = rest;
    copy.client = APIClient(std::make_shared<HttpTransport>(settings));
    return copy;
}

// Unwraps replies of the form {"thread": {...}}, so callers of createThread and renameThread see
// only the thread.
struct ThreadEnvelope {
    TovoThread thread;
    static ThreadEnvelope fromJson(const json::Value& value) { return {json::Reader(value).required<TovoThread>("thread")}; }
};

struct MessageEnvelope {
    TovoMessageRecord message;
    static MessageEnvelope fromJson(const json::Value& value)
    {
        return {json::Reader(value).required<TovoMessageRecord>("message")};
    }
};

struct MessagesListResponse {
    QList<TovoMessageRecord> messages;
    static MessagesListResponse fromJson(const json::Value& value)
    {
        return {json::Reader(value).required<QList<TovoMessageRecord>>("messages")};
    }
};

// result may be absent, in which case postAssessment returns an empty optional and not an error.
struct AssessmentResultEnvelope {
    std::optional<AnyCodable> result;
    static AssessmentResultEnvelope fromJson(const json::Value& value)
    {
        return {json::Reader(value).optional<AnyCodable>("result")};
    }
};

// The server's refusal of a request body.
struct Refusal {
    // One entry in the refusal's list. Both fields are optional so that an issue of another shape
    // can still be decoded and then passed over by isChatActionsRefusal.
    struct Issue {
        std::optional<QString> code;
        std::optional<QList<QString>> keys;
        static Issue fromJson(const json::Value& value)
        {
            const json::Reader in(value);
            return {in.optional<QString>("code"), in.optional<QList<QString>>("keys")};
        }
    };
    std::optional<QString> error;
    std::optional<QList<Issue>> issues;
    static Refusal fromJson(const json::Value& value)
    {
        const json::Reader in(value);
        return {in.optional<QString>("error"), in.optional<QList<Issue>>("issues")};
    }
};

// Statuses that decideAction hands back as a result with the decoded body. Others, such as 401 or
// 503, stay exceptions and may qualify for its readiness retry.
bool isDecisionRefusalStatus(qint64 status)
{
    switch (status) {
    case 400: case 402: case 403: case 404: case 409: case 410: case 429: case 500: return true;
    default: return false;
    }
}

// Runs `call` with `body`; when the body offered "chatActions" and the server refused that key,
// runs it once more without it.
template <class Body, class Call>
auto withoutChatActionsOnRefusal(const Body& body, Call&& call) -> decltype(call(body))
{
    try {
        return call(body);
    } catch (const HTTPError& error) {
        // All three conditions must hold for a repeat: the key was sent as true, the status is
        // 400, and the body names chatActions as unrecognized. A missing status compares unequal
        // to 400, so a connection failure is rethrown here too.
        if (body.chatActions != std::optional<bool>(true) || error.statusCode != 400 ||
            !TovoAPI::isChatActionsRefusal(error.body))
            throw;
    }
    // Only chatActions changes in the copy; a sent message keeps its clientMessageId, so both
    // tries carry the same identity. The second call stands outside the try block, so its failure
    // reaches the caller and there is never a third.
    Body repeat = body;
    repeat.chatActions.reset();
    return call(repeat);
}

} // namespace

namespace {
// One table serves both directions: fromJson and toJson share it, so the wire name can't drift
// between the request and the reply.
constexpr auto fileChoiceSettingFields = json::fields(
    json::required("chatFileChoice", &TovoAPI::FileChoiceSetting::chatFileChoice));
} // namespace

TovoAPI::FileChoiceSetting TovoAPI::FileChoiceSetting::fromJson(const json::Value& value)
{
    return json::decodeFields(fileChoiceSettingFields, json::Reader(value));
}

QJsonValue TovoAPI::FileChoiceSetting::toJson() const
{
    return json::encodeFields(fileChoiceSettingFields, *this);
}

QJsonValue TovoAPI::CreateThreadInput::toJson() const
{
    return json::Writer().setIfPresent("title", title).setIfPresent("kind", kind).value();
}

// Optional members that are unset are left out of the body. For chatActions this matters:
// resetting it in withoutChatActionsOnRefusal removes the key itself, which is what a server that
// rejects unknown keys needs.
QJsonValue TovoAPI::SendMessageInput::toJson() const
{
    return json::Writer()
        .set("text", text)
        .set("clientMessageId", clientMessageId)
        .setIfPresent("attachments", attachments)
        .setIfPresent("subjectId", subjectId)
        .setIfPresent("requestChatTitle", requestChatTitle)
        .setIfPresent("teachingStyle", teachingStyle)
        .setIfPresent("fileChoice", fileChoice)
        .setIfPresent("chatActions", chatActions)
        .value();
}

QJsonValue TovoAPI::EditMessageInput::toJson() const
{
    return json::Writer()
        .set("text", text)
        .setIfPresent("attachments", attachments)
        .setIfPresent("subjectId", subjectId)
        .setIfPresent("fileChoice", fileChoice)
        .setIfPresent("chatActions", chatActions)
        .value();
}

QJsonValue TovoAPI::LogMessageInput::toJson() const
{
    return json::Writer()
        .set("text", text)
        .setIfPresent("role", role)
        .setIfPresent("attachments", attachments)
        .setIfPresent("subjectId", subjectId)
        .setIfPresent("ui", ui)
        .value();
}

QJsonValue TovoAPI::FileChoiceInput::toJson() const
{
    return json::Writer()
        .set("choiceId", choiceId)
        .setIfPresent("files", files)
        .setIfPresent("none", none)
        .setIfPresent("all", all)
        .setIfPresent("dontAskAgain", dontAskAgain)
        .value();
}

// The proposal, decision, revision and operation id are written on every request; choice is the
// one part that may be left out.
QJsonValue TovoAPI::ActionDecisionInput::toJson() const
{
    return json::Writer()
        .set("proposalId", proposalId)
        .set("decision", decision)
        .setIfPresent("choice", choice)
        .set("revision", revision)
        .set("clientOperationId", clientOperationId)
        .value();
}

namespace {
constexpr auto threadsListResponseFields = json::fields(
    json::required("threads", &TovoAPI::ThreadsListResponse::threads),
    json::optional("count", &TovoAPI::ThreadsListResponse::count));
} // namespace

TovoAPI::ThreadsListResponse TovoAPI::ThreadsListResponse::fromJson(const json::Value& value)
{
    return json::decodeFields(threadsListResponseFields, json::Reader(value));
}

namespace {
constexpr auto sendMessageResponseFields = json::fields(
    json::required("user", &TovoAPI::SendMessageResponse::user),
    json::required("assistant", &TovoAPI::SendMessageResponse::assistant),
    json::required("quota", &TovoAPI::SendMessageResponse::quota));
} // namespace

TovoAPI::SendMessageResponse TovoAPI::SendMessageResponse::fromJson(const json::Value& value)
{
    return json::decodeFields(sendMessageResponseFields, json::Reader(value));
}

namespace {
// Unlike the reply to sendMessage, card and quota may be missing here, so callers must handle an
// answer that holds only the assistant part.
constexpr auto fileChoiceResponseFields = json::fields(
    json::optional("card", &TovoAPI::FileChoiceResponse::card),
    json::required("assistant", &TovoAPI::FileChoiceResponse::assistant),
    json::optional("quota", &TovoAPI::FileChoiceResponse::quota));
} // namespace

TovoAPI::FileChoiceResponse TovoAPI::FileChoiceResponse::fromJson(const json::Value& value)
{
    return json::decodeFields(fileChoiceResponseFields, json::Reader(value));
}

namespace {
// No field is required, because the same record is read from accepted decisions and from refusals,
// whose bodies need not carry the same parts.
constexpr auto actionDecisionResponseFields = json::fields(
    json::lenient("outcome", &TovoAPI::ActionDecisionResponse::outcome),
    json::lenient("error", &TovoAPI::ActionDecisionResponse::error),
    json::lenient("card", &TovoAPI::ActionDecisionResponse::card),
    json::lenient("message", &TovoAPI::ActionDecisionResponse::message));
} // namespace

TovoAPI::ActionDecisionResponse TovoAPI::ActionDecisionResponse::fromJson(const json::Value& value)
{
    return json::decodeFields(actionDecisionResponseFields, json::Reader(value));
}

// Fetches the bootstrap and settles the shared capabilities on both outcomes, so that whoever
// waits on them is released. capabilities may be null, and then only the reply matters.
TovoBootstrapResponse TovoAPI::fetchBootstrap() const
{
    TovoBootstrapResponse reply;
    try {
        reply = rest.get<TovoBootstrapResponse>(QStringLiteral("tovo/bootstrap"));
    } catch (...) {
        // Nobody waits for ever on a bootstrap that failed.
        if (capabilities)
            capabilities->settleCapabilities(std::nullopt);
        throw;
    }
    // A reply that arrived without capabilities settles with a default ChatScopeCapabilities,
    // which keeps it distinct from the nullopt used for a failed fetch.
    if (capabilities)
        capabilities->settleCapabilities(reply.capabilities.value_or(ChatScopeCapabilities{}));
    return reply;
}

TovoProfile TovoAPI::fetchProfile() const
{
    return rest.get<TovoProfile>(QStringLiteral("tovo/profile"));
}

TovoProfile TovoAPI::updateProfile(const TovoProfileUpdate& update) const
{
    return rest.put<TovoProfile>(QStringLiteral("tovo/profile"), std::optional<TovoProfileUpdate>(update));
}

// Returns the value from the server's reply, not the argument, so the caller should keep the
// result as the current setting.
QString TovoAPI::updateFileChoice(const QString& value) const
{
    return rest
        .send<FileChoiceSetting>(QStringLiteral("tovo/profile/file-choice"), HTTPMethod::put,
                                 encode(FileChoiceSetting{value}.toJson()))
        .chatFileChoice;
}

TovoAPI::ThreadsListResponse TovoAPI::listThreads() const
{
    return rest.send<ThreadsListResponse>(threadsEndpoint, HTTPMethod::get);
}

TovoThread TovoAPI::createThread(const std::optional<QString>& title, const std::optional<QString>& kind) const
{
    return rest.send<ThreadEnvelope>(threadsEndpoint, HTTPMethod::post, encode(CreateThreadInput{title, kind}.toJson()))
        .thread;
}

// Sends a body with just the title and returns the thread as the server now describes it.
TovoThread TovoAPI::renameThread(const QString& threadId, const QString& title) const
{
    return rest
        .send<ThreadEnvelope>(threadEndpoint, HTTPMethod::patch, encode(json::Writer().set("title", title).value()),
                              threadParams(threadId))
        .thread;
}

void TovoAPI::deleteThread(const QString& threadId) const
{
    rest.send<EmptyResponse>(threadEndpoint, HTTPMethod::delete_, std::nullopt, threadParams(threadId));
}

QList<TovoMessageRecord> TovoAPI::listMessages(const QString& threadId) const
{
    return rest.send<MessagesListResponse>(messagesEndpoint, HTTPMethod::get, std::nullopt, threadParams(threadId))
        .messages;
}

TovoAPI::SendMessageResponse TovoAPI::sendMessage(const QString& threadId, const SendMessageInput& input) const
{
    // The lambda may run twice, so it builds the body and pipeline from its argument each time.
    // The temporary pipeline lives until the end of the full expression, which keeps its transport
    // alive for the whole send. RestOverride repeats the limit at request level.
    return withoutChatActionsOnRefusal(input, [&](const SendMessageInput& body) {
        return longCallPipeline(rest).send<SendMessageResponse>(messagesEndpoint, HTTPMethod::post,
                                                                encode(body.toJson()), threadParams(threadId),
                                                                RestOverride{}.withTimeout(longCallTimeout));
    });
}

TovoAPI::SendMessageResponse TovoAPI::editMessage(const QString& threadId, const QString& messageId,
                                                  const EditMessageInput& input) const
{
    // Edits get the same single repeat without chatActions, but go through the shared pipeline
    // with its usual timeouts.
    return withoutChatActionsOnRefusal(input, [&](const EditMessageInput& body) {
        return rest.send<SendMessageResponse>(messageEndpoint, HTTPMethod::patch, encode(body.toJson()),
                                              messageParams(threadId, messageId));
    });
}

TovoMessageRecord TovoAPI::logMessage(const QString& threadId, const LogMessageInput& input) const
{
    return rest
        .send<MessageEnvelope>(QStringLiteral("tovo/threads/${threadId}/messages:log"), HTTPMethod::post,
                               encode(input.toJson()), threadParams(threadId))
        .message;
}

// With no ui the key is left out of the body; it is not sent as null.
TovoMessageRecord TovoAPI::updateMessageUi(const QString& threadId, const QString& messageId,
                                           const std::optional<ChatMessagePayload>& ui) const
{
    return rest
        .send<MessageEnvelope>(QStringLiteral("tovo/threads/${threadId}/messages/${messageId}/ui"), HTTPMethod::patch,
                               encode(json::Writer().setIfPresent("ui", ui).value()),
                               messageParams(threadId, messageId))
        .message;
}

// Sends the learner's pick on the file card and allows the long timeout for the answer. Client
// errors are replaced by one fixed translated sentence, whatever the server's body says.
TovoAPI::FileChoiceResponse TovoAPI::answerFileChoice(const QString& threadId, const QString& messageId,
                                                      const FileChoiceInput& input) const
{
    try {
        return longCallPipeline(rest).send<FileChoiceResponse>(
            QStringLiteral("tovo/threads/${threadId}/messages/${messageId}/file-choice"), HTTPMethod::post,
            encode(input.toJson()), messageParams(threadId, messageId), RestOverride{}.withTimeout(longCallTimeout));
    } catch (const HTTPError& error) {
        // A demand for a newer client keeps its own sentence.
        if (error.code == HTTPError::plannerProtocolRetiredCode)
            throw;
        // For example, a 409 becomes ServerRejectionError with 409 and the fixed sentence, while a
        // 500 or a failure without a status passes on as the original HTTPError.
        if (error.statusCode && *error.statusCode >= 400 && *error.statusCode <= 499) {
            //: Error line on the file card when the api refused the pick
            throw ServerRejectionError(*error.statusCode,
                                       QCoreApplication::translate("sorvel", "That didn't go through. Try again.",
                                                                   "chatHome.files.failed"));
        }
        throw;
    }
}

// Posts a decision and returns the status with the decoded body, for accepted decisions and for
// the refusals listed in isDecisionRefusalStatus alike. It runs its own loop over performRequest
// because it needs the raw status and body, which the other calls don't return.
std::pair<qint64, TovoAPI::ActionDecisionResponse> TovoAPI::decideAction(const QString& threadId,
                                                                        const QString& messageId,
                                                                        const ActionDecisionInput& input) const
{
    // Encoded once, before the loop, so every retry carries identical bytes and the same
    // clientOperationId.
    const QByteArray body = encode(input.toJson());
    const RestOverride override = RestOverride{}.withTimeout(defaultTimeout);
    // Worked out from the body and headers, and it decides whether a retry is allowed at all; a
    // request that doesn't count as idempotent is sent once.
    const bool idempotent = RestService::isIdempotentRequest(body, override.headers);
    const RestService::Params params = messageParams(threadId, messageId);
    for (qsizetype attempt = 0;; ++attempt) {
        HttpReply reply;
        try {
            reply = rest.performRequest(actionEndpoint, HTTPMethod::post, body, params, override);
        } catch (const HTTPError& error) {
            // Tested before the retry rule, so a listed status such as 429 goes back to the caller
            // at once and is never repeated here.
            if (error.statusCode && isDecisionRefusalStatus(*error.statusCode)) {
                // Starts out empty and stays so when the refusal has no body or an unreadable one;
                // the status still reaches the caller.
                ActionDecisionResponse response;
                if (error.body) {
                    try {
                        response = json::decodeBytes<ActionDecisionResponse>(*error.body);
                    } catch (const DecodingError&) {
                    }
                }
                return {*error.statusCode, response};
            }
            const auto& delays = rest.readinessGateBackoffNanoseconds;
            // The delay list also bounds the retries: with two entries, attempts 0 and 1 may sleep
            // and repeat, and a failure on attempt 2 is thrown, making three requests at most.
            if (!idempotent || !RestService::isReadinessGateFailure(error) || attempt >= delays.size())
                throw;
            // Waits on the pipeline's clock with a jittered delay, so clients turned away together
            // don't all come back at the same moment.
            rest.clock->sleep(rest.jitteredDelay(delays.at(attempt)));
            continue;
        }
        if (!reply.body.isEmpty()) {
            try {
                return {reply.statusCode, json::decodeBytes<ActionDecisionResponse>(reply.body)};
            } catch (const DecodingError&) {
            }
        }
        // An accepted decision whose body is empty or can't be decoded ends here as an error with
        // its status and bytes. The throw lies outside the try around performRequest, so it
        // doesn't cause another attempt.
        throw HTTPError(QStringLiteral("Unreadable body for POST ") + actionEndpoint, reply.statusCode, reply.body);
    }
}

// Posts an assessment payload to a path chosen by the caller. The path is a template, and threadId
// is the only parameter supplied for it.
std::optional<AnyCodable> TovoAPI::postAssessment(const QString& path, const QString& threadId,
                                                  const AnyCodable::Object& payload) const
{
    const QByteArray body = encode(AnyCodable::object(payload).toJson());
    try {
        return rest
            .send<AssessmentResultEnvelope>(path, HTTPMethod::post, body, threadParams(threadId),
                                            RestOverride{}.withTimeout(defaultTimeout))
            .result;
    } catch (const HTTPError& error) {
        // Covers 5xx as well as 4xx, unlike answerFileChoice, because here the server's own
        // sentence is shown. When the body yields none, the original HTTPError goes on unchanged.
        if (error.statusCode && *error.statusCode >= 400) {
            if (const auto sentence =
                    HTTPError::extractBodyMessage(error.body, {QStringLiteral("message"), QStringLiteral("error")}))
                throw ServerRejectionError(*error.statusCode, *sentence);
        }
        throw;
    }
}

// Tells whether a refusal is about the chatActions key. For example, error "invalid_request" with
// an issue of code "unrecognized_keys" and keys ["chatActions"] gives true; the same issue naming
// only another key gives false.
bool TovoAPI::isChatActionsRefusal(const std::optional<QByteArray>& body)
{
    if (!body)
        return false;
    Refusal refusal;
    try {
        refusal = json::decodeBytes<Refusal>(*body);
    } catch (const DecodingError&) {
        // A body that isn't the expected JSON can't prove the cause, so it counts as another
        // failure and no repeat follows.
        return false;
    }
    if (refusal.error != QStringLiteral("invalid_request"))
        return false;
    // The list may be missing, which reads as no issues. One matching entry is enough, even when
    // other issues or keys stand beside it.
    for (const Refusal::Issue& issue : refusal.issues.value_or(QList<Refusal::Issue>{})) {
        if (issue.code != QStringLiteral("unrecognized_keys") || !issue.keys)
            continue;
        if (issue.keys->contains(QStringLiteral("chatActions")))
            return true;
    }
    return false;
}

} // namespace sorvel
