#include "SorvelAppShared/TabHosts/HomeUploadPreparation.h"

#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"
#include "SorvelFeatureGeneration/Upload/UploadPreparationCard.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

HomeUploadPreparation::HomeUploadPreparation(std::shared_ptr<UploadViewModel> viewModel, SubjectSelectTab onSelectTab,
                                             QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), onSelectTab_(std::move(onSelectTab))
{
    setObjectName(QStringLiteral("plan.uploadPreparation"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(16);
    layout_->addWidget(new UploadPreparationCard({.viewModel = viewModel_}));
    connect(viewModel_.get(), &UploadViewModel::changed, this, &HomeUploadPreparation::render);
    render();
}

void HomeUploadPreparation::openQuiz(const SubjectSelectTab& onSelectTab, const QString& quizId)
{
    if (onSelectTab)
        onSelectTab(SubjectTab::quizzes, SubjectTabPayload{.quizId = quizId});
}

void HomeUploadPreparation::render()
{
    // Nothing to show takes no room in the plan's column. (Before it has a parent it is only ever
    // hidden: shown, it would become a window of its own.)
    const bool wanted = viewModel_->hasItems() || (viewModel_->warmupQuiz() && onSelectTab_);
    if (!wanted)
        hide();
    else if (parentWidget())
        show();
    const std::optional<Quiz>& quiz = viewModel_->warmupQuiz();
    std::optional<std::pair<QString, QString>> shown;
    if (quiz && onSelectTab_)
        shown = std::pair{quiz->id, quiz->name.value_or(QString())};
    if (shown == shownQuiz_)
        return;
    shownQuiz_ = shown;
    delete card_;
    card_ = nullptr;
    if (!shown)
        return;
    card_ = new SorvelWarmupReadyCard({
        .headline = QCoreApplication::translate("Upload", "Quick quiz ready"),
        .title = shown->second,
        .message = QCoreApplication::translate("Upload", "Practice from your file while it prepares."),
        .onStart = [select = onSelectTab_, id = shown->first] { openQuiz(select, id); },
    });
    card_->setObjectName(QStringLiteral("plan.uploadPreparation.quickQuiz"));
    layout_->insertWidget(0, card_);
    // Shown with the panel at once: a layout shows a widget it is given only on the next turn of
    // the event loop, and until then the plan's column is laid out without the card's room.
    card_->show();
}

} // namespace sorvel
