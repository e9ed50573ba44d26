#pragma once

#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"

#include <QString>
#include <optional>

namespace sorvel {

// What the materials step reads of the batch, computed from the flow's state on every call: each
// file's row, the bytes sent and the rate, whether the batch blocks the step and why, the note that
// lets the learner go on, the pending question bank and the server copy a decision may delete.
//
// A part of the onboarding model that only reads: the draft, the transfer's and the preparation's
// state and the question-bank choices, through the model's port.
class OnboardingMaterialStatus {
public:
    explicit OnboardingMaterialStatus(const OnboardingFlowPort& home) : home_(home) {}

    const SetFile* record(const OnboardingMaterialFile& file) const;
    MaterialPreparationStatus rowStatus(const OnboardingMaterialFile& file) const;
    bool isRemovedFromSubject(const OnboardingMaterialFile& file) const;
    bool hasFirstLook() const;
    qint64 totalSentBytes() const;
    std::optional<double> transferRate() const;
    OnboardingBatchDecisionStatus batchDecisionStatus() const;
    std::optional<QString> continueNote() const;
    std::optional<SetFileFirstLook> firstLook(const OnboardingMaterialFile& file) const;
    std::optional<QString> serverCopyToDelete(const std::optional<OnboardingMaterialFile>& file) const;
    std::optional<OnboardingPendingQuestionBankFile> pendingQuestionBankFile() const;

private:
    const OnboardingFlowPort& home_;
};

} // namespace sorvel
