#pragma once

#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"

namespace sorvel {

// What the materials step reads of the batch, computed from the model's state on every call: each
// file's row, the bytes sent and the rate, whether the batch blocks the step and why, the note that
// lets the learner go on, the pending question bank and the server copy a decision may delete.
class OnboardingMaterialStatus {
public:
    using Model = OnboardingContainerViewModel;

    static const SetFile* record(const Model& model, const OnboardingMaterialFile& file);
    static MaterialPreparationStatus rowStatus(const Model& model, const OnboardingMaterialFile& file);
    static bool isRemovedFromSubject(const Model& model, const OnboardingMaterialFile& file);
    static bool hasFirstLook(const Model& model);
    static qint64 totalSentBytes(const Model& model);
    static std::optional<double> transferRate(const Model& model);
    static Model::BatchDecisionStatus batchDecisionStatus(const Model& model);
    static std::optional<QString> continueNote(const Model& model);
    static std::optional<SetFileFirstLook> firstLook(const Model& model, const OnboardingMaterialFile& file);
    static std::optional<QString> serverCopyToDelete(const Model& model, const std::optional<OnboardingMaterialFile>& file);
    static std::optional<Model::PendingQuestionBankFile> pendingQuestionBankFile(const Model& model);
};

} // namespace sorvel
