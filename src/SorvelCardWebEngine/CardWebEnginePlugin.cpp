// The web engine module of card pages: one off-the-record profile for every card page, a scheme
// of our own that serves each view's current page, a request filter that lets through only that
// page and the https images and media the app's media filter takes, and views whose page refuses
// every navigation but its own load.
// Built as a plugin of its own so the engine's libraries load only when the first card shows.
#include "CardWebEnginePlugin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickWindow>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <memory>
#include <optional>

namespace sorvel {

namespace {

const QByteArray cardScheme = QByteArrayLiteral("sorvel-card");

// The page each view shows now, by its URL; the views live on the GUI thread, as does the handler.
QHash<QString, QByteArray>& servedPages()
{
    static QHash<QString, QByteArray> pages;
    return pages;
}

class CardSchemeHandler final : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestMethod() != QByteArrayLiteral("GET")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const auto page = servedPages().constFind(job->requestUrl().toString());
        if (page == servedPages().constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(*page);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }
};

// The app's own media among https addresses; none until the app sets it.
std::function<bool(const QUrl&)>& mediaFilter()
{
    static std::function<bool(const QUrl&)> filter;
    return filter;
}

// What a card page may fetch: itself, and https images and media of the app's own (its signed
// media URLs); a tracking pixel of imported or generated card HTML is refused.
class CardRequestFilter final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        const auto type = info.resourceType();
        const bool ownPage = scheme == QLatin1String(cardScheme) && type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
        const bool media = scheme == QLatin1String("https") &&
                           (type == QWebEngineUrlRequestInfo::ResourceTypeImage ||
                            type == QWebEngineUrlRequestInfo::ResourceTypeMedia) &&
                           mediaFilter() && mediaFilter()(info.requestUrl());
        if (!ownPage && !media)
            info.block(true);
    }
};

void lockDown(QWebEngineSettings* settings)
{
    using S = QWebEngineSettings;
    for (const S::WebAttribute off :
         {S::JavascriptEnabled, S::JavascriptCanOpenWindows, S::JavascriptCanAccessClipboard, S::JavascriptCanPaste,
          S::LocalContentCanAccessRemoteUrls, S::LocalContentCanAccessFileUrls, S::LocalStorageEnabled,
          S::PluginsEnabled, S::FullScreenSupportEnabled, S::ScreenCaptureEnabled, S::WebGLEnabled,
          S::Accelerated2dCanvasEnabled, S::AutoLoadIconsForPage, S::TouchIconsEnabled, S::ErrorPageEnabled,
          S::PdfViewerEnabled, S::NavigateOnDropEnabled, S::FocusOnNavigationEnabled, S::HyperlinkAuditingEnabled,
          S::AllowRunningInsecureContent, S::AllowGeolocationOnInsecureOrigins, S::AllowWindowActivationFromJavaScript,
          S::DnsPrefetchEnabled})
        settings->setAttribute(off, false);
    settings->setAttribute(S::PlaybackRequiresUserGesture, true);
}

// Made on first use, after the scheme is known to the engine; parented to the application, so it
// goes after the views (and their pages) that use it.
QWebEngineProfile* cardProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (profile)
        return profile;
    static const bool registered = [] {
        QWebEngineUrlScheme scheme(cardScheme);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        // An opaque origin: the page reaches nothing of any other origin.
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
        QWebEngineUrlScheme::registerScheme(scheme);
        return true;
    }();
    (void)registered;
    profile = new QWebEngineProfile(QCoreApplication::instance()); // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    profile->installUrlSchemeHandler(cardScheme, new CardSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new CardRequestFilter(profile));
    lockDown(profile->settings());
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
    return profile;
}

bool opensInBrowser(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

class CardWebPage final : public QWebEnginePage {
public:
    explicit CardWebPage(QObject* parent) : QWebEnginePage(cardProfile(), parent)
    {
        lockDown(settings());
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
        connect(this, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
            if (request.isUserInitiated() && opensInBrowser(request.requestedUrl()))
                QDesktopServices::openUrl(request.requestedUrl());
        });
    }

    void expect(const QUrl& url) { expected_ = url; }

protected:
    // Our own load passes once; a reload, a refresh or a redirect to the same address does not.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && expected_ && url == *expected_ && type != NavigationTypeLinkClicked &&
            type != NavigationTypeFormSubmitted) {
            expected_.reset();
            return true;
        }
        if (type == NavigationTypeLinkClicked && isMainFrame && opensInBrowser(url))
            QDesktopServices::openUrl(url);
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override { return {}; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}

private:
    std::optional<QUrl> expected_;
};

