#include "SorvelAppShared/TabHosts/HomeUploadPreparation.h"

#include "SorvelDesignSystem/FilePreparation/SorvelWarmupReadyCard.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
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
    // The quick quiz over the preparation: the keyboard on it, as it goes, goes on to the
    // preparation.
    quickQuiz_ = new SorvelKeyedSlot;
    quickQuiz_->hide();
    layout_->addWidget(quickQuiz_);
    auto* preparation = new UploadPreparationCard({.viewModel = viewModel_});
    layout_->addWidget(preparation);
    quickQuiz_->setEmptyStop(preparation);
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
    // Keyed by the quiz and the name it shows: another one is a card of its own.
    quickQuiz_->setPart(
        shown, [](const std::pair<QString, QString>& shows) -> QString { return shows.first + u'\n' + shows.second; },
        [this](const std::pair<QString, QString>& shows) {
            auto* card = new SorvelWarmupReadyCard({
                .headline = QCoreApplication::translate("Upload", "Quick quiz ready"),
                .title = shows.second,
                .message = QCoreApplication::translate("Upload", "Practice from your file while it prepares."),
                .onStart = [select = onSelectTab_, id = shows.first] { openQuiz(select, id); },
            });
            card->setObjectName(QStringLiteral("plan.uploadPreparation.quickQuiz"));
            return card;
        });
    // Shown with the panel at once: a layout shows a widget it is given only on the next turn of
    // the event loop, and until then the plan's column is laid out without the card's room.
    quickQuiz_->setVisible(shown.has_value());
}

} // namespace sorvel
