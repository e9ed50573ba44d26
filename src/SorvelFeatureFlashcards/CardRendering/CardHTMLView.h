#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureFlashcards/CardRendering/CardPage.h"

#include <QString>
#include <QWidget>

namespace sorvel {

class CardWebSurface;
class OcclusionCardFace;
class ThemedText;

// One piece of card HTML (a side, or a review page with its sections) shown as a whole card page
// in a locked-down web view (CardWebSurface), on a transparent background, in the appearance in
// force. The page loads again only for new HTML or a new reduce-motion choice; an appearance change
// swaps its classes by script. Formulas are typeset on the worker pool first, the newest HTML
// winning. The web view and its one page are made when the first page loads. Where the web engine
// cannot run, the view shows the page's text instead, and an image-occlusion figure drawn with its
// masks. A wheel the page does not scroll by (it fits the view, or stands at its end that way)
// scrolls the page the view lies in.
class CardHTMLView : public QWidget {
    Q_OBJECT
public:
    explicit CardHTMLView(QWidget* parent = nullptr);
    ~CardHTMLView() override;

    void setHtml(const QString& html);
    const QString& html() const { return html_; }
    void setReduceMotion(bool on);
    bool reduceMotion() const { return reduceMotion_; }
    // What the view lies on (the surface by default): the page is drawn on it, opaque, so that what
    // lies over the view (a sheet, a question, a focus ring) is drawn over the page.
    void setSurfaceColor(ThemeColor color);
    // A card shown whole in its height, in a page that scrolls (a summary's sample): its page keeps
    // no scroll of its own and the wheel over it scrolls what holds it. On by default.
    void setPageScrolls(bool on);
    bool pageScrolls() const { return pageScrolls_; }
    // A card as tall as its page, on a page that scrolls (a side in the card view): its figure is
    // as wide as the card rather than as tall as the view was before the page came. Off by default.
    void setGrowsWithPage(bool on);
    bool growsWithPage() const { return growsWithPage_; }

    // The text the learner sees: the loaded page's text (stripped of tags without the web engine).
    const QString& shownText() const { return shownText_; }
    // The page last handed to the web view, and how many were.
    const QString& pageText() const { return pageText_; }
    int loadCount() const { return loadCount_; }
    // How far down its page the view shows, and how tall the page is, as the page last told (none
    // before it first told).
    qreal scrolledTo() const { return scrolledTo_; }
    int pageHeight() const { return contentsHeight_; }
    // A page is being made or loaded for the HTML set last: what the view shows now is the page
    // before it (pageShown once it is in).
    bool isLoadingPage() const { return loadingPage_; }
    // The web view, once made; nothing without the web engine.
    CardWebSurface* surface() const { return surface_; }
    // Without the web engine: the image-occlusion figure of the page shown, while it has one.
    OcclusionCardFace* occlusionFace() const { return occlusionFace_; }

    QSize sizeHint() const override;

    // What the view shows without the web engine: the text, tags made spaces, a heading, paragraph
    // or section ending its line.
    static QString textWithoutEngine(const QString& html);

signals:
    // A left click inside the card.
    void clicked();
    // A page finished loading and its text was read.
    void pageShown();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // With the keyboard (a view given a focus policy), the arrows, Page Up and Down, Home and End
    // scroll the card's page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void watchForTheKeyboard(QWidget* part);
    void keepShadowsOffThePage();
    bool passWheelOn(QEvent* event);
    bool pageScrollsBy(QPoint delta) const;
    void refresh();
    void loadPage(const QString& body);
    void pageFinished(bool ok);
    bool ensureSurface();

    QString html_;
    bool reduceMotion_ = false;
    bool pageScrolls_ = true;
    bool growsWithPage_ = false;
    ThemeColor surfaceColor_ = Theme::Colors::surface();
    CardPageCoordinator coordinator_;
    quint64 generation_ = 0;
    // The HTML generation of the page loading or loaded last.
    quint64 pageGeneration_ = 0;
    TaskHandle typesetting_;
    CardWebSurface* surface_ = nullptr;
    ThemedText* text_ = nullptr;
    OcclusionCardFace* occlusionFace_ = nullptr;
    QString pageText_;
    QString shownText_;
    int loadCount_ = 0;
    bool loadingPage_ = false;
    int contentsHeight_ = 0;
    // How far down the page its window lies.
    qreal scrolledTo_ = 0;
};

} // namespace sorvel
