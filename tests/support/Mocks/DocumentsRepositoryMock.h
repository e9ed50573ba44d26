#pragma once

// `DocumentsRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/DocumentsRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class DocumentsRepositoryMock : public DocumentsRepository {
public:
    DocumentsRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~DocumentsRepositoryMock() override;

    MOCK_METHOD(QList<SetDocumentListItem>, listDocuments, (const QString&), (override));
    MOCK_METHOD(SetDocument, fetchDocument, (const QString&, const QString&), (override));
    MOCK_METHOD(SetDocument, createDocument, (const QString&, const CreateSetDocumentInput&), (override));
    MOCK_METHOD(SetDocument, updateDocument, (const QString&, const QString&, const UpdateSetDocumentInput&),
                (override));
    MOCK_METHOD(void, deleteDocument, (const QString&, const QString&), (override));
    MOCK_METHOD(void, deleteUploadedFile, (const QString&, const QString&), (override));
    MOCK_METHOD(QSet<QString>, fetchExcludedFileHashes, (const QString&), (override));
    MOCK_METHOD(void, applyDetectedFileRole, (const QString&, const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockDocumentsRepository = ::testing::NiceMock<DocumentsRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::DocumentsRepositoryMock>;