class CardWebView final : public QWebEngineView, public CardWebSurface {
public:
    CardWebView(QWidget* parent, Callbacks callbacks)
        : QWebEngineView(parent), callbacks_(std::move(callbacks)), id_(nextId()++)
    {
        page_ = new CardWebPage(this);
        setPage(page_);
        setContextMenuPolicy(Qt::DefaultContextMenu);
        // As soon as the engine has the new page's view, and again once it is in.
        connect(page_, &QWebEnginePage::loadProgress, this, [this] { paintPageColor(); });
        connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            paintPageColor();
            if (callbacks_.loadFinished)
                callbacks_.loadFinished(ok);
        });
        connect(page_, &QWebEnginePage::contentsSizeChanged, this, [this](const QSizeF& size) {
            if (callbacks_.contentsSizeChanged)
                callbacks_.contentsSizeChanged(size);
        });
        connect(page_, &QWebEnginePage::scrollPositionChanged, this, [this](const QPointF& position) {
            if (callbacks_.scrollPositionChanged)
                callbacks_.scrollPositionChanged(position);
        });
    }

    // The page goes after this view's members, and its destructor hands each script still pending
    // an empty answer: by then the screen that asked may be half gone, so no answer reaches it.
    ~CardWebView() override
    {
        *alive_ = false;
        disconnect(page_, nullptr, this, nullptr);
        servedPages().remove(url_.toString());
    }

    QWidget* widget() override { return this; }

    void load(const QByteArray& page) override
    {
        servedPages().remove(url_.toString());
        url_ = QUrl(QStringLiteral("%1:%2/%3").arg(QLatin1String(cardScheme)).arg(id_).arg(++loads_));
        servedPages().insert(url_.toString(), page);
        page_->expect(url_);
        page_->load(url_);
    }

    void runScript(const QString& script, std::function<void(const QVariant&)> done) override
    {
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                             [alive = alive_, done = std::move(done)](const QVariant& result) {
                                 if (*alive && done)
                                     done(result);
                             });
    }

    void setPageColor(const QColor& color) override
    {
        pageColor_ = color;
        paintPageColor();
    }

    void readText(std::function<void(const QString&)> done) override
    {
        page_->toPlainText([alive = alive_, done = std::move(done)](const QString& text) {
            if (*alive && done)
                done(text);
        });
    }

protected:
    // The engine draws and takes input in a child of its own, made when the page first renders.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
            if (child && !watched_.contains(child)) {
                watched_.append(child);
                child->installEventFilter(this);
            }
        }
        return QWebEngineView::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            // Tab moves on to the next control: a card page holds nothing to type into, and the
            // engine would otherwise keep the focus inside it.
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
                return focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        } else if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            pressedAt_ = mouse->button() == Qt::LeftButton ? std::optional(mouse->position()) : std::nullopt;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A click, not the end of a text selection.
            const bool click = mouse->button() == Qt::LeftButton && pressedAt_ &&
                               (mouse->position() - *pressedAt_).manhattanLength() < 6;
            pressedAt_.reset();
            if (click && callbacks_.clicked) {
                // The callback may change the page; the engine finishes handling the release first.
                QMetaObject::invokeMethod(this, [this] { if (callbacks_.clicked) callbacks_.clicked(); }, Qt::QueuedConnection);
            }
        }
        return QWebEngineView::eventFilter(watched, event);
    }

    // Copy is all a card's menu offers: the engine's own menu would save, reload or inspect.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!page_->hasSelection())
            return;
        QMenu menu(this);
        menu.addAction(page_->action(QWebEnginePage::Copy));
        menu.exec(event->globalPos());
    }

private:
    // The engine draws a page loaded anew (a view of its own for it) on white again while it keeps
    // the colour it was given, which it does not hand on once more when given the same colour.
    void paintPageColor()
    {
        if (!pageColor_.isValid())
            return;
        page_->setBackgroundColor(QColor::fromRgb(pageColor_.rgb() ^ 0x000001));
        page_->setBackgroundColor(pageColor_);
    }

    static quint64& nextId()
    {
        static quint64 id = 1;
        return id;
    }

    Callbacks callbacks_;
    quint64 id_;
    quint64 loads_ = 0;
    CardWebPage* page_ = nullptr;
    QUrl url_;
    QList<QPointer<QObject>> watched_;
    std::optional<QPointF> pressedAt_;
    QColor pageColor_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

// Before the first view, as Qt Quick asks: each view draws its page through a Qt Quick scene of its
// own. Drawn through OpenGL, the first one would load the OpenGL driver and have Qt make the native
// window that holds it anew for OpenGL composition (the window flashes; the window manager and
// anything holding its id lose it). In software the engine composes its page in software too (it
// turns its GPU off), and the view paints like any widget. A card page holds text, images and
// simple boxes: WebGL and accelerated canvases are off anyway.
CardWebEnginePlugin::CardWebEnginePlugin() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

void CardWebEnginePlugin::setMediaFilter(std::function<bool(const QUrl&)> mayLoad) { mediaFilter() = std::move(mayLoad); }

CardWebSurface* CardWebEnginePlugin::createSurface(QWidget* parent, CardWebSurface::Callbacks callbacks)
{
    return new CardWebView(parent, std::move(callbacks));
}

} // namespace sorvel
