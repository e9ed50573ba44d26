#include "SorvelFeatureDashboard/DashboardSections.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace sorvel::DashboardSections {

StreakTile streakTile(const DashboardViewModel& model)
{
    const std::optional<PlannerHomeResponse>& home = model.plannerHome();
    if (!home || home->subjects.isEmpty())
        return {};
    return {StudyStreakCardModel::make(*home, model.studyActivity(), QLocale()),
            !model.studyActivity() && !model.studyActivityUnavailable()};
}

void dailyTimeSaved(DashboardViewModel* model, TodayAcrossViewModel* today)
{
    const QString saved = QCoreApplication::translate("Dashboard", "Daily time saved.");
    today->showToast(saved);
    Announcer::shared().announce(saved);
    model->handleDailyTimeSaved([today = QPointer(today)] {
        if (today)
            today->reload();
    });
}

} // namespace sorvel::DashboardSections
