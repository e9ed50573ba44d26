/*
 * Turns quiz operations into HTTP requests and their replies into domain values. Most calls fill
 * an input record, encode it through a field table or a Writer, and pass it to the local send
 * helper, which decodes the typed reply. Replies that arrive as wire records are checked or
 * converted before they are returned. The photographed answer and the attempt reset take other
 * roads: the first writes a multipart body file, the second calls performWithRetry and decodes the
 * bytes itself. The calls share just the RestService, so they can be made in any order as far as
 * this code is concerned.
 */
#include "SorvelData/APIs/QuizAPI.h"

#include "SorvelData/Rest/MultipartUploadClient.h"
#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace sorvel {

namespace {

using Params = RestService::Params;

// Gives the two answer bodies their common start. They reopen this object in a Writer and add
// their own keys beside the two ids.
QJsonValue setAndQuiz(const QString& flashcardSetId, const QString& quizId)
{
    return json::Writer().set("flashcardSetId", flashcardSetId).set("quizId", quizId).value();
}

// A typed request whose body record is encoded before anything is sent.
template <class Reply, class Body>
Reply send(const RestService& rest, const QString& endpoint, HTTPMethod method, const Body& body)
{
    return rest.send<Reply>(endpoint, method, json::toCompactJson(body.toJson()));
}

// The English sentence is both the lookup key in the "Rest" translation context and the text shown
// when no translation is found. Rewording it at a call site therefore also detaches it from its
// existing translations.
SorvelError receiptMismatch(const char* sentence)
{
    return SorvelError::validation(QCoreApplication::translate("Rest", sentence));
}

constexpr auto readInputFields = json::fields(
    json::required("flashcardSetId", &QuizAPI::ReadInput::flashcardSetId),
    json::required("quizId", &QuizAPI::ReadInput::quizId));
} // namespace

QJsonValue QuizAPI::ReadInput::toJson() const
{
    return json::encodeFields(readInputFields, *this);
}

namespace {
constexpr auto attemptReadInputFields = json::fields(
    json::required("flashcardSetId", &QuizAPI::AttemptReadInput::flashcardSetId),
    json::required("quizId", &QuizAPI::AttemptReadInput::quizId),
    json::optional("observedProgressResetGeneration", &QuizAPI::AttemptReadInput::observedProgressResetGeneration));
} // namespace

QJsonValue QuizAPI::AttemptReadInput::toJson() const
{
    return json::encodeFields(attemptReadInputFields, *this);
}

QuizAPI::ReadResponse QuizAPI::ReadResponse::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QuizDTO>("quiz")};
}

namespace {
// Only the state is required, so that an "unavailable" reply can be decoded without the other
// parts. fetchCompletionResults checks that those parts are there once the state says "available",
// so a part made required here would fail earlier, as a decoding error.
constexpr auto completionWireFields = json::fields(
    json::required("state", &QuizAPI::CompletionWire::state),
    json::optional("completionEventId", &QuizAPI::CompletionWire::completionEventId),
    json::optional("completedAt", &QuizAPI::CompletionWire::completedAt),
    json::optional("durationMs", &QuizAPI::CompletionWire::durationMs),
    json::optional("quiz", &QuizAPI::CompletionWire::quiz),
    json::optional("attempt", &QuizAPI::CompletionWire::attempt),
    json::optional("answers", &QuizAPI::CompletionWire::answers));
} // namespace

QuizAPI::CompletionWire QuizAPI::CompletionWire::fromJson(const QJsonValue& value)
{
    return json::decodeFields(completionWireFields, value);
}

namespace {
// The same split as for the completion results: the state alone must be present, and
// fetchCompletionObjectives checks the rest.
constexpr auto objectivesWireFields = json::fields(
    json::required("state", &QuizAPI::ObjectivesWire::state),
    json::optional("completionEventId", &QuizAPI::ObjectivesWire::completionEventId),
    json::optional("objectives", &QuizAPI::ObjectivesWire::objectives));
} // namespace

