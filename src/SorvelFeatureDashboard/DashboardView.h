#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Navigation/AssessmentLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class ChangeFollower;
class CompactSubjectCards;
class PlanSheetView;
class DashboardNextTaskBar;
class DashboardRouting;
class DashboardViewModel;
class SorvelButton;
class SorvelKeyedBox;
class TodayAcrossCard;
class TodayAcrossViewModel;
struct PlannerHomeTaskSummary;

// The learner's home screen, the day across subjects: the study streak tile, the daily-time
// question while it is asked, today's tasks across subjects, the generations running, a compact
// card per subject (or the first-subject card, or the loading state) and the plan error card, with
// the "Up next" bar pinned under them and "Plan" and "New subject" above. The streak sheet, the
// daily-time sheet and the plan panel open from it. Its planner home and subjects are the session's
// store, which the sidebar reads too and which follows the change road. It refreshes every time it
// shows, on the Refresh key or the context menu's "Refresh", after a new subjects revision, and
// when the app comes to the front after 300 s; today's list follows the road's plan changes at once
// while it shows. Every navigation goes to the host.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& setId, SubjectTab tab, const std::optional<SubjectTabPayload>& payload)> onOpenSubject{};
        // May be empty: assessments then open the subject's quizzes.
        std::function<void(const QString& setId, const AssessmentLaunchRequest& request)> onStartAssessment{};
        std::function<void()> onNewSubject{};
    };
    // The plan panel's subject page and the line under a subject's name; either may be empty.
    struct PlanPanelHost {
        std::function<QWidget*(const PlannerHomeSubjectSummary& subject, PlanSheetView* sheet)> subjectPlan{};
        std::function<QString(const PlannerHomeSubjectSummary& subject)> subjectLine{};
        // The tutor panel of the subject, scoped to the task's file (by its hash and name) when it
        // names one.
        std::function<void(const QString& setId, const std::optional<QString>& fileHash, const std::optional<QString>& fileName)>
            askAbout{};
    };

    DashboardView(DashboardFeatureDependencies dependencies, Actions actions, QWidget* parent = nullptr);
    ~DashboardView() override;

    void setPlanPanelHost(PlanPanelHost host) { planPanelHost_ = std::move(host); }
    // The app came to the front: a refresh when the last load is 300 s old or more.
    void applicationBecameActive();

    DashboardViewModel* viewModel() const { return viewModel_; }
    TodayAcrossViewModel* today() const { return today_; }
    CompactSubjectCards* subjectCards() const { return cards_; }
    DashboardNextTaskBar* nextTaskBar() const;
    const DashboardRouting& routing() const { return *routing_; }

    // Pull to refresh: the planner home, then today's tasks.
    void refreshAll(std::function<void()> done = {});
    void showStreakSheet();
    void showDailyTimeSheet();
    void showPlanPanel();
    // The daily-time sheet saved: "Daily time saved." shown and announced, then the model and today.
    void dailyTimeSaved();
    void deleteSubject(const PlannerHomeSubjectSummary& subject, std::function<void(std::exception_ptr)> done);
    void renameSubject(const PlannerHomeSubjectSummary& subject, const QString& name, std::function<void(std::exception_ptr)> done);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void build();
    void wantToday();
    // The streak, the daily-time question, today's list, the plan column and the error, in order.
    void renderSections();
    void renderPlanColumn();
    void renderBar();
    void renderToast();
    void placeToast();
    QWidget* makeFirstSubjectCard();

    DashboardFeatureDependencies dependencies_;
    Actions actions_;
    PlanPanelHost planPanelHost_;
    DashboardViewModel* viewModel_ = nullptr;
    TodayAcrossViewModel* today_ = nullptr;
    std::unique_ptr<DashboardRouting> routing_;

    QScrollArea* scroll_ = nullptr;
    SorvelKeyedBox* sections_ = nullptr;
    // The column's plan row: the running generations and the subjects (or what stands for them).
    QWidget* planColumn_ = nullptr;
    SorvelKeyedBox* planSections_ = nullptr;
    SorvelKeyedBox* barBox_ = nullptr;
    QWidget* subjectsSection_ = nullptr;
    CompactSubjectCards* cards_ = nullptr;
    QWidget* toast_ = nullptr;
    bool shown_ = false;
    // Today's list is read once for what was learnt since its last read.
    bool todayReadScheduled_ = false;
    ChangeFollower* todayFollower_ = nullptr;
    qint64 todayWanted_ = 0;
    qint64 todayReadFor_ = 0;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

} // namespace sorvel
