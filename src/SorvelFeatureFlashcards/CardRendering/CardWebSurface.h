#pragma once

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

namespace sorvel {

// A web view for card pages, locked down: a page comes only from the card scheme, the page's own
// scripts never run, nothing is fetched but the https images and media the media filter lets
// through, and no navigation leaves the page (an http or https link the learner clicks goes to the
// desktop's browser). The
// "SorvelCardWebEngine" plugin implements it; CardWebEngine loads that plugin the first time a card
// page is shown.
class CardWebSurface {
public:
    struct Callbacks {
        std::function<void(bool ok)> loadFinished;
        // A left click released inside the page (links included).
        std::function<void()> clicked;
        std::function<void(const QSizeF& size)> contentsSizeChanged;
        // The page scrolled itself: where its window's top left now lies on it.
        std::function<void(const QPointF& position)> scrollPositionChanged;
    };

    virtual ~CardWebSurface() = default;

    // The view itself; it belongs to the parent it was made with.
    virtual QWidget* widget() = 0;
    // Shows one page (UTF-8 HTML), replacing the one shown; the view's one page is reused.
    virtual void load(const QByteArray& page) = 0;
    // Runs a script in the application's own world (the page's scripts stay off); `done` hears its
    // result when given.
    virtual void runScript(const QString& script, std::function<void(const QVariant&)> done = {}) = 0;
    // The text of the page shown.
    virtual void readText(std::function<void(const QString&)> done) = 0;
    // The opaque colour the page is drawn on: the surface that holds it. A see-through web view
    // would be composited over every widget of its window (a sheet, a question, the focus ring),
    // not in its place among them.
    virtual void setPageColor(const QColor& color) = 0;
};

// The plugin's root object.
class CardWebSurfaces {
public:
    virtual ~CardWebSurfaces() = default;
    // Which https images and media card pages may fetch (the app's own media); set once, before the
    // first surface. Without it nothing is fetched. Called on the application's thread.
    virtual void setMediaFilter(std::function<bool(const QUrl&)> mayLoad) = 0;
    // A new surface under `parent`, which owns it.
    virtual CardWebSurface* createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks) = 0;
};

} // namespace sorvel

// The version at its end is raised when these interfaces change, so a plugin of another build is not
// taken.
#define SORVEL_CARD_WEB_SURFACES_IID "app.sorvel.desktop.CardWebSurfaces/4"
Q_DECLARE_INTERFACE(sorvel::CardWebSurfaces, SORVEL_CARD_WEB_SURFACES_IID)
