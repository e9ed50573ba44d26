#include "SorvelFeatureFlashcards/CardRendering/CardWebEngine.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"
#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>
#include <optional>
#include <unistd.h>
#include <utility>

// QtGui's context that every other one shares with; exported by QtGui, declared by no public header.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QStringLiteral("no graphical application");
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return QStringLiteral("asked for off the application's thread");
    if (sandboxRefusesRoot())
        return QStringLiteral("the web engine's sandbox does not run as root");
    return std::nullopt;
}

// The engine's module looks, as it loads, for QtGui's shared OpenGL context, and warns that it was
// loaded from a plugin when there is none. Card pages draw through Qt Quick's software renderer
// (the plugin chooses it) and never use that context, so it stands there unmade: made, it would
// load the OpenGL driver, which only drawing through OpenGL needs.
QOpenGLContext* unmadeShareContext = nullptr;

void forgetUnmadeShareContext()
{
    if (qt_gl_global_share_context() == unmadeShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete unmadeShareContext;
    unmadeShareContext = nullptr;
}

// As it starts (with its first view), the engine asks whether OpenGL may be used from other
// threads. On X11 Qt finds out by making a throwaway context, which loads the driver, unless told
// to take it as so; the answer bears on nothing while the engine draws without OpenGL. Qt keeps the
// answer, and the programs the app starts later (a browser for a link) are not told.
bool threadedOpenGLCheckSkipped = false;

void skipTheThreadedOpenGLCheck()
{
    if (qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"))
        return;
    qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
    threadedOpenGLCheckSkipped = true;
}

void tellNoMoreToSkipTheCheck()
{
    if (std::exchange(threadedOpenGLCheckSkipped, false))
        qunsetenv("QT_OPENGL_NO_SANITY_CHECK");
}

void standInForTheShareContext()
{
    if (qt_gl_global_share_context())
        return;
    unmadeShareContext = new QOpenGLContext;
    qt_gl_set_global_share_context(unmadeShareContext);
    qAddPostRoutine(forgetUnmadeShareContext);
}

CardWebSurfaces* loadPlugin()
{
    if (const auto reason = whyUnavailable()) {
        FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"), {{QStringLiteral("reason"), *reason}});
        return nullptr;
    }
    standInForTheShareContext();
    skipTheThreadedOpenGLCheck();
    auto* surfaces = qobject_cast<CardWebSurfaces*>(ProgramPlugins::instance(QStringLiteral("SorvelCardWebEngine")));
    if (!surfaces) {
        FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"), {{QStringLiteral("reason"), QStringLiteral("plugin not loaded")}});
        return nullptr;
    }
    // Card HTML is imported or generated: only media the back end signed for us is fetched.
    surfaces->setMediaFilter([](const QUrl& url) { return SignedMediaAddresses::shared().contains(url); });
    return surfaces;
}

} // namespace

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
    if (!isAvailable())
        return nullptr;
    CardWebSurface* surface = engine().surfaces->createSurface(parent, std::move(callbacks));
    tellNoMoreToSkipTheCheck();
    return surface;
}

} // namespace sorvel
