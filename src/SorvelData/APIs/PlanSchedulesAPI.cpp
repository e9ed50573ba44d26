/*
 * Sends the planner's configuration, focus and schedule requests through RestService and turns
 * known refusals into typed errors. Each write builds its JSON body, sends it and decodes the
 * reply; most of them catch HTTPError and pick a more telling exception by status, error code and
 * body. A refusal that matches no case is rethrown unchanged, so callers must still expect
 * HTTPError. The methods are const and keep no state between calls, and apart from the structure
 * reads they change data on the server.
 */
#include "SorvelData/APIs/PlanSchedulesAPI.h"

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>

namespace sorvel {

namespace {

const QString learningPlanConfigPath = QStringLiteral("learning-plan-config");
// Two reads share this route and decode different parts of the reply: fetchPlanStructure takes the
// study focuses, fetchSectionStructure the expected sources.
const QString structurePath = QStringLiteral("flashcard-set/${flashcardSetId}/plan/structure");

// The context must stay the same as in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and the source text is shown.
QString translated(const char* text)
{
    return QCoreApplication::translate("Plan", text);
}

// {"<key>": [each patch in its own form]}.
template <class Patch>
QByteArray patchesBody(const json::Key& key, const QList<Patch>& patches)
{
    // For the key "sections" and two patches this gives {"sections":[{...},{...}]}; an empty list
    // still gives an empty array.
    QJsonArray list;
    for (const Patch& patch : patches)
        list.append(patch.toJson());
    return json::toCompactJson(json::Writer().setRaw(key, list).value());
}

// The refusal mapping of the schedule writes, in order: a route not offered, an app too old, the
// first issue's sentence, a conflict with another device, the server's own sentence. Called from
// the handler of `error`; anything else rethrows it.
template <class Unavailable>
[[noreturn]] void throwScheduleRefusal(const HTTPError& error, bool sectionWrite, const char* conflictText)
{
    // A 404 has two meanings. If its body reports that something is absent, the route itself
    // exists, so the error goes on to the later steps and may end as the server's own sentence.
    if (error.statusCode == 404 && !NotFoundWire::reportsAbsence(error.body))
        throw Unavailable();
    // Rethrown as the original HTTPError before the sentence steps, so that the code stays
    // readable to whoever handles a retired app. A bare throw needs an exception being handled;
    // called outside a catch block, this function would end the program.
    if (error.code == HTTPError::plannerProtocolRetiredCode)
        throw;
    // Just the first code is looked up. If it has no sentence here, later codes are not tried and
    // the error falls through to the server's message.
    if (error.statusCode == 400) {
        const auto codes = SourceScheduleIssues::codesOf(error.body);
        if (codes && !codes->isEmpty())
            if (const auto text = PlanSchedulesAPI::scheduleRefusalText(codes->first(), sectionWrite))
                throw ServerRejectionError(400, *text);
    }
    // Tested before the server's message, so this conflict gets the caller's own text even when
    // the reply carries a sentence. A 409 with another code moves on.
    if (error.statusCode == 409 && error.code == QLatin1String("structure_conflict"))
        throw ServerRejectionError(409, translated(conflictText));
    if (const auto sentence = error.serverMessage())
        throw ServerRejectionError(sentence->first, sentence->second);
    throw;
}

} // namespace

// ---- bodies ----

QJsonValue PlanSchedulesAPI::UpdateLearningPlanSettingsInput::toJson() const
{
    json::Writer out;
    out.set("version", version).set("setId", setId).set("expectedPlannerInputRevision", expectedPlannerInputRevision);
    // Left out of the body when unset, as opposed to being written as null.
    if (learningPlanConfig)
        out.setRaw("learningPlanConfig", learningPlanConfig->toJson());
    return out.setIfPresent("targetNewCardsPerDay", targetNewCardsPerDay).value();
}

namespace {
// Ties the wire names to the members, so renaming a string here changes the request while renaming
// a member does not. The exam date, set and time zone are required; the review start date may be
// missing.
constexpr auto updateLearningPlanScheduleInputFields = json::fields(
    json::required("setId", &PlanSchedulesAPI::UpdateLearningPlanScheduleInput::setId),
    json::required("examDate", &PlanSchedulesAPI::UpdateLearningPlanScheduleInput::examDate),
    json::optional("reviewStartDate", &PlanSchedulesAPI::UpdateLearningPlanScheduleInput::reviewStartDate),
    json::required("timeZone", &PlanSchedulesAPI::UpdateLearningPlanScheduleInput::timeZone));
} // namespace

QJsonValue PlanSchedulesAPI::UpdateLearningPlanScheduleInput::toJson() const
{
    return json::encodeFields(updateLearningPlanScheduleInputFields, *this);
}

namespace {
constexpr auto anchorExamBasisInputFields = json::fields(
    json::required("setId", &PlanSchedulesAPI::AnchorExamBasisInput::setId),
    json::required("examDate", &PlanSchedulesAPI::AnchorExamBasisInput::examDate),
    json::optional("reviewStartDate", &PlanSchedulesAPI::AnchorExamBasisInput::reviewStartDate),
    json::required("curriculumInput", &PlanSchedulesAPI::AnchorExamBasisInput::curriculumInput),
    json::required("timeZone", &PlanSchedulesAPI::AnchorExamBasisInput::timeZone));
} // namespace

QJsonValue PlanSchedulesAPI::AnchorExamBasisInput::toJson() const
{
    return json::encodeFields(anchorExamBasisInputFields, *this);
}

// ---- learning plan configuration ----

LearningPlanSettingsSnapshot PlanSchedulesAPI::updateLearningPlanSettings(const UpdateLearningPlanSettingsInput& input) const
{
    try {
        return rest.send<LearningPlanSettingsSnapshot>(learningPlanConfigPath, HTTPMethod::post,
                                                       json::toCompactJson(input.toJson()));
    } catch (const HTTPError& error) {
        // Declared outside the inner try so that the conflict is thrown after decoding is over. A
        // body that does not decode leaves it empty, and the DecodingError is dropped in favour of
        // the refusal that caused it.
        std::optional<LearningPlanSettingsSnapshot> current;
        if (error.statusCode == 409 && error.body) {
            try {
                current = LearningPlanSettingsSnapshot::fromJson(json::parseOrThrow(*error.body));
            } catch (const DecodingError&) {
            }
        }
        if (current)
            throw LearningPlanSettingsConflict(*current);
        // The inner handler has finished by now, so this rethrows the HTTPError and not the
        // DecodingError.
        throw;
    }
}

void PlanSchedulesAPI::updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                                  const std::optional<QString>& reviewStartDate, const QString& timeZone) const
{
    // Posts to the same route as the settings and the basis; the three requests differ by the
    // fields in their bodies. Refusals are not mapped here.
    const UpdateLearningPlanScheduleInput body{setId, examDate, reviewStartDate, timeZone};
    rest.send<UpdateLearningPlanScheduleResponse>(learningPlanConfigPath, HTTPMethod::post,
                                                  json::toCompactJson(body.toJson()));
}

