/*
 * Turns quiz answer mutation records and their payloads into JSON and back, hashes them, and
 * repairs the sequences of a list of records. A payload is a variant of four cases, written as an
 * object whose single case key holds the fields of that case. The variant's index ties everything
 * together: it picks the key from caseNames and the field table through withTable(), so all three
 * must keep the same case order. A Record wraps one payload with delivery state, and its decoding
 * falls back on the payload for values that the JSON lacks.
 */
#include "SorvelData/QuizSync/QuizAnswerMutationRecord.h"

#include "SorvelDomain/Foundation/JournalSequence.h"

#include "SorvelData/QuizSync/QuizJournalSupport.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Overloaded.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace sorvel {

using Record = QuizAnswerMutationRecord;
using Payload = QuizAnswerMutationRecord::Payload;

namespace {

// Each table serves decoding, both encoders and the hash of its case, so a field added to the
// struct but not here is neither stored nor hashed.
constexpr auto answerFields = json::fields(json::required("setId", &Payload::Answer::setId),
                                           json::required("quizId", &Payload::Answer::quizId),
                                           json::required("questionId", &Payload::Answer::questionId),
                                           json::required("userAnswer", &Payload::Answer::userAnswer),
                                           json::optional("cursor", &Payload::Answer::cursor));
constexpr auto longAnswerFields = json::fields(json::required("setId", &Payload::LongAnswer::setId),
                                               json::required("quizId", &Payload::LongAnswer::quizId),
                                               json::required("questionId", &Payload::LongAnswer::questionId),
                                               json::required("question", &Payload::LongAnswer::question),
                                               json::required("userAnswer", &Payload::LongAnswer::userAnswer),
                                               json::optional("scoreCount", &Payload::LongAnswer::scoreCount),
                                               json::optional("modelAnswer", &Payload::LongAnswer::modelAnswer),
                                               json::optional("rubric", &Payload::LongAnswer::rubric),
                                               json::optional("cursor", &Payload::LongAnswer::cursor));
constexpr auto imageDependencyFields = json::fields(json::required("setId", &Payload::ImageDependency::setId),
                                                    json::required("quizId", &Payload::ImageDependency::quizId),
                                                    json::required("questionId", &Payload::ImageDependency::questionId));
// The only case without a questionId, which is why questionId() treats it separately.
constexpr auto completionFields =
    json::fields(json::required("setId", &Payload::Completion::setId), json::required("quizId", &Payload::Completion::quizId),
                 json::required("command", &Payload::Completion::command),
                 json::optional("plannedCompletion", &Payload::Completion::plannedCompletion));

// The four tables in case order.
template <class Fn>
decltype(auto) withTable(size_t index, Fn&& fn)
{
    // fn is compiled against every table whatever the index, so callers must accept all four, and
    // their results must have one common type. Index 3 takes the default branch.
    switch (index) {
    case 0: return fn(answerFields);
    case 1: return fn(longAnswerFields);
    case 2: return fn(imageDependencyFields);
    default: return fn(completionFields);
    }
}

} // namespace

const QString& Payload::setId() const
{
    // The explicit reference return type matters: with a deduced type the lambda would return a
    // copy, and the method would hand out a reference to a temporary.
    return std::visit([](const auto& c) -> const QString& { return c.setId; }, value);
}

const QString& Payload::quizId() const
{
    return std::visit([](const auto& c) -> const QString& { return c.quizId; }, value);
}

std::optional<QString> Payload::questionId() const
{
    // The Completion overload wins over the generic one by exact match. Without it the generic
    // lambda would be instantiated for a type whose table has no questionId.
    return std::visit(Overloaded{[](const Completion&) -> std::optional<QString> { return std::nullopt; },
                                 [](const auto& c) -> std::optional<QString> { return c.questionId; }},
                      value);
}

// None for an image dependency, for an answer without a cursor and for a cursor that carries no
// generation. Record::fromJson() uses this as its fallback.
std::optional<qint64> Payload::observedProgressResetGeneration() const
{
    auto ofCursor = [](const std::optional<QuizAttemptCursor>& cursor) {
        return cursor ? cursor->observedProgressResetGeneration : std::nullopt;
    };
    return std::visit(Overloaded{[&](const Answer& c) { return ofCursor(c.cursor); },
                                 [&](const LongAnswer& c) { return ofCursor(c.cursor); },
                                 [](const ImageDependency&) -> std::optional<qint64> { return std::nullopt; },
                                 [](const Completion& c) { return c.command.authority.observedProgressResetGeneration; }},
                      value);
}

