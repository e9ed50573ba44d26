#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <optional>

namespace sorvel {

// The learner's subjects as the dashboard reports them to the navigation menu, until the dashboard's
// own models read the planner home: the subjects listing, each subject with the planner home's
// summary when the planner home knows it (a plain summary without a plan otherwise). When the
// listing cannot be read, the planner home's subjects stand alone; when neither can, nothing is
// reported. Loads run on the worker pool; a load that ends after a newer one began is dropped.
class DashboardSubjectList : public QObject {
    Q_OBJECT
public:
    explicit DashboardSubjectList(DashboardFeatureDependencies dependencies, QObject* parent = nullptr);
    ~DashboardSubjectList() override;

    // The last list read; none before the first load ends.
    const std::optional<QList<PlannerHomeSubjectSummary>>& subjects() const { return subjects_; }
    void reload();

    // Either source may be missing (not read); none when both are.
    static std::optional<QList<PlannerHomeSubjectSummary>> merged(const std::optional<QList<FlashcardSet>>& listed,
                                                                  const std::optional<PlannerHomeResponse>& home);

signals:
    // The list read differs from the one before (the first list always does).
    void subjectsChanged();

private:
    DashboardFeatureDependencies dependencies_;
    std::optional<QList<PlannerHomeSubjectSummary>> subjects_;
    qint64 generation_ = 0;
    TaskBag tasks_; // last member: cancelled first
};

} // namespace sorvel
