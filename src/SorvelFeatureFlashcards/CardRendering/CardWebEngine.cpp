#include "SorvelFeatureFlashcards/CardRendering/CardWebEngine.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"

#include <QCoreApplication>
#include <optional>
#include <unistd.h>

namespace sorvel {

namespace {

struct EngineState {
    bool tried = false;
    CardWebSurfaces* surfaces = nullptr;
    std::optional<QString> disabledReason;
};

EngineState& engine()
{
    static EngineState state;
    return state;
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

CardWebSurfaces* loadPlugin()
{
    if (const auto reason = whyUnavailable()) {
        FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"), {{QStringLiteral("reason"), *reason}});
        return nullptr;
    }
    auto* surfaces = qobject_cast<CardWebSurfaces*>(ProgramPlugins::instance(QStringLiteral("SorvelCardWebEngine")));
    if (!surfaces)
        FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"), {{QStringLiteral("reason"), QStringLiteral("plugin not loaded")}});
    return surfaces;
}

} // namespace

void CardWebEngine::prepareApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CardWebEngine::disable(const QString& reason)
{
    engine().disabledReason = reason;
    engine().surfaces = nullptr;
}

bool CardWebEngine::isAvailable()
{
    EngineState& state = engine();
    if (state.disabledReason)
        return false;
    if (!state.tried) {
        state.tried = true;
        state.surfaces = loadPlugin();
    }
    return state.surfaces != nullptr;
}

CardWebSurface* CardWebEngine::createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks)
{
    return isAvailable() ? engine().surfaces->createSurface(parent, std::move(callbacks)) : nullptr;
}

} // namespace sorvel
