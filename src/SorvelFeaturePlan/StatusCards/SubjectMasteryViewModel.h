#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelDomain/SubjectBuild/SubjectBuildStatus.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCardModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace sorvel {

// The state behind the learning-objectives screen of one subject: the objectives overview and the
// objectives facet of the subject's build status. While the server has published objectives the
// overview does not list yet, following reloads every 15 s.
//
// Lives on the GUI thread; `changed()` follows every change. Loads run on the worker pool; when
// loads overlap, a reply older than the one on screen is dropped, so an older reply arriving late
// never replaces a newer one.
class SubjectMasteryViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds followInterval{15};

    SubjectMasteryViewModel(PlanFeatureDependencies dependencies, QString setId,
                            std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~SubjectMasteryViewModel() override;

    const std::optional<SubjectLoOverview>& overview() const { return overview_; }
    const std::optional<SubjectBuildStatus::Facet>& objectivesFacet() const { return objectivesFacet_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // The card model of the screen: no task spans and no file names.
    LearningObjectivesCardModel cardModel() const;

    // One load (retry, refresh); it runs to its end whatever else starts.
    void load();
    // Loads, then reloads every 15 s while objectives await publication; a second call restarts it.
    void startFollowing();
    void stopFollowing();
    bool isFollowing() const;

signals:
    void changed();

private:
    static void loadFlow(const QPointer<SubjectMasteryViewModel>& model, const PlanFeatureDependencies& dependencies,
                         const QString& setId);

    PlanFeatureDependencies dependencies_;
    QString setId_;
    std::shared_ptr<Clock> clock_;
    std::optional<SubjectLoOverview> overview_;
    std::optional<SubjectBuildStatus::Facet> objectivesFacet_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    quint64 newestLoad_ = 0;
    quint64 appliedLoad_ = 0;
    TaskHandle following_;
    TaskBag tasks_;
};

} // namespace sorvel
