#include "SorvelFeatureFlashcards/CardRendering/CardWebEngine.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <optional>
#include <unistd.h>

namespace sorvel {

namespace {

struct EngineState {
    bool tried = false;
    CardWebSurfaceFactory factory = nullptr;
    std::optional<QString> disabledReason;
};

EngineState& engine()
{
    static EngineState state;
    return state;
}

// The installed module beside the program's library folder; a program of the build tree also
// finds the one its build made.
QStringList moduleCandidates()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    QStringList paths{QDir(programDir).filePath(QStringLiteral("../lib/sorvel/" SORVEL_CARD_WEB_ENGINE_FILE_NAME))};
#ifdef SORVEL_CARD_WEB_ENGINE_BUILD_PATH
    const QString buildTree = QDir(QStringLiteral(SORVEL_BUILD_TREE)).canonicalPath();
    const QString program = QDir(programDir).canonicalPath();
    if (!buildTree.isEmpty() && program.startsWith(buildTree + u'/'))
        paths << QStringLiteral(SORVEL_CARD_WEB_ENGINE_BUILD_PATH);
#endif
    return paths;
}

// The engine's sandbox refuses to start as root and takes the whole process down with it.
bool sandboxRefusesRoot()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox")) &&
           !QCoreApplication::arguments().contains(QStringLiteral("--no-sandbox"));
}

std::optional<QString> whyUnavailable()
{
    if (engine().disabledReason)
        return engine().disabledReason;
    if (!QCoreApplication::instance())
        return QStringLiteral("no application");
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts))
        return QStringLiteral("the application was made without shared OpenGL contexts");
    if (sandboxRefusesRoot())
        return QStringLiteral("the web engine's sandbox does not run as root");
    return std::nullopt;
}

CardWebSurfaceFactory loadModule()
{
    if (const auto reason = whyUnavailable()) {
        FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"), {{QStringLiteral("reason"), *reason}});
        return nullptr;
    }
    QStringList failures;
    for (const QString& path : moduleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: its objects live until the process ends.
        QLibrary library(path);
        if (!library.load()) {
            failures << library.errorString();
            continue;
        }
        const auto version = reinterpret_cast<CardWebSurfaceVersion>(library.resolve(cardWebSurfaceVersionSymbol));
        const auto factory = reinterpret_cast<CardWebSurfaceFactory>(library.resolve(cardWebSurfaceFactorySymbol));
        if (!version || !factory || version() != CardWebSurface::interfaceVersion) {
            failures << path + QStringLiteral(": another interface");
            continue;
        }
        return factory;
    }
    FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"),
                     {{QStringLiteral("reason"), failures.isEmpty() ? QStringLiteral("module not found") : failures.join(QStringLiteral("; "))}});
    return nullptr;
}

} // namespace

void CardWebEngine::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CardWebEngine::disable(const QString& reason)
{
    engine().disabledReason = reason;
    engine().factory = nullptr;
}

bool CardWebEngine::isAvailable()
{
    EngineState& state = engine();
    if (state.disabledReason)
        return false;
    if (!state.tried) {
        state.tried = true;
        state.factory = loadModule();
    }
    return state.factory != nullptr;
}

CardWebSurface* CardWebEngine::createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks)
{
    return isAvailable() ? engine().factory(parent, std::move(callbacks)) : nullptr;
}

} // namespace sorvel
