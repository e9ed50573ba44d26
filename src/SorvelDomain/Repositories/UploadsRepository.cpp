/*
 * Supplies the fallback behaviour for upload operations that an implementation may leave alone:
 * most answer with nothing or do nothing, the onboarding upload goes through the ordinary one, and
 * the deck import throws.
 */
#include "SorvelDomain/Repositories/UploadsRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

UploadedPdf UploadsRepository::uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString&,
                                                   const UploadProgressHandler& onProgress)
{
    // Virtual call, so an implementation's own uploadPdf runs with the same progress handler, and
    // its errors pass straight through.
    return uploadPdf(setId, fileURL, onProgress);
}

UploadedPdf UploadsRepository::importAnki(const QString&, const QString&, const UploadProgressHandler&)
{
    // Throws before any progress is reported; an implementation that overrides deckImportRefusal
    // can announce this before a deck is chosen.
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Anki import"));
}

std::optional<QString> UploadsRepository::deckImportRefusal() const { return std::nullopt; }

std::optional<QString> UploadsRepository::pdfUploadNote() const { return std::nullopt; }

std::optional<UploadObjectivePreview> UploadsRepository::loadObjectivePreview(const QString&, const QString&)
{
    return std::nullopt;
}

void UploadsRepository::clearOcrCache() {}

QList<PdfUploadPlanStatus> UploadsRepository::preparationPlans(const QString&)
{
    return {};
}

void UploadsRepository::retryPreparation(const QString&, const QString&, const std::optional<QString>&,
                                         const std::optional<QString>&)
{
}

void UploadsRepository::setQuestionBankMode(const QString&, const QString&, SetFileQuestionBank::Mode) {}

} // namespace sorvel
