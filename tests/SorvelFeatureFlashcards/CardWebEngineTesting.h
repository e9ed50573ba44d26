#pragma once

#include "SorvelFeatureFlashcards/CardRendering/CardWebEngine.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace sorvel::testing {

// Why this build shows card pages as text, or nothing when the real engine runs. The engine runs
// under AddressSanitizer (its own code is not instrumented, but what ours does with its objects
// is); ThreadSanitizer cannot see the locks and atomics its threads hand memory over with.
inline std::optional<QString> cardWebEngineSkipReason()
{
#if defined(__SANITIZE_THREAD__)
    return QStringLiteral("the web engine is left out of thread-sanitizer builds (its threads' hand-offs are not instrumented)");
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return QStringLiteral("the web engine is left out of thread-sanitizer builds (its threads' hand-offs are not instrumented)");
#endif
#endif
    return std::nullopt;
}

// For a test program that shows card pages; call before its application object. The engine runs
// without its sandbox (tests may run as root) and without the GPU, with a runtime folder of its own
// where the session has none.
inline void prepareCardWebEngineForTests()
{
    if (const auto reason = cardWebEngineSkipReason()) {
        CardWebEngine::disable(*reason);
        return;
    }
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        if (runtime.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
}

} // namespace sorvel::testing
