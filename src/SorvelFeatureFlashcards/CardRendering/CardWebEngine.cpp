#include "SorvelFeatureFlashcards/CardRendering/CardWebEngine.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"
#include "SorvelFeatureContracts/Plugins/ProgramPlugins.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>
#include <optional>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#endif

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

QOpenGLContext* ownShareContext = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// The OpenGL driver is unloaded when the X display closes, before LeakSanitizer looks: what the
// driver keeps for the life of the process would then be reported lost, on stacks that name no
// module a suppression could match. Kept loaded, its data is searched like any other.
void keepOpenGLDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* module, size_t, void*) {
            if (module->dlpi_name && std::strstr(module->dlpi_name, "/dri/"))
                dlopen(module->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

void deleteShareContext()
{
    if (qt_gl_global_share_context() == ownShareContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownShareContext;
    ownShareContext = nullptr;
}

// The engine draws through contexts shared with QtGui's shared one. Qt makes that context with the
// application object when Qt::AA_ShareOpenGLContexts is set beforehand, which loads the OpenGL
// driver into every start, a start that only hands its links to the running app included; made
// here, it waits for the window that will hold card pages, or for the first card page. It must
// exist before the engine's module loads (the module checks for it then, and the engine reads it
// when it starts). The attribute itself stays off: Qt warns when it is set on a running
// application, and without it a page moved to another window only rebuilds its scene graph.
void shareOpenGLContext()
{
    if (qt_gl_global_share_context())
        return;
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    ownShareContext->create(); // as Qt does: if this fails the engine draws without OpenGL
#if defined(__SANITIZE_ADDRESS__)
    keepOpenGLDriverLoaded();
#endif
    qt_gl_set_global_share_context(ownShareContext);
    qAddPostRoutine(deleteShareContext);
}

CardWebSurfaces* loadPlugin()
{
    if (const auto reason = whyUnavailable()) {
        FeatureLog::warn(QStringLiteral("flashcards.cardPage.engineUnavailable"), {{QStringLiteral("reason"), *reason}});
        return nullptr;
    }
    shareOpenGLContext();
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

bool CardWebEngine::composesThroughOpenGL()
{
    if (whyUnavailable())
        return false;
    shareOpenGLContext();
    return qt_gl_global_share_context()->isValid();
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
