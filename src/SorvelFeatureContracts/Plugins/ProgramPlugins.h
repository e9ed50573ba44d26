#pragma once

#include <QString>
#include <QStringList>

class QObject;

namespace sorvel {

// Parts of the program built as plugins of their own, so that the first window starts without the
// libraries they need: loaded on first use, never unloaded. A program of the build tree loads the
// build's plugins; an installed one those in "../lib/sorvel" beside its folder; a program copied
// elsewhere those in a "plugins" folder beside it, else the build's it was made by, while that
// build is still there. The first folder whose plugin file loads is the one used.
namespace ProgramPlugins {

// The plugin's root object ("SorvelReadingMedia" names libSorvelReadingMedia.so), or null when it is
// missing or is no plugin of this Qt (logged once, with the folders searched). Thread-safe.
QObject* instance(const QString& name);

// The folders searched for the plugins of the program at `programPath`, in order.
QStringList searchedDirectories(const QString& programPath);

} // namespace ProgramPlugins

} // namespace sorvel
