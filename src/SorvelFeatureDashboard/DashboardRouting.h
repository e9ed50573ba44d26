#pragma once

#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossModel.h"

#include <QDateTime>
#include <QMap>
#include <functional>
#include <optional>

namespace sorvel {

// Where a tap on the dashboard leads: a planned assessment goes to the host's assessment handler
// (when it gave one), any other task opens a tab of its subject with a payload naming the task, and
// a subject opens on its home tab. Assessment starts and subject openings are logged
// ("dashboard.task.start", "dashboard.subject.open"; an absent value reads "nil").
class DashboardRouting {
public:
    struct Destination {
        QString setId{};
        SubjectTab tab = SubjectTab::home;
        std::optional<SubjectTabPayload> payload{};
    };
    struct Host {
        std::function<void(const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload)> onOpenSubject{};
        // May be empty: assessments then open the subject's quizzes.
        std::function<void(const QString& setId, const AssessmentLaunchRequest& request)> onStartAssessment{};
        // The moment of a tap.
        std::function<QDateTime()> now{};
        // Why the plans' quiz tasks do not start; none (or empty) when they do. A refused one opens
        // its subject's plan, whose sheet for the task says why, instead of the assessment.
        std::function<std::optional<QString>()> planQuizRefusal{};
    };

    explicit DashboardRouting(Host host) : host_(std::move(host)) {}

    static bool isAssessmentTask(const PlannerHomeTaskSummary& task);
    static Destination taskDestination(const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task);
    static QMap<QString, QString> subjectOpenFields(const PlannerHomeSubjectSummary& subject, const Destination& destination,
                                                    const QString& source);

    void startTask(const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task) const;
    void openSubject(const PlannerHomeSubjectSummary& subject, const QString& source) const;
    // A row of the Today card, against the planner home shown (if any).
    void openTodayRow(const TodayAcrossModel::Row& row, const std::optional<PlannerHomeResponse>& home) const;

private:
    Host host_;
};

} // namespace sorvel