QuizAPI::ObjectivesWire QuizAPI::ObjectivesWire::fromJson(const QJsonValue& value)
{
    return json::decodeFields(objectivesWireFields, value);
}

QuizAPI::AttemptObjectivesWire QuizAPI::AttemptObjectivesWire::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QuizCompletionObjectives>("objectives")};
}

namespace {
constexpr auto importRetryInputFields = json::fields(
    json::required("flashcardSetId", &QuizAPI::ImportRetryInput::flashcardSetId),
    json::required("retryImportQuizId", &QuizAPI::ImportRetryInput::retryImportQuizId),
    json::required("requestId", &QuizAPI::ImportRetryInput::requestId));
} // namespace

QJsonValue QuizAPI::ImportRetryInput::toJson() const
{
    return json::encodeFields(importRetryInputFields, *this);
}

namespace {
// The quiz id is required although retryQuizImport returns just the request id, so an accepted
// reply without "quizId" still fails to decode.
constexpr auto importRetryAcceptedFields = json::fields(
    json::required("requestId", &QuizAPI::ImportRetryAccepted::requestId),
    json::required("quizId", &QuizAPI::ImportRetryAccepted::quizId));
} // namespace

QuizAPI::ImportRetryAccepted QuizAPI::ImportRetryAccepted::fromJson(const QJsonValue& value)
{
    return json::decodeFields(importRetryAcceptedFields, value);
}

QuizAPI::ImportRetryPending QuizAPI::ImportRetryPending::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QString>("requestId")};
}

namespace {
// Status and reason are read as plain text here. The reason becomes an enum later, in
// fetchImportRetryStatus, while the status is passed on as text.
constexpr auto importRetryStatusFields = json::fields(
    json::required("status", &QuizAPI::ImportRetryStatus::status),
    json::optional("quiz", &QuizAPI::ImportRetryStatus::quiz),
    json::optional("error", &QuizAPI::ImportRetryStatus::error),
    json::optional("reason", &QuizAPI::ImportRetryStatus::reason));
} // namespace

QuizAPI::ImportRetryStatus QuizAPI::ImportRetryStatus::fromJson(const QJsonValue& value)
{
    return json::decodeFields(importRetryStatusFields, value);
}

namespace {
constexpr auto answerKeyInputFields = json::fields(
    json::required("flashcardSetId", &QuizAPI::AnswerKeyInput::flashcardSetId),
    json::required("quizId", &QuizAPI::AnswerKeyInput::quizId),
    json::required("questionId", &QuizAPI::AnswerKeyInput::questionId));
} // namespace

QJsonValue QuizAPI::AnswerKeyInput::toJson() const
{
    return json::encodeFields(answerKeyInputFields, *this);
}

// Gathers the shared part of an answer write from its three sources, so that typed and long
// answers send the same telemetry, cursor and authority. An absent confidence, cursor or
// generation stays absent and is then left out of the body.
QuizAPI::AttemptAnswerFields QuizAPI::AttemptAnswerFields::make(const QuizAnswerTelemetry& telemetry,
                                                                const QuizAttemptAuthorityContext& authority,
                                                                const std::optional<QuizAttemptCursor>& cursor)
{
    // The order follows the members of AttemptAnswerFields. Hints, elapsed time and epoch are all
    // integers, so exchanging two of them would go unnoticed by the compiler.
    return {telemetry.hintsUsed, telemetry.confidence, telemetry.elapsedMs, cursor, authority.attemptResetEpoch,
            authority.observedProgressResetGeneration};
}

namespace {
// The two counters and the epoch are written even when they are zero. Zero is a value here, and
// only an empty optional leaves its key out.
constexpr auto attemptAnswerFields = json::fields(
    json::required("hintsUsed", &QuizAPI::AttemptAnswerFields::hintsUsed),
    json::optional("confidence", &QuizAPI::AttemptAnswerFields::confidence),
    json::required("elapsedMs", &QuizAPI::AttemptAnswerFields::elapsedMs),
    json::optional("cursor", &QuizAPI::AttemptAnswerFields::cursor),
    json::required("attemptResetEpoch", &QuizAPI::AttemptAnswerFields::attemptResetEpoch),
    json::optional("observedProgressResetGeneration", &QuizAPI::AttemptAnswerFields::observedProgressResetGeneration));
} // namespace

