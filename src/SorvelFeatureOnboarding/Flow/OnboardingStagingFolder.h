#pragma once

#include <QString>
#include <QUrl>

namespace sorvel {

// The staging folder of onboarding: one folder per import, one per picked file, the copy under its
// own name. Paths read back from a stored draft are outside input: nothing outside the folder is
// deleted, and no new folder is made outside it.
class OnboardingStagingFolder {
public:
    // Application Support / "OnboardingMaterials"; empty when the location is unknown.
    static QString standardRoot();
    static QString child(const QString& folder, const QString& name);
    // The folder itself or a folder below it, after links are resolved; false when it does not exist.
    static bool containsFolder(const QString& root, const QString& folder);
    // Deletes a staged copy: only a regular file (not a link) whose folder lies inside the staging
    // folder. Anything else is left alone and logged. True when the file was deleted.
    static bool deleteStagedCopy(const QString& root, const QUrl& localURL);
    // Where the copy of a replacement goes: a new folder beside the replaced copy when that copy's
    // folder is inside the staging folder, else a new import folder inside it.
    static QString replacementFolder(const QString& root, const QUrl& replacedURL, const QString& folderName,
                                     const QString& importFolderName);
};

} // namespace sorvel
