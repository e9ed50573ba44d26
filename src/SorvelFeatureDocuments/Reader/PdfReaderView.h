#pragma once

#include "SorvelFeatureDocuments/Reader/PdfSelectionExcerpt.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

class PdfPagesSurface;

enum class PdfReaderScrollDirection { up, down };

// The PDF reading surface: the document's pages in one scrolling column fitted to the width,
// rendered off the GUI thread. It reports the page at the middle of the view (1-based), the text
// the learner selects (trimmed, with its first page), and, for a tracked range of pages, which of
// them are on screen and how far the bottom of the view has come from the top of the first to the
// bottom of the last. It keeps what narration tells it without drawing it. The pages are Qt PDF's,
// from the reading media plugin; without it the surface stays empty.
class PdfReaderView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QString& documentPath, qint64 pageCount)> onDocumentLoaded{};
        std::function<void(qint64 pageNumber)> onVisiblePageChanged{};
        std::function<void(double fraction)> onTrackedRangeProgressChange{};
        std::function<void(const QList<qint64>& pageNumbers)> onTrackedPagesOnScreen{};
        std::function<void(PdfReaderScrollDirection)> onScrollDirectionChanged{};
        std::function<void(const std::optional<PdfSelectionExcerpt>&)> onSelectionChanged{};
        std::function<void(qint64 pageIndex)> onPageTapped{};
    };

    // What the reader shows in place of the pages when the program has no PDF part to draw them.
    static QString unavailableNotice();

    // What the host's narration tells the reader: the words spoken now and their page, the spoken
    // page's segments with the position of the one spoken, whether it plays, and the window y from
    // which the narration panel covers the page.
    struct Narration {
        std::optional<QString> highlightText{};
        std::optional<qint64> highlightPageIndex{};
        QStringList pageSegments{};
        std::optional<qint64> segmentOrdinal{};
        bool isPlaying = false;
        std::optional<double> coveredTopY{};

        bool operator==(const Narration&) const = default;
    };

    explicit PdfReaderView(Callbacks callbacks, QWidget* parent = nullptr);
    ~PdfReaderView() override;

    // Opens the file (nothing when it is the one shown); a file that cannot be read shows nothing.
    void setDocumentPath(const QString& path);
    QString documentPath() const { return path_; }
    // Shows that page (0-based) when it differs from the one shown; out of range is ignored.
    void setTargetPageIndex(std::optional<qint64> pageIndex);
    // First and last page number (1-based) whose reading is tracked; a last before the first
    // counts as the first, a first below 1 as 1, a last past the end as the last page.
    void setTrackedPageRange(std::optional<std::pair<qint64, qint64>> range);
    // While paused no page is reported; progress, pages on screen and selections still are.
    void setTrackingPaused(bool paused);
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void setNarration(Narration narration) { narration_ = std::move(narration); }
    const Narration& narration() const { return narration_; }
    qint64 pageCount() const;
    qint64 currentPageIndex() const;
    // Moves to that page as the learner would, with every report that follows. Home and End in
    // the pages go to the first and last page of the tracked range when there is one.
    void showPage(qint64 pageIndex);
    // The learner's current selection as an excerpt.
    std::optional<PdfSelectionExcerpt> selection() const;
    // The widget that shows the pages (takes the keys and the mouse), and where a page stands in its
    // viewport now.
    QWidget* pagesWidget() const;
    QRectF pageRectInView(qint64 pageIndex) const;

    // Progress through a range whose first page's top is `top` and last page's bottom is
    // `bottom` (y downwards), at the visible bottom edge `edge`: 0 to 1; none for a flat range.
    static std::optional<double> trackedProgress(double top, double bottom, double edge);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reportPosition(int pageIndex);
    void reportTrackedRange();
    void reportSelection();
    std::optional<std::pair<int, int>> trackedIndices() const;

    Callbacks callbacks_;
    QString path_;
    std::optional<std::pair<qint64, qint64>> trackedRange_;
    std::optional<qint64> targetPageIndex_;
    Narration narration_;
    int lastPage_ = -1;
    bool trackingPaused_ = false;
    bool loaded_ = false;
    std::unique_ptr<PdfPagesSurface> surface_; // last: goes first, while the rest can still hear it
};

} // namespace sorvel