// Adds to the caller's open Writer instead of returning an object of its own, which would end up
// nested under a further key.
void QuizAPI::AttemptAnswerFields::write(json::Writer& out) const
{
    json::writeFields(attemptAnswerFields, *this, out);
}

QJsonValue QuizAPI::AttemptAnswerInput::toJson() const
{
    // The body is built in three layers: the two ids, the question with its answer, and the shared
    // attempt fields. No key occurs in two layers, so none overwrites another. A new attempt field
    // must keep it that way.
    json::Writer out(setAndQuiz(flashcardSetId, quizId).toObject());
    out.set("questionId", questionId).set("userAnswer", userAnswer);
    attempt.write(out);
    return out.value();
}

QJsonValue QuizAPI::AttemptLongAnswerInput::toJson() const
{
    json::Writer out(setAndQuiz(flashcardSetId, quizId).toObject());
    // The question text travels along with its id. Score count, model answer and rubric are each
    // left out on their own when absent, so a body may carry any mix of the three.
    out.set("questionId", questionId)
        .set("question", question)
        .set("userAnswer", userAnswer)
        .setIfPresent("scoreCount", scoreCount)
        .setIfPresent("modelAnswer", modelAnswer)
        .setIfPresent("rubric", rubric);
    attempt.write(out);
    return out.value();
}

namespace {
// The cursor is required here, unlike in the answer bodies, because it is what this request
// writes.
constexpr auto attemptCursorInputFields = json::fields(
    json::required("flashcardSetId", &QuizAPI::AttemptCursorInput::flashcardSetId),
    json::required("quizId", &QuizAPI::AttemptCursorInput::quizId),
    json::required("cursor", &QuizAPI::AttemptCursorInput::cursor),
    json::required("attemptResetEpoch", &QuizAPI::AttemptCursorInput::attemptResetEpoch),
    json::optional("observedProgressResetGeneration", &QuizAPI::AttemptCursorInput::observedProgressResetGeneration));
} // namespace

QJsonValue QuizAPI::AttemptCursorInput::toJson() const
{
    return json::encodeFields(attemptCursorInputFields, *this);
}

namespace {
// The reset command id comes from the caller's command and is not made here, so sending the same
// command again carries the same id.
constexpr auto attemptResetInputFields = json::fields(
    json::required("flashcardSetId", &QuizAPI::AttemptResetInput::flashcardSetId),
    json::required("quizId", &QuizAPI::AttemptResetInput::quizId),
    json::required("attemptResetEpoch", &QuizAPI::AttemptResetInput::attemptResetEpoch),
    json::required("resetCommandId", &QuizAPI::AttemptResetInput::resetCommandId),
    json::optional("observedProgressResetGeneration", &QuizAPI::AttemptResetInput::observedProgressResetGeneration),
    json::optional("restartReason", &QuizAPI::AttemptResetInput::restartReason));
} // namespace

QJsonValue QuizAPI::AttemptResetInput::toJson() const
{
    return json::encodeFields(attemptResetInputFields, *this);
}

namespace {
// These are the grading keys of AttemptLongAnswerInput without the ids and the attempt fields. The
// two lists are kept separately, so a change to what grading needs has to be made in both.
constexpr auto gradeLongAnswerInputFields = json::fields(
    json::required("question", &QuizAPI::GradeLongAnswerInput::question),
    json::required("userAnswer", &QuizAPI::GradeLongAnswerInput::userAnswer),
    json::optional("scoreCount", &QuizAPI::GradeLongAnswerInput::scoreCount),
    json::optional("modelAnswer", &QuizAPI::GradeLongAnswerInput::modelAnswer),
    json::optional("rubric", &QuizAPI::GradeLongAnswerInput::rubric));
} // namespace

