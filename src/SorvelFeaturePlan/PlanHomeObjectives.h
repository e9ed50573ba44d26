#pragma once

#include "SorvelDomain/Progress/MasteryRecords.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCardModel.h"
#include "SorvelFeaturePlan/TaskList/PlanObjectives.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class PlanHomePort;
class QuizzesRepository;
struct SubjectPlanTask;
template <class Part>
struct PlanHomeFlowContext;

// The plan home's warm-up quizzes and learning objectives: the warm-up quizzes still offered (each
// attempt read once until it is finished), the quick quiz credit note with its dismissal kept per
// user and subject, the objective overview and the objectives of today's open tasks' page spans.
//
// Owned by the plan home's model, whose tasks its flows are (they end with the model); it reaches the
// model and the build part through the model's port. Lives on the GUI thread; changed() follows
// every change of its published values.
class PlanHomeObjectives : public QObject {
    Q_OBJECT
public:
    using FlowContext = PlanHomeFlowContext<PlanHomeObjectives>;

    PlanHomeObjectives(PlanHomePort& home, QObject* parent);
    ~PlanHomeObjectives() override;

    // ---- warm-up quizzes ----
    const std::optional<QString>& warmupCreditText() const { return warmupCreditText_; }
    // Warm-up quizzes still offered, newest first.
    const QList<Quiz>& warmupQuizzes() const { return warmupQuizzes_; }
    // Listed warm-up quizzes the learner has begun; only grows.
    const QSet<QString>& warmupOpenedIds() const { return warmupOpenedIds_; }
    // Finished warm-up quizzes, never listed again; only grows.
    const QSet<QString>& warmupDoneIds() const { return warmupDoneIds_; }
    // The warm-up quizzes the build screen may offer: none of a file left out of the study or
    // failed.
    QList<Quiz> buildWarmupQuizzes() const;
    // Per user and subject, so one learner's dismissal never hides another's note.
    QString warmupCreditDismissedKey() const;
    // Hides the warm-up credit note for good.
    void dismissWarmupCredit();
    // Shows the quick quiz credit note once a plan exists and a warm-up quiz is finished, counting the
    // distinct objectives the finished ones measured.
    void refreshWarmupCredit();
    // The text of the quick quiz credit note.
    static QString warmupCreditMessage(qint64 objectiveCount);
    // The warm-up pass of a build-files load over the subject's listed quizzes.
    static void warmupPass(const FlowContext& context, const std::shared_ptr<QuizzesRepository>& quizzes,
                           const std::optional<QList<Quiz>>& listed);

    // ---- learning objectives ----
    const std::optional<SubjectLoOverview>& loOverview() const { return loOverview_; }
    const PlanObjectivesAvailability& spanObjectives() const { return spanObjectives_; }
    const std::optional<QDateTime>& objectivesRefreshedAt() const { return objectivesRefreshedAt_; }
    // Reads the objective overview and the objectives of today's open tasks' page spans; an
    // unforced refresh within 30 s of the last one does nothing.
    void refreshObjectives(bool force);
    static void refreshObjectivesFlow(const FlowContext& context, bool force);
    // Objectives were published but the overview does not hold them yet.
    bool objectivesAwaitingOverview() const;
    // The learning-objectives card of the subject: the build's objectives facet, the overview, the
    // page spans of today's open tasks and the build files' names.
    LearningObjectivesCardModel learningObjectivesCard() const;
    // The key of the task's first page span with a file; none without one.
    static std::optional<QString> taskSpanKey(const SubjectPlanTask& task);
    static std::optional<PlanTaskObjectivesState> objectivesState(const SubjectPlanTask& task,
                                                                  const PlanObjectivesAvailability& availability);
    static std::optional<QString> objectivesSummaryText(bool projectionPending,
                                                        const std::optional<QList<QuizLoProgress::Objective>>& objectives);
    static QString objectiveCountText(qint64 count);

signals:
    void changed();

private:
    static void refreshWarmupCreditFlow(const FlowContext& context);
    bool warmupCreditDismissed() const;

    PlanHomePort& home_;
    std::optional<QString> warmupCreditText_{};
    QList<Quiz> warmupQuizzes_{};
    QSet<QString> warmupOpenedIds_{};
    QSet<QString> warmupDoneIds_{};
    std::optional<SubjectLoOverview> loOverview_{};
    PlanObjectivesAvailability spanObjectives_{};
    std::optional<QDateTime> objectivesRefreshedAt_{};
};

} // namespace sorvel
