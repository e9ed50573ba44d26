#include "SorvelData/Repositories/MasteryRepositories.h"

#include <QJsonArray>

namespace sorvel {

namespace {

QJsonObject noSpans()
{
    return {{QStringLiteral("spans"), QJsonObject()}};
}

} // namespace

// ---- live ----

SubjectMasterySnapshot LiveMasteryRepository::fetchMasterySnapshot(const QString& setId)
{
    return api_.fetchMastery(setId);
}

QuizLoProgress LiveMasteryRepository::fetchQuizLoProgress(const QString& setId, const QString& quizId)
{
    return api_.fetchObjectiveProgress(setId, quizId);
}

std::optional<SubjectLoOverview> LiveMasteryRepository::fetchLoOverview(const QString& setId)
{
    return api_.fetchObjectiveOverview(setId);
}

std::optional<SpanObjectives> LiveMasteryRepository::fetchSpanObjectives(const QString& setId,
                                                                         const QList<QString>& spans)
{
    if (spans.isEmpty())
        return SpanObjectives{noSpans()};
    try {
        return api_.fetchSpanObjectives(setId, spans);
    } catch (const HTTPError& error) {
        if (error.statusCode == 404)
            return std::nullopt;
        throw;
    }
}

// ---- demo ----

const QList<SubjectLoOverview::Objective>& DemoMasteryRepository::objectives()
{
    static const QList<SubjectLoOverview::Objective> list{
        {QStringLiteral("s1"), QStringLiteral("Describe the phases of mitosis"), QStringLiteral("Describe"), 0.35, true, 0, 4},
        {QStringLiteral("s2"), QStringLiteral("Explain cell membrane function"), QStringLiteral("Explain"), 0.72, true, 5, 9},
    };
    return list;
}

SubjectMasterySnapshot DemoMasteryRepository::fetchMasterySnapshot(const QString&)
{
    const auto skill = [](const SubjectLoOverview::Objective& objective, double confidence, qint64 attempts) {
        const QJsonObject lo{{QStringLiteral("id"), objective.loId},
                             {QStringLiteral("revision"), 1},
                             {QStringLiteral("text"), objective.text},
                             {QStringLiteral("commandWord"), QString()},
                             {QStringLiteral("moduleLabel"), QStringLiteral("Cell Biology")},
                             {QStringLiteral("status"), QStringLiteral("active")},
                             {QStringLiteral("createdAt"), QString()},
                             {QStringLiteral("updatedAt"), QString()}};
        const QJsonObject state{{QStringLiteral("loId"), objective.loId},
                                {QStringLiteral("mastery"), objective.mastery},
                                {QStringLiteral("confidence"), confidence},
                                {QStringLiteral("attempts"), attempts},
                                {QStringLiteral("createdAt"), QString()},
                                {QStringLiteral("updatedAt"), QString()}};
        return QJsonObject{{QStringLiteral("lo"), lo}, {QStringLiteral("state"), state}};
    };
    const QJsonObject mitosis = skill(objectives().at(0), 0.6, 4);
    const QJsonObject membrane = skill(objectives().at(1), 0.8, 6);
    const QJsonObject summary{{QStringLiteral("skillCount"), 2},        {QStringLiteral("assessedSkillCount"), 2},
                              {QStringLiteral("overallMastery"), 0.55}, {QStringLiteral("coverage"), 0.5},
                              {QStringLiteral("weakSkillCount"), 1},    {QStringLiteral("recentAttemptCount"), 10}};
    return {QJsonObject{{QStringLiteral("summary"), summary},
                        {QStringLiteral("skills"), QJsonArray{mitosis, membrane}},
                        {QStringLiteral("weakSkills"), QJsonArray{mitosis}}}};
}

QuizLoProgress DemoMasteryRepository::fetchQuizLoProgress(const QString&, const QString&)
{
    return {QJsonObject{{QStringLiteral("projectionPending"), false}, {QStringLiteral("los"), QJsonArray()}}};
}

std::optional<SubjectLoOverview> DemoMasteryRepository::fetchLoOverview(const QString&)
{
    SubjectLoOverview::Module module;
    module.moduleId = QStringLiteral("demo::cell");
    module.moduleLabel = QStringLiteral("Cell Biology");
    module.sourceLabel = QStringLiteral("Biology notes");
    module.fileHash = QStringLiteral("demo");
    module.ordinal = 1;
    module.pageStart = 0;
    module.pageEnd = 9;
    module.loCount = 2;
    module.measuredLoCount = 2;
    module.avgMastery = 0.535;
    module.los = objectives();
    return SubjectLoOverview{.moduleCount = 1, .loCount = 2, .measuredLoCount = 2, .modules = {module}};
}

std::optional<SpanObjectives> DemoMasteryRepository::fetchSpanObjectives(const QString&, const QList<QString>& spans)
{
    QJsonObject entries;
    if (!spans.isEmpty()) {
        const QJsonObject module{{QStringLiteral("ordinal"), 1},
                                 {QStringLiteral("label"), QStringLiteral("Cell Biology")},
                                 {QStringLiteral("pageStart"), 0},
                                 {QStringLiteral("pageEnd"), 9}};
        const QJsonObject entry{{QStringLiteral("status"), QStringLiteral("ready")},
                                {QStringLiteral("sourceTitle"), QStringLiteral("Biology notes")},
                                {QStringLiteral("module"), module},
                                {QStringLiteral("moduleCount"), 1},
                                {QStringLiteral("doneModuleCount"), 1},
                                {QStringLiteral("objectives"), json::encode(objectives())}};
        for (const QString& span : spans)
            entries.insert(span, entry);
    }
    return SpanObjectives{QJsonObject{{QStringLiteral("spans"), entries}}};
}

} // namespace sorvel
