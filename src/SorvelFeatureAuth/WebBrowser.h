#pragma once

#include <QUrl>

namespace sorvel {

// Opens `url` in the desktop's web browser for a sign-in, and says whether one took it: false when
// none could be opened (the desktop's opener found no way to, as xdg-open does with no browser set
// up, or there is no opener and Qt knows no browser). An opener still at work after a few seconds
// counts as having opened it: a browser it started in the foreground runs on. Waits for at most
// those seconds on the calling thread, so it is called off the GUI thread; the learner's own Cancel
// is what ends a sign-in whose browser never answers.
bool openInWebBrowser(const QUrl& url);

} // namespace sorvel