void PlanSchedulesAPI::anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis,
                                               const QString& timeZone) const
{
    // The basis must hold the exam alternative. With another one std::get throws
    // std::bad_variant_access, before anything is sent and outside the mapping below.
    const auto& exam = std::get<LearningPlanBasis::Exam>(basis.basis);
    const AnchorExamBasisInput body{setId, exam.examDate, exam.reviewStartDate, exam.curriculumInput, timeZone};
    try {
        rest.send<AnchorLearningPlanBasisResponse>(learningPlanConfigPath, HTTPMethod::post,
                                                   json::toCompactJson(body.toJson()));
    } catch (const HTTPError& error) {
        // An empty result means the refusal has nothing to show the learner, and the original
        // error goes on.
        if (auto rejection = ServerRejectionError::fromRefusal(error))
            throw *rejection;
        throw;
    }
}

// ---- study focuses ----

StudyFocuses PlanSchedulesAPI::fetchPlanStructure(const QString& flashcardSetId) const
{
    return rest.send<StudyFocuses>(structurePath, HTTPMethod::get, std::nullopt, PlanAPI::subjectParams(flashcardSetId));
}

StudyFocuses PlanSchedulesAPI::saveStudyFocuses(const QString& flashcardSetId, const StudyFocusesWrite& write) const
{
    try {
        return rest.send<StudyFocuses>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/focuses"),
                                       HTTPMethod::put, json::toCompactJson(write.toJson()),
                                       PlanAPI::subjectParams(flashcardSetId));
    } catch (const HTTPError& error) {
        // The status is optional, and the switch below reads it without a further check, so an
        // error without one must leave here.
        if (!error.statusCode)
            throw;
        switch (*error.statusCode) {
        case 400:
            // All codes are passed on, unlike the schedule writes, which use the first. A 400
            // without readable codes leaves the switch and is rethrown.
            if (const auto codes = SourceScheduleIssues::codesOf(error.body); codes && !codes->isEmpty())
                throw StudyFocusesSaveError::rejected(*codes);
            break;
        case 404:
            // As with the schedules, a 404 that reports an absence is no sign of a missing route
            // and stays an HTTPError.
            if (!NotFoundWire::reportsAbsence(error.body))
                throw StudyFocusesSaveError::unavailable();
            break;
        case 409:
            // The reply may carry the list that won. It is read when the body parses to a JSON
            // object; with a missing or unparsable body the caller still learns of the change, but
            // gets neither focuses nor digest and has to fetch them itself.
            if (error.code == QLatin1String("focuses_changed")) {
                std::optional<StudyFocuses> current;
                if (const auto parsed = error.body ? json::parse(*error.body) : std::nullopt; parsed && parsed->isObject())
                    current = StudyFocuses::fromJson(*parsed);
                if (current)
                    throw StudyFocusesSaveError::changed(current->focuses, current->digest);
                throw StudyFocusesSaveError::changed(std::nullopt, std::nullopt);
            }
            // The same error as a changed list, with nothing attached, since this code's body is
            // not read for focuses.
            if (error.code == QLatin1String("structure_conflict"))
                throw StudyFocusesSaveError::changed(std::nullopt, std::nullopt);
            break;
        }
        throw;
    }
}

