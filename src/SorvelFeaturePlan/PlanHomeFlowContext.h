#pragma once

#include <QPointer>
#include <QString>
#include <memory>

namespace sorvel {

class Clock;
class PlanHomeViewModel;
class RandomSource;
class SubjectPlanRepository;

// What a flow of the plan home's model or one of its parts needs on the worker pool besides the
// model, which it reaches only through onModel.
struct PlanHomeFlowContext {
    QPointer<PlanHomeViewModel> model;
    std::shared_ptr<SubjectPlanRepository> repository;
    QString setId;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random;
};

} // namespace sorvel
