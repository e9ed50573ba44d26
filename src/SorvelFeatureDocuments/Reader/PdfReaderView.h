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

// The PDF reading surface: the document's pages in one scrolling column. It reports the page on
// screen (1-based), the pages of the tracked range seen, how far through that range the reader is,
// and the scroll direction. So far a plain surface: it keeps what narration tells it, but drawing
// the highlight, selection and page taps come with the full reader. The pages are Qt PDF's, from the
// reading media plugin; without it the surface stays empty.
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

    // Opens the file (nothing when it is the one shown).
    void setDocumentPath(const QString& path);
    QString documentPath() const { return path_; }
    // Shows that page (0-based) when it differs from the one shown.
    void setTargetPageIndex(std::optional<qint64> pageIndex);
    // First and last page number (1-based) whose reading is tracked.
    void setTrackedPageRange(std::optional<std::pair<qint64, qint64>> range) { trackedRange_ = range; }
    void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
    void setNarration(Narration narration) { narration_ = std::move(narration); }
    const Narration& narration() const { return narration_; }
    qint64 pageCount() const;
    qint64 currentPageIndex() const;
    // Moves to that page as the learner would, with every report that follows.
    void showPage(qint64 pageIndex);

private:
    void reportPosition(int pageIndex);

    Callbacks callbacks_;
    QString path_;
    std::optional<std::pair<qint64, qint64>> trackedRange_;
    std::optional<qint64> targetPageIndex_;
    Narration narration_;
    int lastPage_ = -1;
    std::unique_ptr<PdfPagesSurface> surface_; // last: goes first, while the rest can still hear it
};

} // namespace sorvel
