#pragma once

#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class DashboardSubjectList;

// The root of the study tab. So far a titled page that reports the learner's subjects through
// `onSubjectsChange` (`DashboardSubjectList`) when it first shows and after each new revision; the
// day across subjects comes with the dashboard's models.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload)> onOpenSubject{};
        // May be empty.
        std::function<void(const QString& setId, const AssessmentLaunchRequest& request)> onStartAssessment{};
        std::function<void()> onNewSubject{};
        // May be empty.
        std::function<void(const QList<PlannerHomeSubjectSummary>& subjects)> onSubjectsChange{};
    };

    DashboardView(DashboardFeatureDependencies dependencies, Actions actions, qint64 subjectsRevision,
                  QWidget* parent = nullptr);

    qint64 subjectsRevision() const { return subjectsRevision_; }
    // A new revision (after a change of the subjects) asks for a reload.
    void setSubjectsRevision(qint64 revision);
    DashboardSubjectList* subjectList() const { return subjects_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    DashboardFeatureDependencies dependencies_;
    Actions actions_;
    qint64 subjectsRevision_ = 0;
    DashboardSubjectList* subjects_ = nullptr;
    bool shown_ = false;
};

} // namespace sorvel
