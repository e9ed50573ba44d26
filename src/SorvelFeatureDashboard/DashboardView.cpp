#include "SorvelFeatureDashboard/DashboardView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelFeatureDashboard/DashboardSubjectList.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <utility>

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
    subjects_ = new DashboardSubjectList(dependencies_, this);
    connect(subjects_, &DashboardSubjectList::subjectsChanged, this, [this] {
        if (actions_.onSubjectsChange)
            actions_.onSubjectsChange(*subjects_->subjects());
    });
}

void DashboardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (std::exchange(shown_, true))
        return;
    subjects_->reload();
}

void DashboardView::setSubjectsRevision(qint64 revision)
{
    if (revision == subjectsRevision_)
        return;
    subjectsRevision_ = revision;
    // Before the first showing the first load reads the new state anyway.
    if (shown_)
        subjects_->reload();
}

} // namespace sorvel
