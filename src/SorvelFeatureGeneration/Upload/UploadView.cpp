#include "SorvelFeatureGeneration/Upload/UploadView.h"

#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

UploadView::UploadView(std::shared_ptr<UploadViewModel> viewModel, UploadSourceKind accepts,
                       std::function<void(const QString&)> onStartWarmup, QWidget* parent)
    : QWidget(parent), viewModel_(std::move(viewModel)), accepts_(accepts), onStartWarmup_(std::move(onStartWarmup))
{
    const bool deck = accepts == UploadSourceKind::ankiDeck;
    setObjectName(deck ? QStringLiteral("upload.ankiDeck") : QStringLiteral("upload.pdf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelEmptyState(deck ? QCoreApplication::translate("Upload", "Import Anki")
                                                : QCoreApplication::translate("Upload", "Upload a PDF"),
                                           std::nullopt,
                                           deck ? QStringLiteral("square.and.arrow.down") : QStringLiteral("doc.text"),
                                           {}));
}

} // namespace sorvel

#include "moc_UploadView.cpp"
