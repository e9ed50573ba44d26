/*
 * Builds staging paths and decides which staged copies may be deleted. Both the deletion and the
 * choice of a replacement folder rest on one containment test over canonical paths, so links and
 * ".." are resolved before anything is compared. Refused deletions are logged with a short reason
 * and reported as false.
 */
#include "SorvelFeatureOnboarding/Flow/OnboardingStagingFolder.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>

namespace sorvel {

namespace {

// Qt returns an empty string for a path that does not exist, and isWithin() then answers false.
QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

bool isWithin(const QString& canonicalRoot, const QString& canonicalPath)
{
    // The added slash stops sibling folders from matching by prefix: with root "/a/staging",
    // "/a/staging/x" is inside and "/a/staging2" is not.
    return !canonicalRoot.isEmpty() && !canonicalPath.isEmpty() &&
           (canonicalPath == canonicalRoot || canonicalPath.startsWith(canonicalRoot + QLatin1Char('/')));
}

void refuse(const char* reason)
{
    FeatureLog::warn(QStringLiteral("onboarding.staging.delete.refused"), {{QStringLiteral("reason"), QString::fromLatin1(reason)}});
}

} // namespace

QString OnboardingStagingFolder::standardRoot()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return base.isEmpty() ? QString() : child(base, QStringLiteral("OnboardingMaterials"));
}

QString OnboardingStagingFolder::child(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

bool OnboardingStagingFolder::containsFolder(const QString& root, const QString& folder)
{
    return isWithin(canonical(root), canonical(folder));
}

bool OnboardingStagingFolder::deleteStagedCopy(const QString& root, const QUrl& localURL)
{
    if (!localURL.isLocalFile()) {
        refuse("not-a-file");
        return false;
    }
    const QString path = localURL.toLocalFile();
    struct stat status {};
    // lstat: a link is judged as itself, never by what it points to.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        refuse("missing");
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        refuse("not-a-regular-file");
        return false;
    }
    // The parent folder is resolved, not the file itself, because the entry to be removed is the
    // one in that folder.
    if (!isWithin(canonical(root), canonical(QFileInfo(path).absolutePath()))) {
        refuse("outside-staging");
        return false;
    }
    if (!QFile::remove(path)) {
        refuse("remove-failed");
        return false;
    }
    return true;
}

QString OnboardingStagingFolder::replacementFolder(const QString& root, const QUrl& replacedURL, const QString& folderName,
                                                   const QString& importFolderName)
{
    // A replaced copy in "root/i1/f1" gives "root/i1/f1/" plus folderName. A folder that is gone
    // or outside the root gives "root/importFolderName/folderName".
    if (replacedURL.isLocalFile()) {
        const QString folder = QFileInfo(replacedURL.toLocalFile()).absolutePath();
        if (containsFolder(root, folder))
            return child(canonical(folder), folderName);
    }
    return child(child(root, importFolderName), folderName);
}

} // namespace sorvel