QJsonValue QuizAPI::GradeLongAnswerInput::toJson() const
{
    return json::encodeFields(gradeLongAnswerInputFields, *this);
}

Quiz QuizAPI::readQuiz(const QString& flashcardSetId, const QString& quizId) const
{
    return send<ReadResponse>(rest, QStringLiteral("quiz/read"), HTTPMethod::post, ReadInput{flashcardSetId, quizId})
        .quiz.toDomain();
}

QuizAttemptReadResult QuizAPI::readAttempt(const QString& flashcardSetId, const QString& quizId,
                                           const QuizAttemptAuthorityContext& authority) const
{
    // The reply is decoded straight into the domain result, with no wire record or conversion step
    // between.
    return send<QuizAttemptReadResult>(rest, QStringLiteral("quiz/attempt/read"), HTTPMethod::post,
                                       AttemptReadInput{flashcardSetId, quizId, authority.observedProgressResetGeneration});
}

// Reads one finished attempt by its completion event id. The wire record has optional parts, and
// this method turns it into either a plain "unavailable" or a result whose parts are all known to
// be there, apart from the duration.
QuizCompletionReadResult QuizAPI::fetchCompletionResults(const QString& flashcardSetId,
                                                         const QString& completionEventId) const
{
    const auto wire = rest.get<CompletionWire>(
        QStringLiteral("flashcard-set/${flashcardSetId}/quiz-results/${completionEventId}"),
        Params{{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("completionEventId"), completionEventId}});
    // This comes before the receipt check because an unavailable reply may lack the id and the
    // other parts. Checked the other way round, it would be thrown as a mismatch instead of being
    // returned as a result.
    if (wire.state == CompletionState::unavailable)
        return QuizCompletionReadResult::unavailable();
    // An empty optional never equals a string, so a missing id is refused just like a different
    // one: asked for "e1", a reply with "e2" or with no id throws. The remaining tests guard the
    // dereferences below. The duration is not tested, since it is passed on as an optional.
    if (wire.completionEventId != completionEventId || !wire.completedAt || !wire.quiz || !wire.attempt || !wire.answers)
        throw receiptMismatch("The completion results did not match this receipt.");
    return QuizCompletionReadResult::available({.completionEventId = completionEventId,
                                                 .completedAt = *wire.completedAt,
                                                 .durationMs = wire.durationMs,
                                                 .quiz = wire.quiz->toDomain(),
                                                 .attempt = *wire.attempt,
                                                 .answers = *wire.answers});
}

QuizCompletionObjectivesResult QuizAPI::fetchCompletionObjectives(const QString& flashcardSetId,
                                                                  const QString& completionEventId) const
{
    // The path is the one fetchCompletionResults uses, and the fixed query "view=objectives" asks
    // for the other reply shape. The query belongs to the template, while both ids are filled in
    // from the parameters.
    const auto wire = rest.get<ObjectivesWire>(
        QStringLiteral("flashcard-set/${flashcardSetId}/quiz-results/${completionEventId}?view=objectives"),
        Params{{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("completionEventId"), completionEventId}});
    if (wire.state == CompletionState::unavailable)
        return QuizCompletionObjectivesResult::unavailable();
    // As with the full results, the state has been dealt with first, and the id must match before
    // the objectives are dereferenced.
    if (wire.completionEventId != completionEventId || !wire.objectives)
        throw receiptMismatch("The objective results did not match this receipt.");
    return QuizCompletionObjectivesResult::available(*wire.objectives);
}

QuizCompletionObjectives QuizAPI::fetchAttemptObjectives(const QString& flashcardSetId, const QString& quizId) const
{
    // Here the quiz id names the attempt, with no completion event id involved. The reply has no
    // state and no id to compare, so there is no "unavailable" outcome, and a reply without
    // "objectives" fails while it is decoded.
    return rest
        .send<AttemptObjectivesWire>(
            QStringLiteral("flashcard-set/${flashcardSetId}/quiz-results/attempt/${quizId}/objectives"),
            HTTPMethod::get, std::nullopt,
            Params{{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("quizId"), quizId}})
        .objectives;
}

