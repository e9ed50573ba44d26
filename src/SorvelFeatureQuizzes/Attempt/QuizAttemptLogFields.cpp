/*
 * Builds the string key/value fields logged with quiz attempt events, reading the view model or a
 * loaded quiz and changing neither. Values are flattened to text: booleans become true or false,
 * absent values become nil, and id lists become a bracketed, comma-separated run. The builder for
 * progress fields passes its map on to the base builder, so one call yields both sets, with the
 * more specific value winning on a shared key. The planned-quiz and loaded-quiz builders return
 * maps of their own without the base fields.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLogFields.h"

#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptIntegrity.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Only an absent value becomes nil here; an empty string is kept as it is, unlike in trimmedOrNil.
QString orNil(const std::optional<QString>& value) { return value.value_or(QStringLiteral("nil")); }

// Absent, empty and whitespace-only values all read as nil, so a blank id in the log cannot be
// mistaken for a real one.
QString trimmedOrNil(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("nil");
    const QString trimmed = text::trimmed(*value);
    return trimmed.isEmpty() ? QStringLiteral("nil") : trimmed;
}

QString bracketed(const QList<QString>& ids)
{
    return ids.isEmpty() ? QStringLiteral("[]") : QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

// The clamp matters because QList::mid treats a negative length as "to the end": a count of -1
// would otherwise list every id instead of none. A count above the size just lists them all.
QString QuizAttemptLogFields::idList(const QList<QString>& ids, qsizetype count)
{
    return bracketed(ids.mid(0, std::max<qsizetype>(0, count)));
}

// QSet has no defined order, so which ids make the cut, and in what order, can differ between
// runs. A count of zero or less stops at the first id and gives [].
QString QuizAttemptLogFields::idList(const QSet<QString>& ids, qsizetype count)
{
    QList<QString> prefix;
    for (const auto& id : ids) {
        if (prefix.size() >= count)
            break;
        prefix.append(id);
    }
    return bracketed(prefix);
}

QuizAttemptLogFields::Fields QuizAttemptLogFields::of(const QuizAttemptViewModel& model, const Fields& extra)
{
    Fields fields{{QStringLiteral("setId"), model.inputs().setId},
                  {QStringLiteral("quizId"), model.inputs().quizId},
                  {QStringLiteral("planTaskId"), orNil(model.inputs().planTaskId)},
                  {QStringLiteral("phase"), toRaw(model.state().phase)}};
    // Inserting a map into a QMap replaces the values of keys already present, so a caller's extra
    // field overrides the base field of the same name.
    fields.insert(extra);
    return fields;
}

QuizAttemptLogFields::Fields QuizAttemptLogFields::progress(const QuizAttemptViewModel& model, const Fields& extra)
{
    const auto index = model.currentOrderIndex();
    Fields fields{{QStringLiteral("questionCount"), QString::number(model.orderedQuestions().size())},
                  {QStringLiteral("currentQuestionId"), orNil(model.state().currentQuestionId)},
                  {QStringLiteral("currentQuestionIndex"), index ? QString::number(*index) : QStringLiteral("nil")},
                  {QStringLiteral("queueCount"), QString::number(model.state().queueIds.size())},
                  {QStringLiteral("answeredCount"), QString::number(model.state().answeredIds.size())},
                  {QStringLiteral("orderedQuestionCount"), QString::number(model.state().orderedQuestionIds.size())},
                  {QStringLiteral("showingAnswer"), flag(model.state().showingAnswer)}};
    fields.insert(extra);
    // Everything gathered so far goes in as the extra of the base builder. Precedence on a shared
    // key is therefore the caller's extra first, then the progress fields, then the base fields.
    return of(model, fields);
}

QuizAttemptLogFields::Fields QuizAttemptLogFields::plannedQuiz(const QuizAttemptViewModel& model)
{
    const auto& context = model.inputs().plannedQuizContext;
    const auto& quiz = model.state().quiz;
    // Kept untrimmed for the id shape and match calls below; only the logged copies go through
    // trimmedOrNil.
    const std::optional<QString> contextTaskId = context ? std::optional<QString>(context->taskId) : std::nullopt;
    const std::optional<QString> quizPlanTaskId = quiz ? quiz->planTaskId : std::nullopt;
    return {
        {QStringLiteral("contextSetId"), trimmedOrNil(context ? std::optional<QString>(context->setId) : std::nullopt)},
        {QStringLiteral("contextTaskId"), trimmedOrNil(contextTaskId)},
        {QStringLiteral("contextQuizId"),
         trimmedOrNil(context ? std::optional<QString>(context->quizId) : std::nullopt)},
        {QStringLiteral("contextSpecHash"),
         trimmedOrNil(context ? std::optional<QString>(context->artifactSpecHash) : std::nullopt)},
        {QStringLiteral("quizPlanTaskId"), trimmedOrNil(quizPlanTaskId)},
        {QStringLiteral("quizSpecHash"), trimmedOrNil(quiz ? quiz->planTaskArtifactSpecHash : std::nullopt)},
        {QStringLiteral("targetQuestionCount"), QString::number(model.integrity().targetQuestionCount())},
        {QStringLiteral("actualQuestionCount"), QString::number(model.orderedQuestions().size())},
        {QStringLiteral("requiredQuestionCount"), QString::number(context ? context->requiredQuestionIds.size() : 0)},
        {QStringLiteral("planTaskIdSpace"), planTaskIdShape(model.inputs().planTaskId)},
        {QStringLiteral("contextTaskIdSpace"), planTaskIdShape(contextTaskId)},
        {QStringLiteral("quizPlanTaskIdSpace"), planTaskIdShape(quizPlanTaskId)},
        {QStringLiteral("contextTaskIdLooseMatch"), flag(planTaskIdsMatch(contextTaskId, model.inputs().planTaskId))},
        {QStringLiteral("quizPlanTaskIdLooseMatch"), flag(planTaskIdsMatch(quizPlanTaskId, model.inputs().planTaskId))},
    };
}

QuizAttemptLogFields::Fields QuizAttemptLogFields::loadedQuiz(const Quiz& quiz)
{
    const auto& questions = quiz.questions;
    QList<QString> ids;
    // Only the first 12 ids are collected, so a large quiz does not flood the log; the cut in the
    // idList call then removes nothing more.
    if (questions)
        for (const auto& question : questions->mid(0, 12))
            ids.append(question.id());
    // Embedded questions win even when the list is empty, which logs 0. Without a list the quiz's
    // own count is used, then the one in its settings: no list, no quiz count and a setting of 10
    // logs 10.
    const qint64 count = questions ? questions->size() : quiz.questionCount.value_or(quiz.settings.questionCount);
    const QString reasons = quiz.reasonsPending ? flag(*quiz.reasonsPending) : QStringLiteral("nil");
    return {
        {QStringLiteral("loadedQuizId"), quiz.id},
        {QStringLiteral("quizName"), orNil(quiz.name)},
        {QStringLiteral("questionCount"), QString::number(count)},
        {QStringLiteral("embeddedQuestionCount"),
         questions ? QString::number(questions->size()) : QStringLiteral("nil")},
        {QStringLiteral("settingsQuestionCount"), QString::number(quiz.settings.questionCount)},
        {QStringLiteral("answerMode"), toRaw(quiz.settings.answerMode)},
        {QStringLiteral("reasonsPending"), reasons},
        {QStringLiteral("quizPlanTaskId"), trimmedOrNil(quiz.planTaskId)},
        {QStringLiteral("quizArtifactSpecHash"), trimmedOrNil(quiz.planTaskArtifactSpecHash)},
        {QStringLiteral("questionIds"), idList(ids, 12)},
    };
}

} // namespace sorvel
