/*
 * Converts the plan task request bodies to and from JSON and hashes them, all from one field
 * listing per body. A visitFields overload walks a body's fields and hands each key and field to a
 * visitor: Read fills the field, Write puts it out, Hash mixes it into a seed. The macro near the
 * end ties these walks to each type's public functions. A field left out of its listing is
 * therefore neither read, written nor hashed, though a defaulted comparison would still see it.
 * The last functions build combined bodies and the handoff body from other records.
 */
#include "SorvelDomain/Plan/PlanInputs.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <array>
#include <concepts>
#include <tuple>
#include <utility>

// Each body is a row of field groups, and one visit of its fields reads, writes or hashes it. A
// group names its keys once, beside a tie of the fields in the same order; bodies that share a
// group (a completion and a complete-and-start-next, say) share its keys and can copy it whole.
namespace sorvel {

namespace {

// Matches one exact type, const or not. Reading passes a mutable record while writing and hashing
// pass a const one, so a single visitFields overload serves all three, and bodies that share
// fields cannot be mistaken for each other.
template <class R, class T>
concept Is = std::same_as<std::remove_const_t<R>, T>;

// Lets the visitors choose at compile time between the optional and the plain handling of a field.
template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

// A missing key or null reads as absent; a present value must have its JSON type.
struct Read {
    const json::Reader& in;
    template <class T>
    void operator()(const char* key, T& field) const
    {
        // The field's own type decides whether its key may be missing, so changing a member to or
        // from std::optional also changes what the body accepts.
        if constexpr (isOptional<T>)
            field = in.optional<typename T::value_type>(QLatin1StringView(key));
        else
            field = in.required<T>(QLatin1StringView(key));
    }
};

// An absent field is left out, never written as null. To a json::Writer or a json::CompactWriter.
template <class Out>
struct Write {
    Out& out;
    template <class T>
    void operator()(const char* key, const T& field) const
    {
        if constexpr (isOptional<T>)
            out.setIfPresent(QLatin1StringView(key), field);
        else
            out.set(QLatin1StringView(key), field);
    }
};

// Every field in order, an absent one apart from every value.
struct Hash {
    // Refers to the caller's running seed, so each visited field builds on the ones before it and
    // the visit order is part of the hash.
    size_t& seed;
    template <class T>
    void operator()(const char*, const T& field) const
    {
        if constexpr (isOptional<T>)
            seed = qHash(hashOptional(field), seed);
        else
            seed = qHashMulti(seed, field);
    }
};

// The fields arrive as a tuple of references made by std::tie. Copying the tuple copies no field,
// and Read assigns straight into the record through it.
template <size_t N, class Fields, class Visit>
void visitGroup(const std::array<const char*, N>& keys, Fields fields, Visit& visit)
{
    // Catches a key or field added on one side only. It cannot catch two entries in a different
    // order, which would silently store one field under another's key.
    static_assert(std::tuple_size_v<Fields> == N);
    [&]<size_t... I>(std::index_sequence<I...>) { (visit(keys[I], std::get<I>(fields)), ...); }
    (std::make_index_sequence<N>());
}

// ---- field groups ----

constexpr std::array<const char*, 4> startKeys{"startedAt", "clientStartedAt", "clientSource", "clientRequestId"};
// With auto& the tie holds const references for a const record and mutable ones otherwise. The
// order must follow startKeys.
auto startFields(auto& r) { return std::tie(r.startedAt, r.clientStartedAt, r.clientSource, r.clientRequestId); }

// A start-next inside a combined body names its start time nextStartedAt.
constexpr std::array<const char*, 5> startNextKeys{"startNext", "nextStartedAt", "clientStartedAt", "clientSource",
                                                   "clientRequestId"};
// The separate name is needed because the combined bodies are flat objects whose completion or
// finalize group already uses startedAt for the task being finished.
auto startNextFields(auto& r)
{
    return std::tie(r.startNext, r.nextStartedAt, r.clientStartedAt, r.clientSource, r.clientRequestId);
}

// Already includes observedProgressResetGeneration, so a body that uses this group must not visit
// that key again. The start group lacks it, and bodies built on that group add it themselves where
// they carry it.
constexpr std::array<const char*, 8> completionKeys{"status",        "completedAt",   "startedAt",
                                                    "actualDurationMs", "actualSeconds", "actualMinutes",
                                                    "evidence",      "observedProgressResetGeneration"};
auto completionFields(auto& r)
{
    return std::tie(r.status, r.completedAt, r.startedAt, r.actualDurationMs, r.actualSeconds, r.actualMinutes,
                    r.evidence, r.observedProgressResetGeneration);
}

constexpr std::array<const char*, 24> finalizeKeys{
    "completedAt",       "startedAt",          "actualDurationMs",
    "actualSeconds",     "actualMinutes",      "quizId",
    "attemptId",         "attemptSessionId",   "attemptResetEpoch",
    "runId",             "artifactId",         "artifactSpecHash",
    "requiredQuestionIds", "questionCount",    "submittedQuestionCount",
    "submittedQuestionIds", "accuracy",        "minutesSpent",
    "targetCount",       "taskRevision",       "timerSource",
    "timerReliability",  "readingTimingSource", "observedProgressResetGeneration"};
// Must list the fields in the order of finalizeKeys. Many neighbours are likely to look alike,
// such as the three actual durations, so a new field should go to the same position in both lists.
auto finalizeFields(auto& r)
{
    return std::tie(r.completedAt, r.startedAt, r.actualDurationMs, r.actualSeconds, r.actualMinutes, r.quizId,
                    r.attemptId, r.attemptSessionId, r.attemptResetEpoch, r.runId, r.artifactId, r.artifactSpecHash,
                    r.requiredQuestionIds, r.questionCount, r.submittedQuestionCount, r.submittedQuestionIds,
                    r.accuracy, r.minutesSpent, r.targetCount, r.taskRevision, r.timerSource, r.timerReliability,
                    r.readingTimingSource, r.observedProgressResetGeneration);
}

// ---- the bodies, field by field in table order ----

void visitFields(Is<PlanTaskCompletionEvidence> auto& r, auto& visit)
{
    // These keys belong to this body alone, so they stay local to its visit. Several names also
    // occur in finalizeKeys, but the two tables are independent and a change to one does not reach
    // the other.
    static constexpr std::array<const char*, 15> keys{
        "actualDurationMs", "actualSeconds",     "minutesSpent",     "questionCount", "submittedQuestionCount",
        "submittedQuestionIds", "accuracy",      "wordCount",        "reviewedCardCount", "targetCount",
        "quizId",           "artifactSpecHash",  "taskRevision",     "timerSource",   "timerReliability"};
    visitGroup(keys,
               std::tie(r.actualDurationMs, r.actualSeconds, r.minutesSpent, r.questionCount, r.submittedQuestionCount,
                        r.submittedQuestionIds, r.accuracy, r.wordCount, r.reviewedCardCount, r.targetCount, r.quizId,
                        r.artifactSpecHash, r.taskRevision, r.timerSource, r.timerReliability),
               visit);
}

// returnSnapshot is visited here and not in the shared group, which keeps it out of the combined
// body that also uses completionKeys.
void visitFields(Is<CompletePlanTaskInput> auto& r, auto& visit)
{
    visitGroup(completionKeys, completionFields(r), visit);
    visit("returnSnapshot", r.returnSnapshot);
}

void visitFields(Is<StartPlanTaskInput> auto& r, auto& visit)
{
    visitGroup(startKeys, startFields(r), visit);
    visit("observedProgressResetGeneration", r.observedProgressResetGeneration);
}

// Unlike the plain start above, this body carries no observedProgressResetGeneration.
void visitFields(Is<StartNextPlanTaskInput> auto& r, auto& visit) { visitGroup(startKeys, startFields(r), visit); }

void visitFields(Is<PlannerCompletionHandoffInput> auto& r, auto& visit)
{
    visit("completionReceiptId", r.completionReceiptId);
    visit("intent", r.intent);
    visitGroup(startKeys, startFields(r), visit);
    visit("observedProgressResetGeneration", r.observedProgressResetGeneration);
}

// Both groups land in one flat object, so their keys must not overlap: the finished task's start
// is startedAt, the next task's is nextStartedAt.
void visitFields(Is<CompleteAndStartNextPlanTaskInput> auto& r, auto& visit)
{
    visitGroup(completionKeys, completionFields(r), visit);
    visitGroup(startNextKeys, startNextFields(r), visit);
}

void visitFields(Is<FinalizePlanTaskAttemptInput> auto& r, auto& visit)
{
    visitGroup(finalizeKeys, finalizeFields(r), visit);
    visit("returnSnapshot", r.returnSnapshot);
}

void visitFields(Is<FinalizePlanTaskAttemptAndStartNextInput> auto& r, auto& visit)
{
    visitGroup(finalizeKeys, finalizeFields(r), visit);
    visitGroup(startNextKeys, startNextFields(r), visit);
}

// The record is local and is returned only after the full visit, so an error thrown by the reader
// leaves the caller without a half-filled body.
template <class R>
R decodeFields(const QJsonValue& value)
{
    const json::Reader in(value);
    R record;
    Read read{in};
    visitFields(record, read);
    return record;
}

template <class R>
QJsonValue encodeFields(const R& record)
{
    json::Writer out;
    Write<json::Writer> write{out};
    visitFields(record, write);
    return out.value();
}

// Adds the fields to a writer the caller owns and returns no value; it uses the same visit as
// encodeFields, so the two forms carry the same keys.
template <class R>
void writeFields(const R& record, json::CompactWriter& out)
{
    Write<json::CompactWriter> write{out};
    visitFields(record, write);
}

// The visitor holds a reference to the by-value seed parameter, so after the visit that parameter
// is the finished hash.
template <class R>
size_t hashFields(const R& record, size_t seed)
{
    Hash hash{seed};
    visitFields(record, hash);
    return seed;
}

} // namespace

// Defines the four coding functions of one body. A type listed below needs a visitFields overload
// above and matching declarations in its class.
#define SORVEL_PLAN_INPUT_CODING(Type)                                                                   \
    Type Type::fromJson(const QJsonValue& value) { return decodeFields<Type>(value); }                   \
    QJsonValue Type::toJson() const { return encodeFields(*this); }                                      \
    void Type::toJson(json::CompactWriter& out) const { writeFields(*this, out); }                       \
    size_t qHash(const Type& input, size_t seed) { return hashFields(input, seed); }

SORVEL_PLAN_INPUT_CODING(PlanTaskCompletionEvidence)
SORVEL_PLAN_INPUT_CODING(CompletePlanTaskInput)
SORVEL_PLAN_INPUT_CODING(StartPlanTaskInput)
SORVEL_PLAN_INPUT_CODING(StartNextPlanTaskInput)
SORVEL_PLAN_INPUT_CODING(PlannerCompletionHandoffInput)
SORVEL_PLAN_INPUT_CODING(CompleteAndStartNextPlanTaskInput)
SORVEL_PLAN_INPUT_CODING(FinalizePlanTaskAttemptInput)
SORVEL_PLAN_INPUT_CODING(FinalizePlanTaskAttemptAndStartNextInput)

#undef SORVEL_PLAN_INPUT_CODING

namespace {

// Four of the five arguments have the same type, so swapping two would still compile. The named
// initialisers fix where each one goes here; callers must keep to the parameter order.
PlanTaskStartNextFields startNextOf(std::optional<bool> startNext, std::optional<QString> nextStartedAt,
                                    std::optional<QString> clientStartedAt, std::optional<QString> clientSource,
                                    std::optional<QString> clientRequestId)
{
    return {.startNext = startNext,
            .nextStartedAt = std::move(nextStartedAt),
            .clientStartedAt = std::move(clientStartedAt),
            .clientSource = std::move(clientSource),
            .clientRequestId = std::move(clientRequestId)};
}

} // namespace

// Copies the completion's shared fields and adds the start-next ones. A returnSnapshot set on the
// completion does not reach the combined body's JSON, because its visit has no such key.
CompleteAndStartNextPlanTaskInput CompleteAndStartNextPlanTaskInput::fromCompletion(
    const CompletePlanTaskInput& complete, std::optional<bool> startNext, std::optional<QString> nextStartedAt,
    std::optional<QString> clientStartedAt, std::optional<QString> clientSource, std::optional<QString> clientRequestId)
{
    return {complete, startNextOf(startNext, std::move(nextStartedAt), std::move(clientStartedAt),
                                  std::move(clientSource), std::move(clientRequestId))};
}

// The counterpart of fromCompletion for a finalized attempt: the shared fields are copied whole,
// and here too returnSnapshot is not among the keys the combined body writes.
FinalizePlanTaskAttemptAndStartNextInput FinalizePlanTaskAttemptAndStartNextInput::fromFinalization(
    const FinalizePlanTaskAttemptInput& finalize, std::optional<bool> startNext, std::optional<QString> nextStartedAt,
    std::optional<QString> clientStartedAt, std::optional<QString> clientSource, std::optional<QString> clientRequestId)
{
    return {finalize, startNextOf(startNext, std::move(nextStartedAt), std::move(clientStartedAt),
                                  std::move(clientSource), std::move(clientRequestId))};
}

// Gives a body only when there is a receipt to hand off. The caller passes in the time, so the
// result depends on nothing but the arguments and this record.
std::optional<PlannerCompletionHandoffInput>
PlannerLaunchContinuation::handoffInput(const std::optional<QString>& clientSource, const QDateTime& now) const
{
    if (!completionReceiptId)
        return std::nullopt;
    // A receipt of blanks counts as none, and the trimmed text is what gets sent: " r1 " goes out
    // as "r1".
    QString receiptId = text::trimmed(*completionReceiptId);
    if (receiptId.isEmpty())
        return std::nullopt;
    // startedAt stays empty and so is left out of the JSON; the time goes into clientStartedAt
    // alone. clientRequestId is taken from this record and not made anew, so repeated calls on the
    // same continuation carry the same id.
    return PlannerCompletionHandoffInput{.completionReceiptId = std::move(receiptId),
                                         .intent = intent,
                                         .startedAt = std::nullopt,
                                         .clientStartedAt = formatInternetDateTime(now, DateTimePrecision::seconds),
                                         .clientSource = clientSource,
                                         .clientRequestId = clientRequestId,
                                         .observedProgressResetGeneration = observedProgressResetGeneration};
}

// Written by hand because the continuation is not one of the visited bodies. It includes setId,
// which the handoff body does not carry, so continuations of different sets normally hash apart.
size_t qHash(const PlannerLaunchContinuation& c, size_t seed)
{
    seed = qHashMulti(seed, c.setId);
    seed = qHash(hashOptional(c.completionReceiptId), seed);
    seed = qHashMulti(seed, c.clientRequestId, c.intent);
    return qHash(hashOptional(c.observedProgressResetGeneration), seed);
}

} // namespace sorvel
