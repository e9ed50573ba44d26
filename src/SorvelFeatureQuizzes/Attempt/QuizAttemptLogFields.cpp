#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include "SorvelDesignSystemCore/Text/PlanTaskIds.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString orNil(const std::optional<QString>& value) { return value.value_or(QStringLiteral("nil")); }

QString trimmedOrNil(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("nil");
    const QString trimmed = text::trimmed(*value);
    return trimmed.isEmpty() ? QStringLiteral("nil") : trimmed;
}

QString idList(const QList<QString>& ids)
{
    return ids.isEmpty() ? QStringLiteral("[]") : QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

QString QuizAttemptViewModel::idListLogText(const QList<QString>& ids, qsizetype count)
{
    return idList(ids.mid(0, std::max<qsizetype>(0, count)));
}

QString QuizAttemptViewModel::idListLogText(const QSet<QString>& ids, qsizetype count)
{
    QList<QString> prefix;
    for (const auto& id : ids) {
        if (prefix.size() >= count)
            break;
        prefix.append(id);
    }
    return idList(prefix);
}

QuizAttemptViewModel::Fields QuizAttemptViewModel::logMetadata(const Fields& extra) const
{
    Fields fields{{QStringLiteral("setId"), inputs_.setId},
                  {QStringLiteral("quizId"), inputs_.quizId},
                  {QStringLiteral("planTaskId"), orNil(inputs_.planTaskId)},
                  {QStringLiteral("phase"), toRaw(state_.phase)}};
    fields.insert(extra);
    return fields;
}

QuizAttemptViewModel::Fields QuizAttemptViewModel::progressLogMetadata(const Fields& extra) const
{
    const auto index = currentOrderIndex();
    Fields fields{{QStringLiteral("questionCount"), QString::number(orderedQuestions().size())},
                  {QStringLiteral("currentQuestionId"), orNil(state_.currentQuestionId)},
                  {QStringLiteral("currentQuestionIndex"), index ? QString::number(*index) : QStringLiteral("nil")},
                  {QStringLiteral("queueCount"), QString::number(state_.queueIds.size())},
                  {QStringLiteral("answeredCount"), QString::number(state_.answeredIds.size())},
                  {QStringLiteral("orderedQuestionCount"), QString::number(state_.orderedQuestionIds.size())},
                  {QStringLiteral("showingAnswer"), flag(state_.showingAnswer)}};
    fields.insert(extra);
    return logMetadata(fields);
}

QuizAttemptViewModel::Fields QuizAttemptViewModel::plannedQuizLogMetadata() const
{
    const auto& context = inputs_.plannedQuizContext;
    const auto& quiz = state_.quiz;
    const std::optional<QString> contextTaskId = context ? std::optional<QString>(context->taskId) : std::nullopt;
    const std::optional<QString> quizPlanTaskId = quiz ? quiz->planTaskId : std::nullopt;
    return {
        {QStringLiteral("contextSetId"), trimmedOrNil(context ? std::optional<QString>(context->setId) : std::nullopt)},
        {QStringLiteral("contextTaskId"), trimmedOrNil(contextTaskId)},
        {QStringLiteral("contextQuizId"), trimmedOrNil(context ? std::optional<QString>(context->quizId) : std::nullopt)},
        {QStringLiteral("contextSpecHash"),
         trimmedOrNil(context ? std::optional<QString>(context->artifactSpecHash) : std::nullopt)},
        {QStringLiteral("quizPlanTaskId"), trimmedOrNil(quizPlanTaskId)},
        {QStringLiteral("quizSpecHash"), trimmedOrNil(quiz ? quiz->planTaskArtifactSpecHash : std::nullopt)},
        {QStringLiteral("targetQuestionCount"), QString::number(targetQuestionCount())},
        {QStringLiteral("actualQuestionCount"), QString::number(orderedQuestions().size())},
        {QStringLiteral("requiredQuestionCount"), QString::number(context ? context->requiredQuestionIds.size() : 0)},
        {QStringLiteral("planTaskIdSpace"), planTaskIdShape(inputs_.planTaskId)},
        {QStringLiteral("contextTaskIdSpace"), planTaskIdShape(contextTaskId)},
        {QStringLiteral("quizPlanTaskIdSpace"), planTaskIdShape(quizPlanTaskId)},
        {QStringLiteral("contextTaskIdLooseMatch"), flag(planTaskIdsMatch(contextTaskId, inputs_.planTaskId))},
        {QStringLiteral("quizPlanTaskIdLooseMatch"), flag(planTaskIdsMatch(quizPlanTaskId, inputs_.planTaskId))},
    };
}

QuizAttemptViewModel::Fields QuizAttemptViewModel::loadedQuizLogMetadata(const Quiz& quiz)
{
    const auto& questions = quiz.questions;
    QList<QString> ids;
    if (questions)
        for (const auto& question : questions->mid(0, 12))
            ids.append(question.id());
    const qint64 count = questions ? questions->size() : quiz.questionCount.value_or(quiz.settings.questionCount);
    const QString reasons = quiz.reasonsPending ? flag(*quiz.reasonsPending) : QStringLiteral("nil");
    return {
        {QStringLiteral("loadedQuizId"), quiz.id},
        {QStringLiteral("quizName"), orNil(quiz.name)},
        {QStringLiteral("questionCount"), QString::number(count)},
        {QStringLiteral("embeddedQuestionCount"), questions ? QString::number(questions->size()) : QStringLiteral("nil")},
        {QStringLiteral("settingsQuestionCount"), QString::number(quiz.settings.questionCount)},
        {QStringLiteral("answerMode"), toRaw(quiz.settings.answerMode)},
        {QStringLiteral("reasonsPending"), reasons},
        {QStringLiteral("quizPlanTaskId"), trimmedOrNil(quiz.planTaskId)},
        {QStringLiteral("quizArtifactSpecHash"), trimmedOrNil(quiz.planTaskArtifactSpecHash)},
        {QStringLiteral("questionIds"), idListLogText(ids, 12)},
    };
}

} // namespace sorvel
