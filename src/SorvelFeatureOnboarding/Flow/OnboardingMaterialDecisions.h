#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/SetFiles/SetFile.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingFlowPort.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class DocumentsRepository;
class OnboardingDraftRepository;

// The learner's decisions on single files of the batch: removing one (deleting its server copy
// first when the server found nothing to study in it), the question-bank mode of a file the server
// recognised as a question bank, and replacing a file by another PDF.
//
// Owned by the onboarding model; it reaches the draft and the other parts through the model's port.
// It owns the removals in progress and the question-bank choices. Lives on the GUI thread; changed()
// follows every change of them.
class OnboardingMaterialDecisions : public QObject {
    Q_OBJECT
public:
    OnboardingMaterialDecisions(OnboardingFlowPort& home, QObject* parent);

    // Batch files whose server copy is being deleted.
    const QSet<QUuid>& removing() const { return removing_; }
    const OnboardingQuestionBankChoices& questionBankChoices() const { return questionBankChoices_; }

    TaskHandle removeMaterial(const QUuid& id);
    void removeFromBatch(const QUuid& id);
    TaskHandle chooseQuestionBank(SetFileQuestionBank::Mode mode, const QString& fileHash);
    TaskHandle markQuestionBankOfferSeen(const QString& fileHash);
    TaskHandle replaceMaterial(const QUuid& id, const QString& path);
    // The guide mark of an offer: "bankOffer:<subject>:<hash>:<upload time in whole milliseconds>";
    // `uploadSeconds` counts from 1970.
    static QString bankOfferMark(const QString& setId, const QString& fileHash, double uploadSeconds);

signals:
    void changed();

private:
    using Guard = QPointer<OnboardingMaterialDecisions>;

    // What deleting a server copy and settling the stored draft afterwards take from the model, so
    // that both still happen once the model has gone.
    struct Settling {
        std::optional<QString> setId;
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<OnboardingDraftRepository> drafts;
        std::function<void(const QString& setId, const QString& key)> onDismiss;
    };
    Settling settling() const;

    static void removeFlow(const Guard& part, const QUuid& id);
    // The deletion's failure; none when the copy is gone (or there was nothing to do). Blocks; on
    // the worker pool.
    static std::exception_ptr deleteServerCopy(const Settling& settling, const QString& fileHash);
    // A file whose server copy went after the model did leaves the stored draft, as removeFromBatch
    // takes it out of the model's.
    static void removeFromStoredDraft(const Settling& settling, const QUuid& id);
    static void markOfferSeenFlow(const Guard& part, const QString& fileHash);
    static void replaceFlow(const Guard& part, const OnboardingFlows& flows, const QUuid& id, const QString& path);
    void dismissPreparation(const OnboardingMaterialFile& file) const;

    OnboardingFlowPort& home_;
    QSet<QUuid> removing_{};
    OnboardingQuestionBankChoices questionBankChoices_{};
};

} // namespace sorvel
