#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"

#include "SorvelDomain/Foundation/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPluginLoader>
#include <mutex>

namespace sorvel {

namespace {

QString programPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QStringList ProgramPlugins::searchedDirectories(const QString& programPath)
{
    const QString buildTree = QStringLiteral(SORVEL_BUILD_DIR "/");
    const QString buildPlugins = QStringLiteral(SORVEL_PLUGIN_BUILD_DIR);
    if (programPath.startsWith(buildTree))
        return {buildPlugins};
    const QDir folder = QFileInfo(programPath).dir();
    return {QDir::cleanPath(folder.filePath(QStringLiteral("../lib/sorvel"))),
            QDir::cleanPath(folder.filePath(QStringLiteral("plugins"))), buildPlugins};
}

QObject* ProgramPlugins::instance(const QString& name)
{
    static std::mutex mutex;
    static QHash<QString, QObject*> loaded;
    std::lock_guard lock(mutex);
    const auto found = loaded.constFind(name);
    if (found != loaded.cend())
        return *found;
    const QStringList folders = searchedDirectories(programPath());
    QString file = QDir(folders.first()).filePath(name + QStringLiteral(".so"));
    for (const QString& folder : folders)
        if (const QString candidate = QDir(folder).filePath(name + QStringLiteral(".so")); QFileInfo::exists(candidate)) {
            file = candidate;
            break;
        }
    QPluginLoader loader(file);
    QObject* root = loader.instance();
    if (!root)
        Log::error(QStringLiteral("program.plugin.unavailable"), {{QStringLiteral("plugin"), name},
                                                                   {QStringLiteral("reason"), loader.errorString()},
                                                                   {QStringLiteral("searched"), folders.join(QLatin1Char(':'))}});
    loaded.insert(name, root);
    return root;
}

} // namespace sorvel
