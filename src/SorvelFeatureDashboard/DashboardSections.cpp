#include "SorvelFeatureDashboard/DashboardSections.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelFeatureDashboard/Cards/TodayAcrossViewModel.h"
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include <QCoreApplication>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace sorvel::DashboardSections {

QWidget* makeSlot(const QString& name, QWidget* parent)
{
    auto* slot = new QWidget(parent);
    slot->setObjectName(name);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    slot->hide();
    return slot;
}

void fill(QWidget* slot, QWidget* section)
{
    QLayout* layout = slot->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            discardWidget(widget);
        delete item;
    }
    if (section) {
        layout->addWidget(section);
        // Shown now, not at the loop's next turn, so the page lays it out in the same pass.
        section->show();
    }
    slot->setVisible(section != nullptr);
    settleLayoutsAbove(slot);
}

void fill(QWidget*& slot, const QString& name, QBoxLayout* host, std::initializer_list<const QWidget*> earlier, QWidget* section)
{
    if (!slot && !section) {
        // As an empty slot would: the column settles now what other changes left pending.
        settleLayoutsAbove(host->parentWidget());
        return;
    }
    if (!slot) {
        int index = 0;
        for (const QWidget* made : earlier)
            if (made)
                index = std::max(index, host->indexOf(made) + 1);
        slot = makeSlot(name, host->parentWidget());
        host->insertWidget(index, slot);
    }
    fill(slot, section);
}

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
