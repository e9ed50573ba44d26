#pragma once

#include "SorvelFeatureFlashcards/CardRendering/CardWebSurface.h"

#include <QString>

class QWidget;

namespace sorvel {

// The web engine behind card pages, kept out of start-up: its module (and the many libraries it
// brings) is loaded the first time a card page is shown. Where it cannot run, card views show
// their text instead: the module is missing, the process runs as root with the engine's sandbox on
// (the engine would end the process), there is no graphical application, or disable was called.
// The OpenGL context the engine shares is made then too, on the application's thread, unless a
// window that will hold card pages asked for it first (composesThroughOpenGL).
class CardWebEngine {
public:
    CardWebEngine() = delete;

    // Whether a window that holds card pages composes through OpenGL: where the engine may run and
    // the platform has OpenGL. Qt switches a shown window to that composition when its first card
    // page appears, making its native window anew; a window made for it from its start is made
    // once. Makes the shared OpenGL context (loading the driver) without loading the module.
    static bool composesThroughOpenGL();

    // Card pages show their text for the rest of the process; `reason` is logged.
    static void disable(const QString& reason);

    // Loads the module on first call. Nothing when the engine cannot run (logged once).
    static bool isAvailable();
    // A new surface under `parent`, or nothing when the engine cannot run.
    static CardWebSurface* createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks);
};

} // namespace sorvel
