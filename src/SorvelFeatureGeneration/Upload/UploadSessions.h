#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// One upload view model per subject for the signed-in user, made on first request and kept for the
// session, so the upload screen and every preparation card share the same uploads. Each saves its
// session in <root>/<user>/<subject>.json, both ids made single safe path components. GUI thread.
class UploadSessions {
public:
    // `root` is the "UploadSessions" folder; none: no view model saves or restores anything.
    UploadSessions(UploadFeatureDependencies dependencies, QString userId, std::optional<QString> root,
                   UploadViewModelServices services);

    // AppDataLocation/"UploadSessions", or nothing without an application data folder.
    static std::optional<QString> defaultRoot();

    const QString& userId() const { return userId_; }
    const UploadFeatureDependencies& dependencies() const { return dependencies_; }
    std::shared_ptr<UploadViewModel> viewModelForSet(const QString& setId);
    // The saved session file of a subject; nothing without a root.
    std::optional<QString> stateFile(const QString& setId) const;
    // Cancels the in-app transfers and pauses the waiting in-app items of every view model made so
    // far; durable uploads go on.
    void pauseAllTransfers();

private:
    UploadFeatureDependencies dependencies_;
    QString userId_;
    std::optional<QString> root_;
    UploadViewModelServices services_;
    QMap<QString, std::shared_ptr<UploadViewModel>> viewModels_;
};

} // namespace sorvel
