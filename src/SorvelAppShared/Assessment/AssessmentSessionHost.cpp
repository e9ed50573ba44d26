#include "SorvelAppShared/Assessment/AssessmentSessionHost.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

AssessmentSessionHost::AssessmentSessionHost(QuizFeatureDependencies dependencies, PlanFeatureDependencies planDependencies,
                                             ChatFeatureDependencies chatDependencies,
                                             DocumentsFeatureDependencies documentsDependencies, QString setId,
                                             AssessmentLaunchRequest request, Actions actions, QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), planDependencies_(std::move(planDependencies)),
      chatDependencies_(std::move(chatDependencies)), documentsDependencies_(std::move(documentsDependencies)),
      setId_(std::move(setId)), request_(std::move(request)), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("assessment.host"));
    auto* exit = new SorvelButton(QCoreApplication::translate("Assessment", "Leave quiz"), SorvelGhostButtonStyle{});
    exit->setObjectName(QStringLiteral("assessment.exit"));
    connect(exit, &QAbstractButton::clicked, this, [this] {
        if (actions_.onExit)
            actions_.onExit();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("Assessment", "Quiz"), std::nullopt,
                                           QStringLiteral("list.clipboard"), {exit}));
}

} // namespace sorvel
