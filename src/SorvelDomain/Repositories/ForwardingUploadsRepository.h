#pragma once

#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingUploadsRepository : public UploadsRepository {
public:
    explicit ForwardingUploadsRepository(std::shared_ptr<UploadsRepository> base) : base(std::move(base)) {}

    const std::shared_ptr<UploadsRepository> base;

    UploadedPdf uploadPdf(const QString& setId, const QString& fileURL,
                          const UploadProgressHandler& onProgress) override;
    UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString& requestId,
                                    const UploadProgressHandler& onProgress) override;
    UploadedPdf importAnki(const QString& setId, const QString& fileURL,
                           const UploadProgressHandler& onProgress) override;
    std::optional<QString> deckImportRefusal() const override;
    std::optional<QString> pdfUploadNote() const override;
    QString downloadPdf(const QString& remoteAddress) override;
    QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) override;
    QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) override;
    std::optional<UploadObjectivePreview> loadObjectivePreview(const QString& setId, const QString& fileHash) override;
    PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) override;
    std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) override;
    OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) override;
    void clearOcrCache() override;
    UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                          std::optional<qint64> topK) override;
    QList<PdfUploadPlanStatus> preparationPlans(const QString& setId) override;
    void retryPreparation(const QString& setId, const QString& fileHash, const std::optional<QString>& requestId,
                          const std::optional<QString>& tool) override;
    void setQuestionBankMode(const QString& setId, const QString& fileHash, SetFileQuestionBank::Mode mode) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingUploadsRepository>,
              "ForwardingUploadsRepository forwards every operation of UploadsRepository");

} // namespace sorvel
