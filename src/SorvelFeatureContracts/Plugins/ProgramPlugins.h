#pragma once

#include <QString>

class QObject;

namespace sorvel {

// Parts of the program built as plugins of their own, so that the first window starts without the
// libraries they need: loaded on first use, never unloaded. A program of the build tree loads the
// build's plugins; an installed one those in "../lib/sorvel" beside its folder. Nothing else is
// searched.
namespace ProgramPlugins {

// The plugin's root object ("SorvelReadingMedia" names libSorvelReadingMedia.so), or null when it is
// missing or is no plugin of this Qt (logged once). Thread-safe.
QObject* instance(const QString& name);

} // namespace ProgramPlugins

} // namespace sorvel