QString QuizAPI::retryQuizImport(const QString& flashcardSetId, const QString& retryImportQuizId,
                                 const QString& requestId) const
{
    // Only HTTPError is handled below. Other failures, such as a reply that cannot be decoded,
    // leave the method as they are.
    try {
        const QByteArray body = json::toCompactJson(ImportRetryInput{flashcardSetId, retryImportQuizId, requestId}.toJson());
        // The id returned is the one in the server's reply, not the argument, so the caller should
        // follow the retry under the returned id.
        return rest.send<ImportRetryAccepted>(QStringLiteral("create-quiz-from-hash"), HTTPMethod::post, body).requestId;
    } catch (const HTTPError& error) {
        // The status and the body are both optional. An absent status does not equal 409, and the
        // body is tested before it is dereferenced.
        if (error.statusCode == 409 && error.body) {
            try {
                // A 409 counts as success only if its body names a request. For example,
                // {"requestId":"r7"} returns "r7" even if the caller sent "r9". A body such as
                // {"message":"Busy"} raises a DecodingError, which is swallowed so that the
                // general refusal handling below sees the same 409 and reports "Busy".
                return json::decodeBytes<ImportRetryPending>(*error.body).requestId;
            } catch (const DecodingError&) {
            }
        }
        // An error without a status skips this block, as does one whose body yields no message.
        // Both reach the rethrow below.
        if (error.statusCode && *error.statusCode >= 400) {
            if (const auto message = HTTPError::extractBodyMessage(error.body, {QStringLiteral("message")}))
                throw ServerRejectionError(*error.statusCode, *message);
        }
        // Rethrows the HTTPError that was caught, with its status and body intact. The inner
        // DecodingError has been fully handled by this point, so it is not the one that is thrown.
        throw;
    }
}

QuizImportRequestStatus QuizAPI::fetchImportRetryStatus(const QString& flashcardSetId, const QString& requestId) const
{
    // Both ids fill placeholders, so each stays one percent-encoded path segment and no query is left.
    const auto wire = rest.get<ImportRetryStatus>(
        QStringLiteral("quiz-generation-requests/${flashcardSetId}/${requestId}"),
        Params{{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("requestId"), requestId}});
    // Status and error text are copied at once. Quiz and reason start empty, because each needs a
    // conversion that can run only when the reply holds a value.
    QuizImportRequestStatus status{.status = wire.status, .quiz = std::nullopt, .error = wire.error, .reason = std::nullopt};
    if (wire.quiz)
        status.quiz = wire.quiz->toDomain();
    // An absent reason leaves the field empty. The text is matched against the raw values of
    // QuizImportFailureReason.
    if (wire.reason)
        status.reason = fromRaw<QuizImportFailureReason>(*wire.reason);
    return status;
}

Quiz QuizAPI::remakeAnswerKey(const QString& flashcardSetId, const QString& quizId, const QString& questionId) const
{
    // The request names one question, but the reply holds a whole quiz in the same wrapper as
    // "quiz/read", so the caller gets a full Quiz back.
    return send<ReadResponse>(rest, QStringLiteral("quiz/question-answer-key/remake"), HTTPMethod::post,
                              AnswerKeyInput{flashcardSetId, quizId, questionId})
        .quiz.toDomain();
}

QuizAttemptAnswerSubmitResult QuizAPI::submitAnswer(const QString& flashcardSetId, const QString& quizId,
                                                    const QString& questionId, const QuizAttemptUserAnswer& answer,
                                                    const QuizAttemptAuthorityContext& authority,
                                                    const QuizAnswerTelemetry& telemetry,
                                                    const std::optional<QuizAttemptCursor>& cursor) const
{
    // The three ids are all strings matched by position: set, quiz, question. The attempt part is
    // built apart and later flattened into the same JSON object by toJson.
    const AttemptAnswerInput input{flashcardSetId, quizId, questionId, answer,
                                   AttemptAnswerFields::make(telemetry, authority, cursor)};
    return send<AttemptAnswerResponse>(rest, QStringLiteral("quiz/attempt/answer"), HTTPMethod::post, input);
}

