/*
 * Turns journal records into JSON and back, and builds the ids by which the journal recognises a
 * repeated write. The two field tables drive decoding, encoding and hashing of the payload, so
 * those three agree on its fields. A record hands its payload to Payload's own conversion, which
 * picks the table by the case present. Decoding errors gain the enclosing key on their way out, so
 * the final error tells where in the record it arose.
 */
#include "SorvelData/QuizSync/QuizCursorMutationRecord.h"

#include "SorvelDomain/Foundation/JournalSequence.h"

#include "SorvelData/QuizSync/QuizJournalSupport.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

using Record = QuizCursorMutationRecord;
using Payload = QuizCursorMutationRecord::Payload;

namespace {

// A field added to Cursor or Reset must be added to its table as well, or it is lost when the
// journal is written and read again.
constexpr auto cursorFields = json::fields(json::required("setId", &Payload::Cursor::setId),
                                           json::required("quizId", &Payload::Cursor::quizId),
                                           json::required("signature", &Payload::Cursor::signature),
                                           json::required("command", &Payload::Cursor::command));
constexpr auto resetFields = json::fields(json::required("setId", &Payload::Reset::setId),
                                          json::required("quizId", &Payload::Reset::quizId),
                                          json::required("command", &Payload::Reset::command));

} // namespace

const QString& Payload::setId() const
{
    // The explicit return type keeps this a reference into the payload instead of a copy; it is
    // valid only while the payload lives and keeps its case.
    return std::visit([](const auto& c) -> const QString& { return c.setId; }, value);
}

const QString& Payload::quizId() const
{
    return std::visit([](const auto& c) -> const QString& { return c.quizId; }, value);
}

const QuizAttemptAuthorityContext& Payload::authority() const
{
    return std::visit([](const auto& c) -> const QuizAttemptAuthorityContext& { return c.command.authority; }, value);
}

Payload Payload::fromJson(const QJsonValue& value)
{
    const json::Reader outer(value);
    const bool cursor = outer.contains("cursor");
    // True when both keys are present or neither is: the two flags are then equal.
    if (cursor == outer.contains("reset"))
        throw DecodingError(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
    const QLatin1StringView name(caseNames[cursor ? 0 : 1]);
    try {
        const QJsonValue inner = outer.raw(name);
        if (cursor)
            return {json::decodeFields(cursorFields, inner)};
        return {json::decodeFields(resetFields, inner)};
    } catch (DecodingError& e) {
        // Adds the case name to the error's path; the catch by reference lets the bare throw pass
        // on the altered error.
        e.prependKey(name);
        throw;
    }
}

QJsonValue Payload::toJson() const
{
    const QJsonValue inner = value.index() == 0 ? json::encodeFields(cursorFields, std::get<Cursor>(value))
                                                : json::encodeFields(resetFields, std::get<Reset>(value));
    // The variant's index picks the name, so caseNames must list the cases in the order of the
    // variant's alternatives.
    return json::Writer().setRaw(QLatin1StringView(caseNames[value.index()]), inner).value();
}

size_t qHash(const Payload& payload, size_t seed)
{
    // The index goes in first, so the case itself takes part in the hash as it does in operator==.
    seed = qHashMulti(seed, payload.value.index());
    if (const auto* cursor = payload.as<Payload::Cursor>())
        return json::hashFields(cursorFields, *cursor, seed);
    return json::hashFields(resetFields, std::get<Payload::Reset>(payload.value), seed);
}

QString Record::cursorId(const QString& setId, const QString& quizId, const QuizAttemptCursorCommand& command)
{
    // Set s1, quiz q1, epoch 2, generation 5 and session " a " give
    // "quiz-cursor:s1:q1:epoch:2:generation:5:session:a". A generation of 0 is written as "0" and
    // so differs from a missing one. Trimming makes session ids that differ only in outer
    // whitespace share one record.
    const auto& generation = command.authority.observedProgressResetGeneration;
    const auto& session = command.cursor.sessionId;
    return QStringLiteral("quiz-cursor:") + setId + QLatin1Char(':') + quizId + QStringLiteral(":epoch:")
        + QString::number(command.authority.attemptResetEpoch) + QStringLiteral(":generation:")
        + (generation ? QString::number(*generation) : QStringLiteral("legacy")) + QStringLiteral(":session:")
        + (session ? text::trimmed(*session) : QStringLiteral("none"));
}

QString Record::resetId(const QString& setId, const QString& quizId, const QuizAttemptResetCommand& command)
{
    // Two reset commands for one quiz get different ids, so the id alone does not show that a
    // reset is already pending.
    return QStringLiteral("quiz-reset:") + setId + QLatin1Char(':') + quizId + QLatin1Char(':') + command.resetCommandId;
}

Record Record::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    Record r;
    r.id = in.required<QString>("id");
    if (!in.has("sequence"))
        in.required<qint64>("sequence"); // missing or null: its own error
    try {
        r.sequence = journal::decodeSequence(in.raw("sequence"));
    } catch (DecodingError& e) {
        // decodeSequence() sees only the bare value, so the key is added here.
        e.prependKey(QStringLiteral("sequence"));
        throw;
    }
    r.createdAtMs = in.required<qint64>("createdAtMs");
    r.attemptCount = in.required<qint64>("attemptCount");
    r.lastError = in.optional<QString>("lastError");
    r.payload = in.required<Payload>("payload");
    return r;
}

QJsonValue Record::toJson() const
{
    json::Writer out;
    out.set("id", id)
        .setRaw("sequence", journal::encodeSequence(sequence))
        .set("createdAtMs", createdAtMs)
        .set("attemptCount", attemptCount)
        .setIfPresent("lastError", lastError)
        .set("payload", payload);
    return out.value();
}

size_t qHash(const Record& r, size_t seed)
{
    return qHashMulti(seed, r.id, r.sequence, r.createdAtMs, r.attemptCount, hashOptional(r.lastError), r.payload);
}

} // namespace sorvel
