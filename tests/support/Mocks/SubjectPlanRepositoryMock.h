#pragma once

// `SubjectPlanRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

class SubjectPlanRepositoryMock : public SubjectPlanRepository {
public:
    using SubjectPlanRepository::resetProgressWithBarrier;
    using SubjectPlanRepository::skipTask;
    using Snapshot = std::optional<SubjectPlanSnapshot>;
    using StartResult = std::optional<PlanTaskStartResult>;
    SubjectPlanRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~SubjectPlanRepositoryMock() override;

    MOCK_METHOD(Snapshot, fetchPlanSnapshot, (const QString&, bool), (override));
    MOCK_METHOD(Channel<SubjectPlanSnapshot>, watchPlan, (const QString&), (override));
    MOCK_METHOD(Snapshot, completeTask, (const QString&, const QString&, const std::optional<CompletePlanTaskInput>&),
                (override));
    MOCK_METHOD(Snapshot, finalizeAttempt,
                (const QString&, const QString&, const QString&, const FinalizePlanTaskAttemptInput&), (override));
    MOCK_METHOD(StartResult, startNextTask, (const QString&, const std::optional<StartNextPlanTaskInput>&), (override));
    MOCK_METHOD(Snapshot, skipTask, (const QString&, const QString&), (override));
    MOCK_METHOD(Snapshot, recomputePlan, (const QString&), (override));
    MOCK_METHOD(Snapshot, resetProgress, (const QString&), (override));
    MOCK_METHOD(Snapshot, requestMoreTasks, (const QString&), (override));
    MOCK_METHOD(std::optional<CoverageActivityResult>, reportCoverageActivity,
                (const QString&, const CoverageActivityRequest&), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, fetchQuizArtifact, (const QString&, const QString&), (override));
    MOCK_METHOD(PlanTaskQuizArtifactPreparationResult, prepareQuizArtifact,
                (const QString&, const QString&, const QString&, std::optional<bool>), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, fetchNarrationArtifact, (const QString&, const QString&), (override));
    MOCK_METHOD(PlanTaskArtifactResponse, prepareNarrationArtifact,
                (const QString&, const QString&, const QString&, std::optional<bool>), (override));
    MOCK_METHOD(std::optional<QString>, narrationRefusal, (), (const, override));
    MOCK_METHOD(std::optional<QString>, focusRebuildRefusal, (), (const, override));
};

// Uninteresting calls answer the default action silently.
using MockSubjectPlanRepository = ::testing::NiceMock<SubjectPlanRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::SubjectPlanRepositoryMock>;