Payload Payload::fromJson(const QJsonValue& value)
{
    const json::Reader outer(value);
    size_t found = 0;
    int count = 0;
    // Counts the known case keys instead of stopping at the first, so that an object with two of
    // them is rejected just as one with none. Keys outside caseNames are not counted.
    for (size_t i = 0; i < caseNames.size(); ++i) {
        if (outer.contains(QLatin1StringView(caseNames[i]))) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        throw DecodingError(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
    const QLatin1StringView name(caseNames[found]);
    try {
        const QJsonValue inner = outer.raw(name);
        switch (found) {
        case 0: return {json::decodeFields(answerFields, inner)};
        case 1: return {json::decodeFields(longAnswerFields, inner)};
        case 2: return {json::decodeFields(imageDependencyFields, inner)};
        default: return {json::decodeFields(completionFields, inner)};
        }
    } catch (DecodingError& e) {
        // Puts the case key in front of the path in the error, then rethrows the same exception,
        // so the caller sees where in the nested JSON decoding failed.
        e.prependKey(name);
        throw;
    }
}

void Payload::toJson(json::CompactWriter& out) const
{
    out.setObject(QLatin1StringView(caseNames[value.index()]), [&](json::CompactWriter& inner) {
        std::visit(
            [&](const auto& c) {
                // The visit fixes the case type and withTable() the table, but the compiler
                // instantiates every pairing. The constexpr test discards the pairs that do not
                // match, which could not compile; at run time the index always selects the
                // matching one.
                withTable(value.index(), [&](const auto& table) {
                    if constexpr (std::is_same_v<typename std::decay_t<decltype(table)>::Record, std::decay_t<decltype(c)>>)
                        json::writeFields(table, c, inner);
                });
            },
            value);
    });
}

QJsonValue Payload::toJson() const
{
    const QJsonValue inner = std::visit(
        [&](const auto& c) {
            // The explicit return type and the empty else branch give all four instantiations the
            // same type, as withTable() needs. The else branch is not reached at run time.
            return withTable(value.index(), [&](const auto& table) -> QJsonValue {
                if constexpr (std::is_same_v<typename std::decay_t<decltype(table)>::Record, std::decay_t<decltype(c)>>)
                    return json::encodeFields(table, c);
                else
                    return {};
            });
        },
        value);
    return json::Writer().setRaw(QLatin1StringView(caseNames[value.index()]), inner).value();
}

size_t qHash(const Payload& payload, size_t seed)
{
    // The case index goes in first, so that two cases with equal field values start from different
    // seeds.
    seed = qHashMulti(seed, payload.value.index());
    return std::visit(
        [&](const auto& c) {
            return withTable(payload.value.index(), [&](const auto& table) -> size_t {
                if constexpr (std::is_same_v<typename std::decay_t<decltype(table)>::Record, std::decay_t<decltype(c)>>)
                    return json::hashFields(table, c, seed);
                else
                    return seed;
            });
        },
        payload.value);
}

Record Record::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    Record r;
    r.deliveryState = in.optional<DeliveryState>("deliveryState");
    r.answerDependencies = in.optional<QList<QString>>("answerDependencies");
    r.expectedAnswers = in.optional<QMap<QString, QuizAttemptUserAnswer>>("expectedAnswers");
    r.id = in.required<QString>("id");
    r.commandId = in.required<QString>("commandId");
    // The sequence goes through the journal's own codec instead of the typed getters, so its key
    // has to be added to the error by hand.
    try {
        r.sequence = journal::decodeSequence(in.raw("sequence"));
    } catch (DecodingError& e) {
        e.prependKey(QStringLiteral("sequence"));
        throw;
    }
    r.createdAtMs = in.required<qint64>("createdAtMs");
    // A missing count reads as 0, whereas a missing id, commandId, sequence, createdAtMs or
    // payload makes the decoding fail.
    r.attemptCount = in.value<qint64>("attemptCount", 0);
    r.lastError = in.optional<QString>("lastError");
    r.payload = in.required<Payload>("payload");
    // Records written before these keys existed take them from the payload.
    r.observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration");
    // Needs the payload decoded above, and must run before the authority below, which is built
    // from the generation settled here.
    if (!r.observedProgressResetGeneration)
        r.observedProgressResetGeneration = r.payload.observedProgressResetGeneration();
    if (const auto authority = in.optional<QuizAttemptAuthorityContext>("authority"))
        r.authority = *authority;
    else
        r.authority = QuizAttemptAuthorityContext(0, r.observedProgressResetGeneration);
    r.telemetry = in.optional<QuizAnswerTelemetry>("telemetry");
    r.acknowledgedRevision = in.optional<qint64>("acknowledgedRevision");
    return r;
}

namespace {

// To json::Writer or json::CompactWriter (same calls, same output): the journal writes every record
// it takes straight to its file's bytes.
template <class Out>
void writeRecordFields(const Record& record, Out& out)
{
    // The keys must match those read in Record::fromJson(), and the sequence must go through
    // encodeSequence() as the counterpart of decodeSequence().
    const Record& r = record;
    out.setIfPresent("deliveryState", r.deliveryState)
        .setIfPresent("answerDependencies", r.answerDependencies)
        .setIfPresent("expectedAnswers", r.expectedAnswers)
        .set("id", r.id)
        .set("commandId", r.commandId)
        .setRaw("sequence", journal::encodeSequence(r.sequence))
        .set("createdAtMs", r.createdAtMs)
        .set("attemptCount", r.attemptCount)
        .setIfPresent("lastError", r.lastError)
        .setIfPresent("observedProgressResetGeneration", r.observedProgressResetGeneration)
        .set("authority", r.authority)
        .setIfPresent("telemetry", r.telemetry)
        .setIfPresent("acknowledgedRevision", r.acknowledgedRevision)
        .set("payload", r.payload);
}

} // namespace

void Record::toJson(json::CompactWriter& out) const
{
    writeRecordFields(*this, out);
}

QJsonValue Record::toJson() const
{
    json::Writer out;
    writeRecordFields(*this, out);
    return out.value();
}

size_t qHash(const Record& r, size_t seed)
{
    seed = qHashMulti(seed, hashOptional(r.deliveryState), hashOptional(r.answerDependencies), r.id, r.commandId,
                      r.sequence, r.createdAtMs, r.attemptCount, hashOptional(r.lastError),
                      hashOptional(r.observedProgressResetGeneration), r.authority, hashOptional(r.telemetry),
                      hashOptional(r.acknowledgedRevision), r.payload);
    // The map is mixed in apart from the other fields. The true or false added to the seed keeps a
    // record with an empty map apart from one with no map.
    return r.expectedAnswers ? hashUnordered(*r.expectedAnswers, qHashMulti(seed, true)) : qHashMulti(seed, false);
}

// Gives a new sequence to each record that has 0 or repeats an earlier one, then sorts. For
// example 5, 0, 5, 2 becomes 5, 6, 7, 2 and is returned as 2, 5, 6, 7. The first holder of a
// number keeps it.
QList<Record> Record::normalizedSequences(QList<Record> records)
{
    // Finds one more than the largest sequence in the whole list before anything is assigned, so a
    // new number cannot collide with one held further down. At the largest quint64 it stays there,
    // since adding 1 would wrap to 0, which counts as unassigned.
    quint64 next = 1;
    for (const Record& record : records)
        if (record.sequence != 0)
            next = std::max(next, record.sequence == std::numeric_limits<quint64>::max() ? record.sequence
                                                                                          : record.sequence + 1);
    QSet<quint64> seen;
    for (Record& record : records) {
        if (record.sequence != 0 && !seen.contains(record.sequence)) {
            seen.insert(record.sequence);
            continue;
        }
        record.sequence = next;
        if (next != std::numeric_limits<quint64>::max())
            ++next;
    }
    // Stable, so that records sharing the largest quint64, where the counter stops, keep their
    // order in the list.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.sequence < b.sequence; });
    return records;
}

} // namespace sorvel
