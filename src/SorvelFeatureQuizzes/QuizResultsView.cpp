#include "SorvelFeatureQuizzes/QuizResultsView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

QuizResultsView::QuizResultsView(std::shared_ptr<QuizzesRepository> repository, QuizCompletionReference reference,
                                 std::function<void()> onBackToTasks, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), reference_(std::move(reference))
{
    setObjectName(QStringLiteral("quizResults"));
    auto* back = new SorvelButton(QCoreApplication::translate("QuizResults", "Back to tasks"), SorvelPrimaryButtonStyle{});
    back->setObjectName(QStringLiteral("quizResults.backToTasks"));
    connect(back, &QAbstractButton::clicked, this, [onBackToTasks = std::move(onBackToTasks)] {
        if (onBackToTasks)
            onBackToTasks();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("QuizResults", "Quiz results"), std::nullopt,
                                           QStringLiteral("checkmark.circle.fill"), {back}));
}

} // namespace sorvel
