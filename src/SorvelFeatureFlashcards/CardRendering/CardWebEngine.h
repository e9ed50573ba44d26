#pragma once

#include "SorvelFeatureFlashcards/CardRendering/CardWebSurface.h"

#include <QString>

class QWidget;

namespace sorvel {

// The web engine behind card pages, kept out of start-up: its module (and the many libraries it
// brings) is loaded the first time a card page is shown. Where it cannot run, card views show
// their text instead: the module is missing, the process runs as root with the engine's sandbox on
// (the engine would end the process), there is no graphical application, or disable was called.
// Card pages draw without OpenGL (Qt Quick's software renderer, the engine's own compositing in
// software): the OpenGL driver never loads for them, and the window they show in keeps the raster
// composition it was made with, so its native window is made once.
class CardWebEngine {
public:
    CardWebEngine() = delete;

    // Card pages show their text for the rest of the process; `reason` is logged.
    static void disable(const QString& reason);

    // Loads the module on first call. Nothing when the engine cannot run (logged once).
    static bool isAvailable();
    // A new surface under `parent`, or nothing when the engine cannot run.
    static CardWebSurface* createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks);
};

} // namespace sorvel
