#pragma once

// `LibraryRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/LibraryRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class LibraryRepositoryMock : public LibraryRepository {
public:
    LibraryRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~LibraryRepositoryMock() override;

    MOCK_METHOD(LibraryState, fetchLibrary, (), (override));
    MOCK_METHOD(LibraryWriteReply, createFolder, (const QString&, const std::optional<QString>&), (override));
    MOCK_METHOD(LibraryWriteReply, renameFolder, (const QString&, const QString&), (override));
    MOCK_METHOD(LibraryWriteReply, placeLibraryItem, (const LibraryPlacementRequest&), (override));
    MOCK_METHOD(LibraryWriteReply, deleteFolder, (const QString&), (override));
};

// Uninteresting calls answer the default action silently.
using MockLibraryRepository = ::testing::NiceMock<LibraryRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::LibraryRepositoryMock>;
