/*
 * Carries planner mutations to and from their journal form: JSON, operation keys, record ids and
 * hashes, plus questions about which task or reset generation a mutation concerns. The payload is
 * a variant whose index picks its JSON member name, so the variant, the name table and the switch
 * in the decoder must keep one order. A payload yields an operation key, and a key yields a record
 * id. Templates write the fields for both JSON writers, so the two outputs hold the same members.
 */
#include "SorvelDomain/Plan/PlannerMutationJournalRecord.h"

#include "SorvelDomain/Foundation/JournalSequence.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/Overloaded.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QTimeZone>
#include <array>
#include <cmath>
#include <limits>

namespace sorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

using Payload = PlannerMutationJournalRecord::Payload;

// The JSON member of each case, in ordinal order.
constexpr std::array<const char*, 9> caseNames{"resetProgress", "admitAssessment",   "complete",
                                               "finalize",      "startTask",         "startNext",
                                               "completionHandoff", "completeAndStartNext", "finalizeAndStartNext"};
// Catches a case without a name, but not two names in the wrong order: swapped entries would
// compile and store one case under the other's name.
static_assert(caseNames.size() == std::variant_size_v<decltype(Payload::value)>);

// ---- operation keys ----

// Only "|" and the escape character itself are escaped: any other part is kept verbatim, so keys of
// such ids are those older releases made.
QString escapedPart(const QString& part)
{
    // Escaping keeps part boundaries unambiguous. The parts "a|b" and "c" join as a\|b|c, while
    // "a" and "b|c" join as a|b\|c; unescaped, both would read a|b|c.
    if (!part.contains(u'|') && !part.contains(u'\\'))
        return part;
    QString escaped;
    // The four extra characters are only spare room; the string still grows if more escapes are
    // needed.
    escaped.reserve(part.size() + 4);
    for (const QChar c : part) {
        if (c == u'|' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Puts a bar before each part, an empty one included, so a part keeps its position: "reset" with
// "s1" and "op1" gives reset|s1|op1, and with an empty first part reset||op1. The word itself is
// not escaped, so it must contain neither a bar nor a backslash.
QString joinedKey(QLatin1StringView word, std::initializer_list<QString> parts)
{
    QString key = word;
    for (const QString& part : parts) {
        key += u'|';
        key += escapedPart(part);
    }
    return key;
}

// A missing generation gets a word of its own and so stays distinct from generation 0:
// "generation:legacy" against "generation:0".
QString generationPart(std::optional<qint64> generation)
{
    return generation ? QStringLiteral("generation:") + QString::number(*generation) : QStringLiteral("generation:legacy");
}

// A missing status is keyed as "done", so a completion that leaves the status out shares its key
// with one that spells it out.
QString statusPart(const std::optional<QString>& status)
{
    return status ? *status : QStringLiteral("done");
}

// An exact, case-sensitive match; a missing status is not a skip.
bool isSkip(const std::optional<QString>& status)
{
    return status && *status == u"skipped";
}

} // namespace

// ---- acknowledgement ----

namespace {
// Every field is optional, so an empty object decodes to an acknowledgement with nothing in it.
constexpr auto plannerMutationAcknowledgementFields = json::fields(
    json::optional("completedTaskId", &PlannerMutationAcknowledgement::completedTaskId),
    json::optional("plan", &PlannerMutationAcknowledgement::plan),
    json::optional("completedRunId", &PlannerMutationAcknowledgement::completedRunId),
    json::optional("assessmentAdmission", &PlannerMutationAcknowledgement::assessmentAdmission));
} // namespace

PlannerMutationAcknowledgement PlannerMutationAcknowledgement::fromJson(const QJsonValue& value)
{
    return json::decodeFields(plannerMutationAcknowledgementFields, value);
}

QJsonValue PlannerMutationAcknowledgement::toJson() const
{
    return json::encodeFields(plannerMutationAcknowledgementFields, *this);
}

void PlannerMutationAcknowledgement::toJson(json::CompactWriter& out) const
{
    json::writeFields(plannerMutationAcknowledgementFields, *this, out);
}

// The pointer leads into this acknowledgement: it must not be used after the acknowledgement is
// destroyed or its admission replaced. Null means there is no admission, or one without an
// attachment.
const PlanTaskAttemptAttachment* PlannerMutationAcknowledgement::admissionAttachment() const
{
    return assessmentAdmission && assessmentAdmission->attachment ? &*assessmentAdmission->attachment : nullptr;
}

size_t qHash(const PlannerMutationAcknowledgement& a, size_t seed)
{
    return json::hashFields(plannerMutationAcknowledgementFields, a, seed);
}

// ---- payload ----

Payload Payload::resetProgress(QString setId, QString clientOperationId)
{
    return {ResetProgress{std::move(setId), std::move(clientOperationId)}};
}

Payload Payload::admitAssessment(QString setId, QString activityId, AssessmentActivityAdmissionInput input)
{
    return {AdmitAssessment{std::move(setId), std::move(activityId), std::move(input)}};
}

// The input may be absent only in this case. A completion without one is written without an
// "input" member and keyed as done with a legacy generation.
Payload Payload::complete(QString setId, QString taskId, std::optional<CompletePlanTaskInput> input)
{
    return {Complete{std::move(setId), std::move(taskId), std::move(input)}};
}

Payload Payload::finalize(QString setId, QString taskId, QString attemptId, FinalizePlanTaskAttemptInput input)
{
    return {Finalize{std::move(setId), std::move(taskId), std::move(attemptId), std::move(input)}};
}

Payload Payload::startTask(QString setId, QString taskId, StartPlanTaskInput input)
{
    return {StartTask{std::move(setId), std::move(taskId), std::move(input)}};
}

Payload Payload::startNext(QString setId, StartNextPlanTaskInput input)
{
    return {StartNext{std::move(setId), std::move(input)}};
}

Payload Payload::completionHandoff(QString setId, PlannerCompletionHandoffInput input)
{
    return {CompletionHandoff{std::move(setId), std::move(input)}};
}

Payload Payload::completeAndStartNext(QString setId, QString taskId, CompleteAndStartNextPlanTaskInput input)
{
    return {CompleteAndStartNext{std::move(setId), std::move(taskId), std::move(input)}};
}

Payload Payload::finalizeAndStartNext(QString setId, QString taskId, QString attemptId,
                                      FinalizePlanTaskAttemptAndStartNextInput input)
{
    return {FinalizeAndStartNext{std::move(setId), std::move(taskId), std::move(attemptId), std::move(input)}};
}

const QString& Payload::setId() const
{
    // Works only while every case has a setId member. The explicit return type keeps this a
    // reference into the payload; a deduced type would be a copy, and the returned reference would
    // dangle.
    return std::visit([](const auto& c) -> const QString& { return c.setId; }, value);
}

// Builds the key from what identifies the operation, not from the whole input: two completions
// that differ only in completedAt get the same key. The clientRequestId argument matters to the
// two start cases alone. Changing a word, the order of parts or a fallback gives the same
// operation a different key, and so a different id from idForOperationKey.
QString Payload::operationKey(const std::optional<QString>& clientRequestId) const
{
    return std::visit(
        Overloaded{
            [](const ResetProgress& c) { return joinedKey("reset"_L1, {c.setId, c.clientOperationId}); },
            [](const AdmitAssessment& c) {
                return joinedKey("admit-assessment"_L1, {c.setId, c.activityId, c.input.operationId});
            },
            [](const Complete& c) {
                const auto& input = c.input;
                // For set s1 and task t1, no input gives complete|s1|t1|done|generation:legacy,
                // and a skip in generation 3 gives complete|s1|t1|skipped|generation:3. Completing
                // and skipping the same task are thus separate operations.
                return joinedKey("complete"_L1,
                                 {c.setId, c.taskId, statusPart(input ? input->status : std::nullopt),
                                  generationPart(input ? input->observedProgressResetGeneration : std::nullopt)});
            },
            [](const Finalize& c) {
                return joinedKey("finalize"_L1,
                                 {c.setId, c.taskId, c.attemptId, generationPart(c.input.observedProgressResetGeneration)});
            },
            [&](const StartTask& c) {
                // The request id inside the input wins over the argument, and "default" stands in
                // when neither is set. An id that is present but empty is used as it is.
                const std::optional<QString>& request = c.input.clientRequestId ? c.input.clientRequestId : clientRequestId;
                return joinedKey("start-task"_L1, {c.setId, c.taskId, request.value_or(QStringLiteral("default"))});
            },
            [&](const StartNext& c) {
                // Nothing from the input enters this key, so without a request id all start-next
                // operations of set s1 share start-next|s1|default.
                return joinedKey("start-next"_L1, {c.setId, clientRequestId.value_or(QStringLiteral("default"))});
            },
            [](const CompletionHandoff& c) { return joinedKey("handoff"_L1, {c.setId, c.input.completionReceiptId}); },
            [](const CompleteAndStartNext& c) {
                // The word differs from that of a plain completion, so the two forms do not share
                // a key even for the same task, status and generation.
                return joinedKey("complete-handoff"_L1, {c.setId, c.taskId, statusPart(c.input.status),
                                                         generationPart(c.input.observedProgressResetGeneration)});
            },
            [](const FinalizeAndStartNext& c) {
                return joinedKey("finalize-handoff"_L1,
                                 {c.setId, c.taskId, c.attemptId, generationPart(c.input.observedProgressResetGeneration)});
            },
        },
        value);
}

// Gives the task this mutation marks as completed. A completion without input or status counts as
// done, and the finalize cases count regardless because no status is looked at. This and
// skipTaskId never both return a task; for the two complete cases exactly one of them does.
std::optional<QString> Payload::completionTaskId() const
{
    if (const auto* c = as<Complete>())
        return c->input && isSkip(c->input->status) ? std::nullopt : std::optional(c->taskId);
    if (const auto* c = as<CompleteAndStartNext>())
        return isSkip(c->input.status) ? std::nullopt : std::optional(c->taskId);
    if (const auto* c = as<Finalize>())
        return c->taskId;
    if (const auto* c = as<FinalizeAndStartNext>())
        return c->taskId;
    return std::nullopt;
}

// Applies the same skip test as completionTaskId with the outcome reversed, so a change to what
// counts as a skip belongs in isSkip, where both see it.
std::optional<QString> Payload::skipTaskId() const
{
    if (const auto* c = as<Complete>())
        return c->input && isSkip(c->input->status) ? std::optional(c->taskId) : std::nullopt;
    if (const auto* c = as<CompleteAndStartNext>())
        return isSkip(c->input.status) ? std::optional(c->taskId) : std::nullopt;
    return std::nullopt;
}

std::optional<qint64> Payload::observedProgressResetGeneration() const
{
    // The last, generic arm serves the cases whose input holds the generation directly. The named
    // arms win over it for the cases that have none or whose input may be absent. A new case
    // without such an input field will not compile until it has its own arm. The return types are
    // spelled out because std::visit needs the same one from every arm.
    return std::visit(Overloaded{
                          [](const ResetProgress&) -> std::optional<qint64> { return std::nullopt; },
                          [](const AdmitAssessment&) -> std::optional<qint64> { return std::nullopt; },
                          [](const StartNext&) -> std::optional<qint64> { return std::nullopt; },
                          [](const Complete& c) -> std::optional<qint64> {
                              return c.input ? c.input->observedProgressResetGeneration : std::nullopt;
                          },
                          [](const auto& c) -> std::optional<qint64> { return c.input.observedProgressResetGeneration; },
                      },
                      value);
}

// Works on a copy and leaves this payload unchanged. The record's creation time stands in for a
// missing completion time, so the result does not depend on when the call is made.
Payload Payload::backfillingCompletedAt(qint64 createdAtMs) const
{
    Payload filled = *this;
    auto fill = [&](std::optional<QString>& completedAt) {
        // A time already present is kept, even an empty text, so filling twice gives the same
        // result as filling once.
        if (!completedAt)
            completedAt = formatInternetDateTime(QDateTime::fromMSecsSinceEpoch(createdAtMs, QTimeZone::utc()),
                                                 DateTimePrecision::milliseconds);
    };
    // The catch-all at the end passes over every case not named here. A new case with a
    // completedAt would therefore compile and stay unfilled until it gets an arm.
    std::visit(Overloaded{
                   [&](Complete& c) {
                       // Without an input there is nowhere to put the time, so one is created. Its
                       // status "done" is what statusPart assumes for a missing input, which
                       // leaves the status part of the operation key as it was.
                       if (!c.input)
                           c.input = CompletePlanTaskInput{{.status = QStringLiteral("done")}};
                       fill(c.input->completedAt);
                   },
                   [&](Finalize& c) { fill(c.input.completedAt); },
                   [&](CompleteAndStartNext& c) { fill(c.input.completedAt); },
                   [&](FinalizeAndStartNext& c) { fill(c.input.completedAt); },
                   [](auto&) {},
               },
               filled.value);
    return filled;
}

Payload Payload::fromJson(const QJsonValue& value)
{
    const json::Reader outer(value);
    qsizetype found = -1;
    int count = 0;
    // Runs through all the names instead of stopping at the first hit, so that a second case in
    // the same object is noticed. Members with other names are not counted.
    for (qsizetype i = 0; i < qsizetype(caseNames.size()); ++i) {
        if (outer.contains(QLatin1StringView(caseNames[i]))) {
            found = i;
            ++count;
        }
    }
    // An object with no known case gives a count of 0, one with both "complete" and "finalize"
    // gives 2, and both are refused. Past this check, found is a valid index into caseNames.
    if (count != 1)
        throw DecodingError(DecodingError::Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."));
    const QLatin1StringView name(caseNames[found]);
    // Errors from inside the case object get the case name put in front of their key path, so a
    // bad setId is reported as lying within "complete", for example. Catching by reference lets
    // the bare throw pass on the amended error.
    try {
        const json::Reader in(outer.raw(name));
        auto text = [&](const char* key) { return in.required<QString>(QLatin1StringView(key)); };
        // The case numbers are positions in caseNames, and the default takes the last one, index
        // 8. A case added to the table needs its own number here, or it would be read as
        // finalizeAndStartNext.
        switch (found) {
        case 0: return resetProgress(text("setId"), text("clientOperationId"));
        case 1: {
            // Reading into locals, here and in the cases below, fixes the order in which fields
            // are checked. C++ leaves the order of evaluating call arguments open, so with two bad
            // fields the one reported could otherwise vary between compilers.
            QString setId = text("setId");
            QString activityId = text("activityId");
            return admitAssessment(setId, activityId, in.required<AssessmentActivityAdmissionInput>("input"));
        }
        case 2: {
            QString setId = text("setId");
            QString taskId = text("taskId");
            // The one case where a missing input is accepted, matching the writer, which leaves
            // the member out when there is none.
            return complete(setId, taskId, in.optional<CompletePlanTaskInput>("input"));
        }
        case 3: {
            QString setId = text("setId");
            QString taskId = text("taskId");
            QString attemptId = text("attemptId");
            return finalize(setId, taskId, attemptId, in.required<FinalizePlanTaskAttemptInput>("input"));
        }
        case 4: {
            QString setId = text("setId");
            QString taskId = text("taskId");
            return startTask(setId, taskId, in.required<StartPlanTaskInput>("input"));
        }
        case 5: {
            QString setId = text("setId");
            return startNext(setId, in.required<StartNextPlanTaskInput>("input"));
        }
        case 6: {
            QString setId = text("setId");
            return completionHandoff(setId, in.required<PlannerCompletionHandoffInput>("input"));
        }
        case 7: {
            QString setId = text("setId");
            QString taskId = text("taskId");
            return completeAndStartNext(setId, taskId, in.required<CompleteAndStartNextPlanTaskInput>("input"));
        }
        default: {
            QString setId = text("setId");
            QString taskId = text("taskId");
            QString attemptId = text("attemptId");
            return finalizeAndStartNext(setId, taskId, attemptId,
                                        in.required<FinalizePlanTaskAttemptAndStartNextInput>("input"));
        }
        }
    } catch (DecodingError& e) {
        e.prependKey(name);
        throw;
    }
}

namespace {
// The fields of the payload's case, inside the object named after the case.
template <class Out>
void writeCaseFields(const Payload& payload, Out& in)
{
    // Member names here must match those fromJson reads, since a record written by one is read
    // back by the other. Every case needs an arm, as there is no catch-all.
    std::visit(Overloaded{
                   [&](const Payload::ResetProgress& c) { in.set("setId", c.setId).set("clientOperationId", c.clientOperationId); },
                   [&](const Payload::AdmitAssessment& c) {
                       in.set("setId", c.setId).set("activityId", c.activityId).set("input", c.input);
                   },
                   [&](const Payload::Complete& c) {
                       // Leaves the member out when there is no input, so that reading it back
                       // again gives a completion without input.
                       in.set("setId", c.setId).set("taskId", c.taskId).setIfPresent("input", c.input);
                   },
                   [&](const Payload::Finalize& c) {
                       in.set("setId", c.setId).set("taskId", c.taskId).set("attemptId", c.attemptId).set("input", c.input);
                   },
                   [&](const Payload::StartTask& c) { in.set("setId", c.setId).set("taskId", c.taskId).set("input", c.input); },
                   [&](const Payload::StartNext& c) { in.set("setId", c.setId).set("input", c.input); },
                   [&](const Payload::CompletionHandoff& c) { in.set("setId", c.setId).set("input", c.input); },
                   [&](const Payload::CompleteAndStartNext& c) {
                       in.set("setId", c.setId).set("taskId", c.taskId).set("input", c.input);
                   },
                   [&](const Payload::FinalizeAndStartNext& c) {
                       in.set("setId", c.setId).set("taskId", c.taskId).set("attemptId", c.attemptId).set("input", c.input);
                   },
               },
               payload.value);
}
} // namespace

QJsonValue Payload::toJson() const
{
    json::Writer in;
    writeCaseFields(*this, in);
    // Wraps the fields in an object with a single member named after the case, for example
    // {"startNext":{"setId":...,"input":...}}, which is the one-key shape fromJson insists on.
    return json::Writer().setRaw(QLatin1StringView(caseNames[value.index()]), in.value()).value();
}

void Payload::toJson(json::CompactWriter& out) const
{
    // Yields the same shape as the QJsonValue route, but the nested object is written through the
    // callback instead of being built first as a value.
    out.setObject(QLatin1StringView(caseNames[value.index()]), [&](json::CompactWriter& in) { writeCaseFields(*this, in); });
}

size_t qHash(const Payload& payload, size_t seed)
{
    // Mixing in the case index separates cases that hold the same kinds of fields, such as a
    // StartNext and a CompletionHandoff for one set. The result then seeds the hash of the fields.
    seed = qHashMulti(seed, payload.value.index());
    return std::visit(Overloaded{
                          [&](const Payload::ResetProgress& c) { return qHashMulti(seed, c.setId, c.clientOperationId); },
                          [&](const Payload::AdmitAssessment& c) {
                              return qHashMulti(seed, c.setId, c.activityId, c.input);
                          },
                          [&](const Payload::Complete& c) { return qHashMulti(seed, c.setId, c.taskId, hashOptional(c.input)); },
                          [&](const Payload::Finalize& c) {
                              return qHashMulti(seed, c.setId, c.taskId, c.attemptId, c.input);
                          },
                          [&](const Payload::StartTask& c) { return qHashMulti(seed, c.setId, c.taskId, c.input); },
                          [&](const Payload::StartNext& c) { return qHashMulti(seed, c.setId, c.input); },
                          [&](const Payload::CompletionHandoff& c) { return qHashMulti(seed, c.setId, c.input); },
                          [&](const Payload::CompleteAndStartNext& c) {
                              return qHashMulti(seed, c.setId, c.taskId, c.input);
                          },
                          [&](const Payload::FinalizeAndStartNext& c) {
                              return qHashMulti(seed, c.setId, c.taskId, c.attemptId, c.input);
                          },
                      },
                      payload.value);
}

// ---- record ----

PlannerMutationJournalRecord PlannerMutationJournalRecord::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    PlannerMutationJournalRecord record;
    record.id = in.required<QString>("id");
    // The sequence is decoded from its raw value by a separate function, which is not given the
    // key, so the key is added to the error here.
    try {
        record.sequence = journal::decodeSequence(in.raw("sequence"));
    } catch (DecodingError& e) {
        e.prependKey(QStringLiteral("sequence"));
        throw;
    }
    record.createdAtMs = in.required<qint64>("createdAtMs");
    // A record without an attemptCount reads as never attempted, and one without a deliveryState
    // below reads as pending.
    record.attemptCount = in.value<qint64>("attemptCount", 0);
    record.lastAttemptAtMs = in.optional<qint64>("lastAttemptAtMs");
    record.lastError = in.optional<QString>("lastError");
    record.deliveryState = in.value<DeliveryState>("deliveryState", DeliveryState::pending);
    record.acknowledgement = in.optional<PlannerMutationAcknowledgement>("acknowledgement");
    record.selectedSuccessor = in.optional<SubjectPlanTask>("selectedSuccessor");
    // A payload that is missing or does not decode fails the whole record; there is no partly read
    // result.
    record.payload = in.required<Payload>("payload");
    return record;
}

namespace {
// Serves both toJson overloads, so a member added here reaches both forms. It needs a matching
// line in fromJson to survive a round trip.
template <class Out>
void writeFields(const PlannerMutationJournalRecord& r, Out& out)
{
    // The raw sequence must stay the counterpart of journal::decodeSequence. The attempt count and
    // delivery state are written even when they equal the defaults used in reading; only the
    // optional members are left out when absent.
    out.set("id", r.id)
        .setRaw("sequence", journal::encodeSequence(r.sequence))
        .set("createdAtMs", r.createdAtMs)
        .set("attemptCount", r.attemptCount)
        .setIfPresent("lastAttemptAtMs", r.lastAttemptAtMs)
        .setIfPresent("lastError", r.lastError)
        .set("deliveryState", r.deliveryState)
        .setIfPresent("acknowledgement", r.acknowledgement)
        .setIfPresent("selectedSuccessor", r.selectedSuccessor)
        .set("payload", r.payload);
}
} // namespace

QJsonValue PlannerMutationJournalRecord::toJson() const
{
    json::Writer out;
    writeFields(*this, out);
    return out.value();
}

void PlannerMutationJournalRecord::toJson(json::CompactWriter& out) const
{
    writeFields(*this, out);
}

// The same key always gives the same id, and different keys give different ids, because base64url
// is reversible. For example, reset|s1|op1 becomes planner-mutation:cmVzZXR8czF8b3Ax. The encoding
// keeps bars, slashes and non-ASCII characters of the key out of the id, and its plain ASCII
// output makes fromLatin1 lossless.
QString PlannerMutationJournalRecord::idForOperationKey(const QString& operationKey)
{
    return QStringLiteral("planner-mutation:") + QString::fromLatin1(text::base64UrlEncode(operationKey.toUtf8()));
}

// Points into this record's acknowledgement, so replacing or clearing the acknowledgement
// invalidates the pointer.
const PlanTaskAttemptAttachment* PlannerMutationJournalRecord::admissionAttachment() const
{
    return acknowledgement ? acknowledgement->admissionAttachment() : nullptr;
}

// Looks in a fixed order: the payload's own generation, then the admission's attachment, then the
// chosen successor. If the payload says 4 and the attachment 5, the answer is 4. The payload is
// tested for presence, not for a non-zero value, so an observed 0 also wins.
std::optional<qint64> PlannerMutationJournalRecord::knownProgressResetGeneration() const
{
    if (const auto observed = payload.observedProgressResetGeneration())
        return observed;
    // An attachment ends the search: its value is returned without consulting the successor.
    if (const auto* attachment = admissionAttachment())
        return attachment->progressResetGeneration;
    if (selectedSuccessor)
        return selectedSuccessor->observedProgressResetGeneration;
    return std::nullopt;
}

size_t qHash(const PlannerMutationJournalRecord& r, size_t seed)
{
    // Delivery details such as the attempt count are part of the hash, so a record changes its
    // hash with each recorded attempt and must not be altered while it serves as a key in a hash
    // container. This first result seeds the second step, which adds the remaining members.
    seed = qHashMulti(seed, r.id, r.sequence, r.createdAtMs, r.attemptCount, hashOptional(r.lastAttemptAtMs),
                      hashOptional(r.lastError), toRaw(r.deliveryState));
    return qHashMulti(seed, hashOptional(r.acknowledgement), hashOptional(r.selectedSuccessor), r.payload);
}

} // namespace sorvel
