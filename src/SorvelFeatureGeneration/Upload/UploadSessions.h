#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <memory>

namespace sorvel {

// The uploads of one subject and their preparation card. So far it keeps what the learner
// dismissed and whether its in-app transfers are paused; the transfers come with the upload flow.
class UploadViewModel : public QObject {
    Q_OBJECT
public:
    UploadViewModel(UploadFeatureDependencies dependencies, QString setId, QObject* parent = nullptr);

    const QString& setId() const { return setId_; }
    const QSet<QString>& dismissedItems() const { return dismissed_; }
    bool areTransfersPaused() const { return paused_; }

    // Hides the item from the preparation card for good.
    void dismissItems(const QString& itemId);
    void pauseTransfers();

signals:
    void changed();

private:
    UploadFeatureDependencies dependencies_;
    QString setId_;
    QSet<QString> dismissed_;
    bool paused_ = false;
};

// One upload view model per subject for the signed-in user, made on first request.
class UploadSessions {
public:
    UploadSessions(UploadFeatureDependencies dependencies, QString userId);

    const QString& userId() const { return userId_; }
    const UploadFeatureDependencies& dependencies() const { return dependencies_; }
    std::shared_ptr<UploadViewModel> viewModelForSet(const QString& setId);
    // Pauses the in-app transfers of every view model made so far.
    void pauseAllTransfers();

private:
    UploadFeatureDependencies dependencies_;
    QString userId_;
    QMap<QString, std::shared_ptr<UploadViewModel>> viewModels_;
};

} // namespace sorvel
