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

QString pluginDirectory()
{
    const QString program = programPath();
    const QString buildTree = QStringLiteral(SORVEL_BUILD_DIR "/");
    if (program.startsWith(buildTree))
        return QStringLiteral(SORVEL_PLUGIN_BUILD_DIR);
    return QFileInfo(program).dir().filePath(QStringLiteral("../lib/sorvel"));
}

} // namespace

QObject* ProgramPlugins::instance(const QString& name)
{
    static std::mutex mutex;
    static QHash<QString, QObject*> loaded;
    std::lock_guard lock(mutex);
    const auto found = loaded.constFind(name);
    if (found != loaded.cend())
        return *found;
    QPluginLoader loader(QDir(pluginDirectory()).filePath(name + QStringLiteral(".so")));
    QObject* root = loader.instance();
    if (!root)
        Log::error(QStringLiteral("program.plugin.unavailable"), {{QStringLiteral("plugin"), name}, {QStringLiteral("reason"), loader.errorString()}});
    loaded.insert(name, root);
    return root;
}

} // namespace sorvel
