#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class QPdfDocument;
class QPdfPageRenderer;

namespace sorvel {

// A PDF's pages in one column fitted to the width, rendered by QPdfDocument::render on Qt PDF's
// render thread and drawn as they arrive (blank pages until then). Only the pages near the shown
// part are kept rendered. A drag across text selects it (drawn over the pages), Ctrl+C copies it;
// Page Up, Page Down, Home and End move through the document. Ctrl+plus (or Ctrl+=) and Ctrl+minus
// zoom in and out by steps from half to twice the fitted width, Ctrl+0 fits it again, and Ctrl with
// the wheel zooms about the pointer; a zoomed column wider than the view scrolls sideways, a
// narrower one stands in its middle.
class PdfPageColumn : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Selection {
        QString text;
        int firstPage = 0;
    };

    explicit PdfPageColumn(QWidget* parent = nullptr);
    ~PdfPageColumn() override;

    bool load(const QString& path);
    int pageCount() const;
    // The page under the middle of the shown part.
    int currentPage() const;
    void jump(int page);
    // In the column's coordinates (y downwards from the top of the first page's margin).
    QRectF pageRect(int page) const;
    QRectF visibleRect() const;
    QList<int> visiblePages() const;
    const std::optional<Selection>& selection() const { return selection_; }
    // 1 fits the pages to the width; set to one of `zoomSteps`, nearest, about `anchor` in the
    // viewport (its middle when none), which stays on the same point of the page.
    double zoom() const { return zoom_; }
    void setZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);
    static constexpr double zoomSteps[] = {0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0};

    // Space around and between the pages.
    static constexpr double margin = 12;
    static constexpr double spacing = 12;

signals:
    void currentPageChanged(int page);
    void viewChanged();
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct PagePoint {
        int page = 0;
        QPointF point; // in the page's points
    };

    void relayout();
    void viewMoved();
    std::optional<PagePoint> pagePointAt(const QPoint& viewportPoint) const;
    void updateSelection(const PagePoint& from, const PagePoint& to);
    void clearSelection();
    void requestVisiblePages();
    double scale(int page) const;
    // The zoom step `steps` steps from the present one (in, when positive).
    double zoomStepFrom(int steps) const;

    std::unique_ptr<QPdfDocument> document_;
    QPdfPageRenderer* renderer_ = nullptr;
    QList<QRectF> pages_;
    QList<QSizeF> pointSizes_;
    double contentHeight_ = 0;
    double contentWidth_ = 0;
    double zoom_ = 1.0;
    // Wheel turns with Ctrl not yet making a whole step.
    int zoomWheel_ = 0;
    // Rendered pages at the width they were rendered for.
    QHash<int, QImage> images_;
    QHash<int, int> pendingWidth_;
    std::optional<PagePoint> dragStart_;
    std::optional<Selection> selection_;
    // The selection drawn, per page, in page points.
    QHash<int, QList<QPolygonF>> selectionBounds_;
    int lastCurrentPage_ = -1;
};

} // namespace sorvel
