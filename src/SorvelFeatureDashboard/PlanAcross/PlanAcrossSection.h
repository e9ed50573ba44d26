#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace sorvel {

class SorvelListRow;

class DashboardViewModel;
class PlanSheetView;
class SorvelKeyedBox;
class SorvelLazyColumn;
class TodayAcrossViewModel;

// What leaves the plan panel; every member may be empty.
struct PlanAcrossActions {
    std::function<void(const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task)> startTask{};
    std::function<void(const PlannerHomeSubjectSummary& subject)> openSubject{};
    std::function<void(const PlannerTodayItem& item)> askAbout{};
    // The page of one subject, pushed over the panel onto `sheet`, which it takes for pages of its
    // own (the book map).
    std::function<QWidget*(const PlannerHomeSubjectSummary& subject, PlanSheetView* sheet)> subjectPlan{};
    // The line under a subject's name.
    std::function<QString(const PlannerHomeSubjectSummary& subject)> subjectLine{};
};

// The plan across all subjects in one scrolling column: the streak tile, the daily-time question,
// today's tasks (each with "Ask about this task") and the daily study time row, the subjects, and
// the plan error card, with the toast over it. It reads the dashboard's model and owns a today
// model of its own, reloaded when first shown and whenever a subject changes. The subjects' rows
// are made as they come near the view and kept by subject id, their texts set in place.
class PlanAcrossSection : public QWidget {
    Q_OBJECT
public:
    PlanAcrossSection(DashboardViewModel* home, const DashboardFeatureDependencies& dependencies, PlanAcrossActions actions,
                      QWidget* parent = nullptr);
    ~PlanAcrossSection() override;

    TodayAcrossViewModel* today() const { return today_; }
    // Where an opened subject's page goes (the sheet's own stack); without it the row opens the subject.
    void setSheet(PlanSheetView* sheet) { planSheet_ = sheet; }
    // Pull to refresh: the planner home, then today.
    void refresh(std::function<void()> done = {});

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The streak, the daily-time question, today, the subjects and the error, in order.
    void renderSections();
    QWidget* makeToday(const PlannerTodayResponse& reply);
    QWidget* makeSubjects();
    void renderSubjects(const PlannerHomeResponse& home);
    void renderToast();
    void openSubjectPage(const PlannerHomeSubjectSummary& subject);
    SorvelListRow* makeSubjectRow(const QString& subjectId);
    std::optional<QString> subjectLine(const PlannerHomeSubjectSummary& subject) const;
    void showStreakSheet();
    void showDailyTimeSheet();

    DashboardViewModel* home_;
    TodayAcrossViewModel* today_;
    PlanAcrossActions actions_;
    PlanSheetView* planSheet_ = nullptr;
    SorvelKeyedBox* sections_ = nullptr;
    // The subjects' list while its section shows, and what its rows show.
    QPointer<SorvelLazyColumn> subjectRows_;
    QHash<QString, PlannerHomeSubjectSummary> subjects_;
    QWidget* toast_ = nullptr;
    bool shown_ = false;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet sheet_;
};

// The "Plan" sheet over the dashboard: the plan across subjects, a subject's page pushed over it,
// and "Back to dashboard".
class PlanAcrossSheet : public QWidget {
    Q_OBJECT
public:
    PlanAcrossSheet(DashboardViewModel* home, const DashboardFeatureDependencies& dependencies, PlanAcrossActions actions,
                    QWidget* parent = nullptr);

    PlanSheetView* sheetView() const { return view_; }
    PlanAcrossSection* section() const { return section_; }

private:
    PlanSheetView* view_ = nullptr;
    PlanAcrossSection* section_ = nullptr;
};

} // namespace sorvel