QuizAttemptAnswerSubmitResult QuizAPI::submitLongAnswer(const QString& flashcardSetId, const QString& quizId,
                                                        const QString& questionId, const QString& question,
                                                        const QString& userAnswer, std::optional<qint64> scoreCount,
                                                        const std::optional<QString>& modelAnswer,
                                                        const std::optional<QuestionRubric>& rubric,
                                                        const QuizAttemptAuthorityContext& authority,
                                                        const QuizAnswerTelemetry& telemetry,
                                                        const std::optional<QuizAttemptCursor>& cursor) const
{
    // Five strings stand in a row here: set id, quiz id, question id, question text and the
    // learner's answer. Their order must follow AttemptLongAnswerInput, since the compiler cannot
    // tell them apart.
    const AttemptLongAnswerInput input{flashcardSetId, quizId, questionId, question, userAnswer, scoreCount, modelAnswer,
                                       rubric, AttemptAnswerFields::make(telemetry, authority, cursor)};
    return send<AttemptAnswerResponse>(rest, QStringLiteral("quiz/attempt/long-answer"), HTTPMethod::post, input);
}

// Does by hand what the other answer calls leave to the JSON records: it lays out the attempt data
// as text parts, writes them with the image into a body file, works out the upload address and
// posts the file. The reply has the same type as for the other answer calls.
QuizAttemptAnswerSubmitResult QuizAPI::submitImageAnswer(const QString& flashcardSetId, const QString& quizId,
                                                         const QString& questionId, const QString& imageFilePath,
                                                         const QuizAttemptAuthorityContext& authority,
                                                         const QuizAnswerTelemetry& telemetry,
                                                         const std::optional<QuizAttemptCursor>& cursor,
                                                         const UploadProgressHandler& onProgress) const
{
    // The name is the last part of the path, so "/tmp/a/photo.jpg" gives "photo.jpg". It is empty
    // for an empty path or one that ends in a slash, and the fixed name then stands in. This
    // affects only the name given to the part, as the image is still read from the path passed in.
    QString fileName = QFileInfo(imageFilePath).fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("answer.jpg");

    // These keys repeat the ones in the attemptAnswerFields table, which is not used for multipart
    // bodies. A field added there must be added here too, or photographed answers will go without
    // it. QMap keeps its entries sorted by key, so the order of the inserts does not set the order
    // of the parts.
    QMap<QString, QString> fields{{QStringLiteral("flashcardSetId"), flashcardSetId},
                                  {QStringLiteral("quizId"), quizId},
                                  {QStringLiteral("questionId"), questionId}};
    // A text part cannot hold a nested object, so the cursor is sent as compact JSON text inside
    // its part. Without a cursor the part is left out rather than sent empty.
    if (cursor)
        fields.insert(QStringLiteral("cursor"), QString::fromUtf8(json::toCompactJson(cursor->toJson())));
    // The numbers become decimal text. The epoch and the two counters are written even when zero,
    // as in the JSON bodies.
    fields.insert(QStringLiteral("attemptResetEpoch"), QString::number(authority.attemptResetEpoch));
    fields.insert(QStringLiteral("hintsUsed"), QString::number(telemetry.hintsUsed));
    fields.insert(QStringLiteral("elapsedMs"), QString::number(telemetry.elapsedMs));
    // The optional values are tested before they are dereferenced, and an absent one adds no part.
    if (telemetry.confidence)
        fields.insert(QStringLiteral("confidence"), toRaw(*telemetry.confidence));
    if (authority.observedProgressResetGeneration)
        fields.insert(QStringLiteral("observedProgressResetGeneration"),
                      QString::number(*authority.observedProgressResetGeneration));

    // The boundary separates the parts of the body, so it must not occur inside the image or a
    // field. A fresh random id for each call makes that very unlikely. The service's random source
    // is dereferenced here and so must be set.
    const QString boundary = QStringLiteral("Boundary-") + randomUuidText(*rest.random);
    // Held in a local so that the body file outlasts the upload below. Its scope also ends when
    // the address check or the upload throws.
    const ScopedBodyFile bodyFile(MultipartUploadClient::writeBodyFile(
        imageFilePath, QStringLiteral("answerImage"), fileName, QStringLiteral("image/jpeg"), fields, boundary));

    // An absolute path: the uploads host's own path, if any, is replaced.
    const QUrl url = rest.config.uploadsBaseURL.resolved(QUrl(QStringLiteral("/api/quiz/attempt/long-answer-image")));
    // Resolving against an empty base leaves only the path, with neither scheme nor host. Such an
    // address is refused here as a validation error, before anything is sent.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw SorvelError::validation(QCoreApplication::translate("Rest", "Invalid quiz answer upload URL."));

    // The progress handler goes to the upload client, and this call sets its own, longer-lived
    // time limit because it carries an image.
    const HttpReply reply = MultipartUploadClient({}, onProgress).postSignedIn(rest, url, *bodyFile, imageUploadTimeout);
    // The bytes are decoded directly rather than through the typed send, so a body that does not
    // fit surfaces as the decoder's own error.
    return json::decodeBytes<AttemptAnswerResponse>(reply.body);
}

