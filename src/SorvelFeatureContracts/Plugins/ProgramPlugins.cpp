/*
 * Finds, loads and remembers plugin root objects by name. The running program's path decides the
 * candidate folders, which are tried in order, and the outcome, success or failure, is kept for
 * the rest of the process.
 */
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
    // applicationFilePath() needs an application object; before one exists, the path comes from
    // Linux's link to the running executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

QStringList ProgramPlugins::searchedDirectories(const QString& programPath)
{
    // The trailing slash keeps a sibling folder whose name merely begins with the build folder's
    // name from matching.
    const QString buildTree = QStringLiteral(SORVEL_BUILD_DIR "/");
    const QString buildPlugins = QStringLiteral(SORVEL_PLUGIN_BUILD_DIR);
    if (programPath.startsWith(buildTree))
        return {buildPlugins};
    const QDir folder = QFileInfo(programPath).dir();
    // For a program at /opt/x/bin/app this gives /opt/x/lib/sorvel, then /opt/x/bin/plugins, then
    // the build's folder.
    return {QDir::cleanPath(folder.filePath(QStringLiteral("../lib/sorvel"))),
            QDir::cleanPath(folder.filePath(QStringLiteral("plugins"))), buildPlugins};
}

QObject* ProgramPlugins::instance(const QString& name)
{
    static std::mutex mutex;
    static QHash<QString, QObject*> loaded;
    // Held through the load as well, so two threads asking for the same name cannot both load it.
    // The mutex is not recursive: a plugin must not call instance() while its root object is being
    // created.
    std::lock_guard lock(mutex);
    const auto found = loaded.constFind(name);
    if (found != loaded.cend())
        return *found;
    const QStringList folders = searchedDirectories(programPath());
    // The first folder whose file loads; one that holds a file this Qt cannot load gives way to the next.
    QObject* root = nullptr;
    QString reason = QStringLiteral("no such file");
    for (const QString& folder : folders) {
        const QString file = QDir(folder).filePath(name + QStringLiteral(".so"));
        if (!QFileInfo::exists(file))
            continue;
        // Destroying the loader at the end of the pass does not unload the library, so the root
        // object stays valid.
        QPluginLoader loader(file);
        if ((root = loader.instance()))
            break;
        reason = loader.errorString();
    }
    if (!root)
        Log::error(QStringLiteral("program.plugin.unavailable"), {{QStringLiteral("plugin"), name},
                                                                   {QStringLiteral("reason"), reason},
                                                                   {QStringLiteral("searched"), folders.join(QLatin1Char(':'))}});
    // A null is stored too: a failed plugin is neither searched for nor logged again, and one
    // added later is not noticed until the program restarts.
    loaded.insert(name, root);
    return root;
}

} // namespace sorvel
