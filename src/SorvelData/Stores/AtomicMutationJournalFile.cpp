#include "SorvelData/Stores/AtomicMutationJournalFile.h"

#include "SorvelStorage/PosixFiles.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace sorvel {

QString AtomicJournalFileCore::bundleIdentifier()
{
    const QString domain = QCoreApplication::organizationDomain();
    return domain.isEmpty() ? fallbackBundleIdentifier : domain;
}

QString AtomicJournalFileCore::defaultApplicationSupport()
{
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return locations.isEmpty() ? QDir::tempPath() : locations.first();
}

AtomicJournalFileCore::AtomicJournalFileCore(const QString& name, const QString& uid, const std::optional<QString>& filePath,
                                             std::optional<FailurePoint> injectedFailurePoint, const QString& applicationSupport,
                                             std::shared_ptr<FileStore> files)
    : injectedFailurePoint_(injectedFailurePoint), files_(std::move(files))
{
    if (filePath) {
        filePath_ = *filePath;
        return;
    }
    const QString root = applicationSupport.isEmpty() ? defaultApplicationSupport() : applicationSupport;
    const QString user = uid.isEmpty() ? QStringLiteral("anonymous") : uid;
    // Both outside texts become one path component each; the name is the owner's own constant. The
    // user's part leaves room in a file name's 255 bytes for the name, "-" and ".json", and for the
    // temporary written beside the journal ("." + its name + "." + a UUID + ".tmp").
    constexpr qsizetype temporaryExtra = 1 + 1 + 36 + 4;
    const qsizetype userRoom = 255 - name.toUtf8().size() - qsizetype(sizeof("-.json") - 1) - temporaryExtra;
    filePath_ = root + QLatin1Char('/') + text::safePathComponent(bundleIdentifier()) + QStringLiteral("/DurableMutations/") + name
        + QLatin1Char('-') + text::safePathComponent(user, userRoom) + QStringLiteral(".json");
}

QString AtomicJournalFileCore::base64URLComponent(const QString& text)
{
    return QString::fromLatin1(text::base64UrlEncode(text.toUtf8()));
}

void AtomicJournalFileCore::removeFile(const QString& filePath)
{
    posix::removeFile(filePath);
}

void AtomicJournalFileCore::throwIfInjectedFailure(FailurePoint point) const
{
    if (injectedFailurePoint_ && *injectedFailurePoint_ == point)
        throw DurableMutationJournalError::unavailable(QStringLiteral("Injected atomic journal write failure at %1.").arg(toRaw(point)));
}

void AtomicJournalFileCore::renameFile(const QString& from, const QString& to)
{
    posix::renameFile(from, to);
}

void AtomicJournalFileCore::syncDirectory(const QString& directory)
{
    posix::syncDirectory(directory);
}

void AtomicJournalFileCore::writeBytes(const QByteArray& bytes, Durability durability) const
{
    AtomicFileWriter::Options options;
    options.durability = durability;
    if (injectedFailurePoint_)
        options.checkpoint = [this](FailurePoint point) { throwIfInjectedFailure(point); };
    // What a writer killed mid-write left beside the file goes at this journal's first write; a
    // write of this process that fails removes its own temporary file, so the later writes need
    // not read the folder again (a journal writes at every change).
    options.sweepTemporaries = !swept_;
    files_->write(filePath_, bytes, options);
    swept_ = true;
}

} // namespace sorvel
