#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QHash>
#include <QString>

// The words the plan is written in. Open vocabularies are RawEnum values: a string this build does
// not know reads as `unknown` and keeps its text, which is written back unchanged. The finish-by
// status and the review schedule mode read an unknown string as a plain `unknown` written back as
// "unknown". Every one of them fails only on a JSON value that is not a string.
namespace sorvel {

// Hash by case and, for `unknown`, by the text it carries.
template <LenientStringEnum E>
size_t qHash(const RawEnum<E>& value, size_t seed = 0)
{
    if (value.value == sorvelEnumFallback(E{}))
        return qHashMulti(seed, int(value.value), value.raw);
    return qHashMulti(seed, int(value.value));
}

enum class PlanTaskKindCase {
    read_section,
    review_flashcards,
    quiz,
    understanding_check,
    thinking_check,
    practice_set,
    chat_reflection,
    unknown
};
SORVEL_ENUM_STRINGS(PlanTaskKindCase, {PlanTaskKindCase::read_section, "read_section"},
                    {PlanTaskKindCase::review_flashcards, "review_flashcards"}, {PlanTaskKindCase::quiz, "quiz"},
                    {PlanTaskKindCase::understanding_check, "understanding_check"},
                    {PlanTaskKindCase::thinking_check, "thinking_check"},
                    {PlanTaskKindCase::practice_set, "practice_set"},
                    {PlanTaskKindCase::chat_reflection, "chat_reflection"})
SORVEL_ENUM_FALLBACK(PlanTaskKindCase, PlanTaskKindCase::unknown)
// What kind of work a plan task is.
using PlanTaskKind = RawEnum<PlanTaskKindCase>;

enum class PlanTaskStatusCase { todo, done, skipped, unknown };
SORVEL_ENUM_STRINGS(PlanTaskStatusCase, {PlanTaskStatusCase::todo, "todo"}, {PlanTaskStatusCase::done, "done"},
                    {PlanTaskStatusCase::skipped, "skipped"})
SORVEL_ENUM_FALLBACK(PlanTaskStatusCase, PlanTaskStatusCase::unknown)
using PlanTaskStatus = RawEnum<PlanTaskStatusCase>;

enum class CognitiveLevelCase { knowledge, understanding, thinking, unknown };
SORVEL_ENUM_STRINGS(CognitiveLevelCase, {CognitiveLevelCase::knowledge, "knowledge"},
                    {CognitiveLevelCase::understanding, "understanding"}, {CognitiveLevelCase::thinking, "thinking"})
SORVEL_ENUM_FALLBACK(CognitiveLevelCase, CognitiveLevelCase::unknown)
// The level a task or question trains: remember, understand, apply.
using CognitiveLevel = RawEnum<CognitiveLevelCase>;

enum class SubjectPlanPhaseCase { coverage, review, unknown };
SORVEL_ENUM_STRINGS(SubjectPlanPhaseCase, {SubjectPlanPhaseCase::coverage, "coverage"},
                    {SubjectPlanPhaseCase::review, "review"})
SORVEL_ENUM_FALLBACK(SubjectPlanPhaseCase, SubjectPlanPhaseCase::unknown)
// First pass over the material, then review up to the exam.
using SubjectPlanPhase = RawEnum<SubjectPlanPhaseCase>;

enum class SubjectPlanStatusCase { stable, provisional, at_risk, blocked, unknown };
SORVEL_ENUM_STRINGS(SubjectPlanStatusCase, {SubjectPlanStatusCase::stable, "stable"},
                    {SubjectPlanStatusCase::provisional, "provisional"}, {SubjectPlanStatusCase::at_risk, "at_risk"},
                    {SubjectPlanStatusCase::blocked, "blocked"})
SORVEL_ENUM_FALLBACK(SubjectPlanStatusCase, SubjectPlanStatusCase::unknown)
using SubjectPlanStatus = RawEnum<SubjectPlanStatusCase>;

// How a source or focus stands against its finish-by date. A question bank paces to the exam.
enum class PlanFinishByStatus { onTrack, late, overdue, bank, unknown };
SORVEL_ENUM_STRINGS(PlanFinishByStatus, {PlanFinishByStatus::onTrack, "on_track"}, {PlanFinishByStatus::late, "late"},
                    {PlanFinishByStatus::overdue, "overdue"}, {PlanFinishByStatus::bank, "bank"},
                    {PlanFinishByStatus::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(PlanFinishByStatus, PlanFinishByStatus::unknown)
inline size_t qHash(PlanFinishByStatus status, size_t seed = 0) { return qHash(toRaw(status), seed); }

// Reviews gather on the weekly review day, or come due every day.
enum class PlanReviewScheduleMode { weekly, daily, unknown };
SORVEL_ENUM_STRINGS(PlanReviewScheduleMode, {PlanReviewScheduleMode::weekly, "weekly"},
                    {PlanReviewScheduleMode::daily, "daily"}, {PlanReviewScheduleMode::unknown, "unknown"})
SORVEL_ENUM_FALLBACK(PlanReviewScheduleMode, PlanReviewScheduleMode::unknown)
inline size_t qHash(PlanReviewScheduleMode mode, size_t seed = 0) { return qHash(toRaw(mode), seed); }

} // namespace sorvel
