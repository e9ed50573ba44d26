#pragma once

// `UploadsRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/UploadsRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class UploadsRepositoryMock : public UploadsRepository {
public:
    UploadsRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~UploadsRepositoryMock() override;

    MOCK_METHOD(UploadedPdf, uploadPdf, (const QString&, const QString&, const UploadProgressHandler&), (override));
    MOCK_METHOD(QString, downloadPdf, (const QString&), (override));
    MOCK_METHOD(QList<PdfChapter>, fetchChapters, (const QString&, const QString&), (override));
    MOCK_METHOD(QList<PdfChapter>, fetchOutlines, (const QString&, const QString&), (override));
    MOCK_METHOD(PdfViewUrl, fetchPdfURL, (const QString&, const QString&), (override));
    MOCK_METHOD(std::optional<OcrBundle>, cachedOcrBundle, (const QString&, const QString&), (override));
    MOCK_METHOD(OcrBundle, fetchOcrBundle, (const QString&, const QString&), (override));
    MOCK_METHOD(UploadSemanticSearchResult, searchFile,
                (const QString&, const QString&, const QString&, std::optional<qint64>), (override));
};

// Uninteresting calls answer the default action silently.
using MockUploadsRepository = ::testing::NiceMock<UploadsRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::UploadsRepositoryMock>;