// ---- section and source schedules ----

std::optional<QString> PlanSchedulesAPI::scheduleRefusalText(const QString& code, bool sectionWrite)
{
    // The tables hold untranslated source text and are built once; translation happens on each
    // call, so a language change takes effect without rebuilding them.
    static const QHash<QString, const char*> sectionTexts{
        {QStringLiteral("range_invalid"), QT_TRANSLATE_NOOP("Plan", "Those pages are not in the file.")},
        {QStringLiteral("range_overlaps"),
         QT_TRANSLATE_NOOP("Plan", "This section overlaps one that already has a date or hold.")},
    };
    static const QHash<QString, const char*> sharedTexts{
        {QStringLiteral("source_not_studyable"), QT_TRANSLATE_NOOP("Plan", "This file isn't part of your plan.")},
        {QStringLiteral("starts_after_deadline"),
         QT_TRANSLATE_NOOP("Plan", "The start date is after the finish-by date.")},
        {QStringLiteral("finish_by_past"), QT_TRANSLATE_NOOP("Plan", "Pick a finish-by date from today on.")},
        {QStringLiteral("finish_by_after_exam"), QT_TRANSLATE_NOOP("Plan", "Pick a date on or before your exam.")},
        {QStringLiteral("buried_until_after_exam"), QT_TRANSLATE_NOOP("Plan", "Pick a date on or before your exam.")},
        {QStringLiteral("finish_by_question_bank"),
         QT_TRANSLATE_NOOP("Plan", "Question banks pace to your exam, so they take no finish-by date.")},
        {QStringLiteral("buried_until_not_future"), QT_TRANSLATE_NOOP("Plan", "Pick a start date after today.")},
    };
    // A code missing from a table yields a null pointer, which lets the search go on. For a
    // section write "range_overlaps" is found here and "finish_by_past" in the shared table; for a
    // file write "range_overlaps" is found in neither and gives no sentence.
    if (sectionWrite)
        if (const char* text = sectionTexts.value(code))
            return translated(text);
    if (const char* text = sharedTexts.value(code))
        return translated(text);
    return std::nullopt;
}

QList<SectionScheduleSource> PlanSchedulesAPI::fetchSectionStructure(const QString& flashcardSetId) const
{
    const auto wire = rest.send<SectionStructureWire>(structurePath, HTTPMethod::get, std::nullopt,
                                                      PlanAPI::subjectParams(flashcardSetId));
    // A reply without a structure and a structure without sources both read as an empty list, so
    // callers cannot tell them apart from a plan with no sources.
    return wire.structure ? wire.structure->expectedSources.value_or(QList<SectionScheduleSource>())
                          : QList<SectionScheduleSource>();
}

QList<SectionScheduleSource> PlanSchedulesAPI::saveSectionSchedule(const QString& flashcardSetId,
                                                                   const QList<SectionSchedulePatch>& patches) const
{
    // Stands before the request, so a batch that fails the check never reaches the server.
    SectionScheduleBatchError::check(patches);
    try {
        return rest.send<SectionScheduleReplyWire>(QStringLiteral("flashcard-set/${flashcardSetId}/plan/section-schedule"),
                                                   HTTPMethod::put, patchesBody("sections", patches),
                                                   PlanAPI::subjectParams(flashcardSetId))
            .sources.value_or(QList<SectionScheduleSource>());
    } catch (const HTTPError& error) {
        // The sentence is passed untranslated and translated if the conflict case is reached. The
        // helper never returns, which is why no value is returned after it.
        throwScheduleRefusal<SectionDatesUnavailable>(
            error, true,
            QT_TRANSLATE_NOOP("Plan", "Section dates changed on another device. The latest dates are shown."));
    }
}

PlanSchedulesAPI::SourceScheduleSaveResult PlanSchedulesAPI::saveSourceSchedule(const QString& flashcardSetId,
                                                                                const SetFileSchedulePatch& patch) const
{
    try {
        // The body takes an array even for one file, so the patch is wrapped: {"sources":[{...}]}.
        const auto wire = rest.send<SourceScheduleReplyWire>(
            QStringLiteral("flashcard-set/${flashcardSetId}/plan/source-schedule"), HTTPMethod::put,
            patchesBody("sources", QList<SetFileSchedulePatch>{patch}), PlanAPI::subjectParams(flashcardSetId));
        // Settings can be missing at two levels, the field itself or its value. Either way they
        // come back empty while the sources are still returned, so a saved schedule is not
        // reported as failed for want of settings.
        return {.sources = wire.sources, .settings = wire.settings ? wire.settings->value : std::nullopt};
    } catch (const HTTPError& error) {
        // Passing false keeps the section codes out: a "range_invalid" here falls back to the
        // server's message, if there is one.
        throwScheduleRefusal<SetFileDatesUnavailable>(
            error, false, QT_TRANSLATE_NOOP("Plan", "This PDF changed on another device. The latest dates are shown."));
    }
}

} // namespace sorvel
