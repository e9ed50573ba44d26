#pragma once

#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"

namespace sorvel {

// The learner's decisions on single files of the batch: removing one (deleting its server copy
// first when the server found nothing to study in it), the question-bank mode of a file the server
// recognised as a question bank, and replacing a file by another PDF.
class OnboardingMaterialDecisions {
public:
    using Model = OnboardingContainerViewModel;

    static void removeMaterial(const QPointer<Model>& model, const QUuid& id);
    static void removeFromBatch(Model& model, const QUuid& id);
    // Nothing when the copy is gone (or there was nothing to do), else the learner's sentence.
    // Blocks; on the worker pool.
    static std::optional<QString> deleteServerCopy(const QPointer<Model>& model, const QString& fileHash);
    static TaskHandle chooseQuestionBank(Model& model, SetFileQuestionBank::Mode mode, const QString& fileHash);
    static void markQuestionBankOfferSeen(const QPointer<Model>& model, const QString& fileHash);
    // The guide mark of an offer: "bankOffer:<subject>:<hash>:<upload time in whole milliseconds>";
    // `uploadSeconds` counts from 1970.
    static QString bankOfferMark(const QString& setId, const QString& fileHash, double uploadSeconds);
    static void replaceMaterial(const QPointer<Model>& model, const QUuid& id, const QString& path);
};

} // namespace sorvel
