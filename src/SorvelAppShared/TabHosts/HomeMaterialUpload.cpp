/*
 * Fills one keyed slot with either the upload invitation or the preparation panel, choosing again
 * each time the shared upload view model reports a change. The same signal is used to compare the
 * number of uploaded files with the last one seen, and the owner's callback runs when it moved.
 * The invitation's button opens the upload sheet on that same view model, so a file added there
 * comes back through the signal and switches the slot.
 */
#include "SorvelAppShared/TabHosts/HomeMaterialUpload.h"

#include "SorvelAppShared/TabHosts/HomeUploadPreparation.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "SorvelPlaces/Documents/DocumentsHeaderCards.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

// landed_ starts at the files already uploaded, so those never reach onFileLanded. It is read
// through the member viewModel_, declared earlier and so already set, because the parameter has
// been moved from by then. The view model must not be null.
HomeMaterialUpload::HomeMaterialUpload(std::shared_ptr<UploadViewModel> viewModel, SubjectSelectTab onSelectTab,
                                       std::function<void()> onFileLanded, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), onSelectTab_(std::move(onSelectTab)),
      onFileLanded_(std::move(onFileLanded)), landed_(viewModel_->countUploadedItems())
{
    setObjectName(QStringLiteral("plan.materialUpload"));
    content_ = new SorvelKeyedSlot;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sorvelSurface(content_, 16));
    connect(viewModel_.get(), &UploadViewModel::changed, this, [this] {
        render();
        const int landed = viewModel_->countUploadedItems();
        if (landed == landed_)
            return;
        // Stored before the callback runs, so a change signalled from inside it is compared with
        // the new count and the same step is not reported twice. With landed_ at 1, a count of 2
        // reports once, and a later drop to 1 reports again.
        landed_ = landed;
        if (onFileLanded_)
            onFileLanded_();
    });
    render();
}

HomeMaterialUpload::~HomeMaterialUpload() = default;

void HomeMaterialUpload::render()
{
    // The invitation or the preparation, each kept while it stays: the keyboard on the one that goes
    // (the last file dismissed) goes on to the one in its place.
    const bool preparation = !viewModel_->items().isEmpty();
    content_->setPart(std::optional(preparation), [](bool shows) { return shows ? QStringLiteral("preparation") : QStringLiteral("invitation"); },
                      [this](bool shows) -> QWidget* {
                          if (shows)
                              return new HomeUploadPreparation(viewModel_, onSelectTab_);
                          auto* hint = new ThemedText(QCoreApplication::translate("Plan", "Upload a PDF and your plan builds from it."),
                                                      [] { return T::caption().font(); }, C::textSecondary());
                          auto* prompt = new AddStudyMaterialsPrompt(hint, QStringLiteral("plan.uploadPDFs"), [this] { showUpload(); });
                          prompt->setObjectName(QStringLiteral("plan.addMaterials"));
                          return prompt;
                      });
}

void HomeMaterialUpload::showUpload()
{
    // One sheet at a time: asking again while one is held does nothing.
    if (sheet_)
        return;
    std::function<void(const QString&)> warmup;
    // Captures a copy of the callback instead of the panel. Without a callback, warmup stays
    // empty.
    if (onSelectTab_)
        warmup = [select = onSelectTab_](const QString& quizId) { HomeUploadPreparation::openQuiz(select, quizId); };
    auto* upload = new UploadView(viewModel_, UploadSourceKind::pdf, std::move(warmup));
    // The upload screen shows its own title: the sheet adds its close button alone.
    sheet_ = presentTitledSheet(this, QStringLiteral("plan.uploadSheet"), QString(), upload);
}

} // namespace sorvel
