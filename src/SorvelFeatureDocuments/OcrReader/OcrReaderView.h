#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelDomain/Materials/OcrPageNumbering.h"
#include "SorvelFeatureDocuments/OcrReader/OcrPageImageView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReadingPositions.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QScrollArea;
class QVBoxLayout;

namespace sorvel {

class OcrPageView;

// The text version of a document ("My copy") read as a column of page cards: it reports the page
// under the reader (with the most of it in view) under a trustworthy numbering, the progress
// through a tracked range and the scroll direction, scrolls to a requested page (placed where it
// counts as the current page, so the page asked for is the page reported), marks the start and end
// of the tracked range and hands selections up as excerpts. Cards are built as they come
// near the view (all of them while a range is tracked); a jump reports nothing until it has
// settled, 80 ms after it on the injected clock (320 ms when animated), or until the learner takes
// over. It is one Tab stop for all its pages: the arrows, Space, Page Up, Page Down, Home and End move
// through it. Rows not built yet hold a height guessed
// from their text; a card built above the view keeps what is in view where it was. Opening and
// jumping build the cards in view before the first paint and those around it just after; cards
// built out of view are measured again when the reader is shown.
class OcrReaderView : public QWidget {
    Q_OBJECT
public:
    struct Content {
        OcrBundle bundle{};
        OcrPageNumbering numbering{};
        QString searchQuery{};
        std::optional<OcrPageRange> visiblePageRange{};
        std::optional<OcrPageRange> trackedPageRange{};
        std::optional<QString> narrationHighlightText{};
        std::optional<qint64> narrationHighlightPageNumber{};
        bool isNarrationPlaying = false;
        // None: no bookmarks.
        std::optional<OcrSavedExhibitsContext> savedExhibits{};
    };
    struct Callbacks {
        std::function<void(qint64 pageNumber)> onObservedPageChanged{};
        std::function<void(qint64 pageNumber)> onVisiblePageChanged{};
        std::function<void(double fraction)> onTrackedRangeProgressChange{};
        std::function<void(const QList<qint64>& pageNumbers)> onTrackedPagesOnScreen{};
        std::function<void(PdfReaderScrollDirection)> onScrollDirectionChanged{};
        std::function<void(const std::optional<PdfSelectionExcerpt>&)> onSelectionChanged{};
    };
    struct Services {
        // Times the end of a jump; without it a jump settles at once.
        std::shared_ptr<Clock> clock{};
        OcrImageSource images{};
    };

    explicit OcrReaderView(QWidget* parent = nullptr);
    ~OcrReaderView() override;

    void setServices(Services services) { services_ = std::move(services); }
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void setContent(Content content);
    // The bundle alone, without search, ranges, narration or bookmarks.
    void setBundle(const OcrBundle& bundle, const OcrPageNumbering& numbering);
    const Content& content() const { return content_; }
    // Scrolls there (animated) when it changes; none asks nothing.
    void setTargetPageNumber(std::optional<qint64> pageNumber);
    void setSceneActive(bool active);
    void setTrackingPaused(bool paused);

    // Every page's plain text, page after page.
    QString text() const;
    QList<qint64> shownPageNumbers() const;
    // The card of a page once it is built.
    OcrPageView* pageView(qint64 pageNumber) const;
    QScrollArea* scrollArea() const { return scroll_; }
    bool isProgrammaticScrollSuppressed() const { return suppressed_; }
    std::optional<qint64> lastObservedPageNumber() const { return lastObserved_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The arrows, Space, the page keys, Home and End move through the pages; false for other keys.
    bool scrollByKey(const QKeyEvent& key);
    struct Row;

    void rebuild();
    void updatePages();
    OcrPageView* realize(Row& row);
    // The cards in view and within a viewport's height of it.
    void realizeAround(int top, int bottom);
    // The cards in view now, the rest of realizeAround's on the next turn: what shows is painted
    // first.
    void realizeInViewFirst();
    // False when every card there was built already.
    bool realizeWithin(int top, int bottom, int reach);
    // Places every row from its measured or estimated height and sizes the column.
    void layoutRows();
    // The view has a new size, or its cards were measured out of view: lay the rows out again and
    // keep a pending jump's page.
    void relayoutForSize();
    int rowTop(const Row& row) const;
    // Where a row's page card starts in the column.
    int cardTop(const Row& row) const;
    OcrPageFrames frames() const;
    // The rows' frames with the view scrolled to `top`.
    OcrPageFrames framesAt(int top) const;
    double viewportHeight() const;
    void handlePagePositions();
    void publishObservedPage();
    void reportVisiblePage();
    void reevaluatePositions();
    // False when there was nothing to scroll to (no page asked for, none shown, out of view).
    bool scrollToTarget(std::optional<qint64> pageNumber, bool animated);
    // Brings that page's card into view where it counts as the current page: at the top when it
    // fills the view there.
    void placeJumpTarget(qint64 pageNumber);
    void endProgrammaticScrollAfterDelay(bool animated);
    void userTookOver();
    QList<qint64> trackedNumbers() const;

    Content content_;
    Callbacks callbacks_;
    Services services_;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QWidget* empty_ = nullptr;
    int laidOutWidth_ = -1;
    std::vector<std::unique_ptr<Row>> rows_;
    QList<qsizetype> shown_;
    std::optional<qint64> targetPageNumber_;
    // The page of the last jump, resolved to a shown page.
    std::optional<qint64> jumpTarget_;
    // A jump's page that counts as current nowhere it can be placed, current until the view moves.
    std::optional<qint64> heldPage_;
    std::optional<qint64> lastObserved_;
    std::optional<qint64> lastPublishedObserved_;
    std::optional<qint64> lastReported_;
    std::optional<qint64> anchorPage_;
    std::optional<double> anchorY_;
    quint64 programmaticGeneration_ = 0;
    bool suppressed_ = false;
    bool sceneActive_ = true;
    bool trackingPaused_ = false;
    bool updating_ = false;
    bool bandQueued_ = false;
    TaskBag tasks_;
};

} // namespace sorvel
