#include "SorvelFeatureDashboard/DashboardView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

DashboardView::DashboardView(DashboardFeatureDependencies dependencies, Actions actions, qint64 subjectsRevision,
                             QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), actions_(std::move(actions)),
      subjectsRevision_(subjectsRevision)
{
    setObjectName(QStringLiteral("dashboard"));
    auto* newSubject = new SorvelButton(QCoreApplication::translate("Dashboard", "New subject"), SorvelPrimaryButtonStyle{});
    newSubject->setObjectName(QStringLiteral("dashboard.newSubject"));
    connect(newSubject, &QAbstractButton::clicked, this, [this] {
        if (actions_.onNewSubject)
            actions_.onNewSubject();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("Dashboard", "Dashboard"), std::nullopt,
                                           QStringLiteral("square.grid.2x2"), {newSubject}));
}

void DashboardView::setSubjectsRevision(qint64 revision) { subjectsRevision_ = revision; }

} // namespace sorvel