QuizAttemptCursorWriteOutcome QuizAPI::writeCursor(const QString& flashcardSetId, const QString& quizId,
                                                   const QuizAttemptCursorCommand& command) const
{
    // The cursor comes from the command's requestCursor, while the epoch and the observed
    // generation come from its authority. The epoch is always written, the generation only when
    // there is one.
    const AttemptCursorInput input{flashcardSetId, quizId, command.requestCursor(), command.authority.attemptResetEpoch,
                                   command.authority.observedProgressResetGeneration};
    return send<QuizAttemptCursorWriteOutcome>(rest, QStringLiteral("quiz/attempt/cursor"), HTTPMethod::put, input);
}

QuizAttemptResetResult QuizAPI::resetAttempt(const QString& flashcardSetId, const QString& quizId,
                                             const QuizAttemptResetCommand& command) const
{
    // The members are named because two strings, an epoch and a command id are easy to mix up by
    // position. Designated initializers must keep the order of the declaration, so moving a member
    // in AttemptResetInput means moving it here. The restart reason is optional and is left out of
    // the body when the command has none.
    const QByteArray body = json::toCompactJson(AttemptResetInput{.flashcardSetId = flashcardSetId,
                                                                  .quizId = quizId,
                                                                  .attemptResetEpoch = command.authority.attemptResetEpoch,
                                                                  .resetCommandId = command.resetCommandId,
                                                                  .observedProgressResetGeneration =
                                                                      command.authority.observedProgressResetGeneration,
                                                                  .restartReason = command.restartReason}
                                                    .toJson());
    // A DELETE is retried after readiness-gate refusals only; the reply is decoded without the
    // typed road's wrapping, so an empty or unreadable body is the decoder's own error.
    const HttpReply reply =
        rest.performWithRetry(QStringLiteral("quiz/attempt"), HTTPMethod::delete_, body, {}, RestOverride{});
    return json::decodeBytes<QuizAttemptResetResult>(reply.body);
}

LongAnswerGrade QuizAPI::gradeLongAnswer(const QString& question, const QString& userAnswer,
                                         std::optional<qint64> scoreCount, const std::optional<QString>& modelAnswer,
                                         const std::optional<QuestionRubric>& rubric) const
{
    // The reply is read as a wire record and converted at the end. The result goes only to the
    // caller, and nothing here ties it to an attempt; submitLongAnswer is the call that sends an
    // answer together with its quiz and question ids.
    return send<LongAnswerGradeDTO>(rest, QStringLiteral("quiz/grade-long-answer"), HTTPMethod::post,
                                    GradeLongAnswerInput{question, userAnswer, scoreCount, modelAnswer, rubric})
        .toDomain();
}

} // namespace sorvel
