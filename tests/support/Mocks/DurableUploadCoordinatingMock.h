#pragma once

// `DurableUploadCoordinating` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class DurableUploadCoordinatingMock : public DurableUploadCoordinating {
public:
    DurableUploadCoordinatingMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~DurableUploadCoordinatingMock() override;

    MOCK_METHOD(QList<DurableUploadSnapshot>, snapshots, (), (const, override));
    MOCK_METHOD(std::unique_ptr<DurableUploadSnapshotsSubscription>, snapshotsPublisher, (QObject*, SnapshotsReceiver),
                (override));
    MOCK_METHOD(QUuid, enqueueUpload, (const QString&, const QString&, const UploadIntent&, const QUuid&), (override));
    MOCK_METHOD(void, cancelUpload, (const QUuid&), (override));
    MOCK_METHOD(void, retryUpload, (const QUuid&), (override));
    MOCK_METHOD(void, removeUpload, (const QUuid&), (override));
    MOCK_METHOD(void, reconcileUploads, (), (override));
};

// Uninteresting calls answer the default action silently.
using MockDurableUploadCoordinating = ::testing::NiceMock<DurableUploadCoordinatingMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::DurableUploadCoordinatingMock>;
