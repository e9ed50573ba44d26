#pragma once

#include <QTreeView>
#include <optional>

namespace sorvel {

class SorvelBookMapDelegate;

// The book map's list: chapter headers with their rows, drawn by SorvelBookMapDelegate, with the
// header of the chapter at the top drawn pinned while its rows scroll under it. Every line is a
// button: a click or Return reports the line and the browser decides what it does (the view never
// opens or closes chapters itself).
class SorvelBookMapTree : public QTreeView {
    Q_OBJECT
public:
    explicit SorvelBookMapTree(QWidget* parent = nullptr);

    struct Pinned {
        QModelIndex chapter;
        QRect rect;
    };
    // The header drawn over the top edge, when the top line belongs to a chapter scrolled past.
    std::optional<Pinned> pinnedHeader() const;
    // The line under a point of the viewport, the pinned header first.
    QModelIndex lineAt(const QPoint& point) const;
    QRect lineRect(const QModelIndex& index) const;
    // The height of every line laid out, for a list as tall as its lines.
    int contentHeight() const { return viewportSizeHint().height(); }

signals:
    // A click; the point is within the line.
    void lineClicked(const QModelIndex& index, const QPoint& pointInLine);
    // Return, Enter or Space on the current line, or Left or Right on a header that would change.
    void lineActivated(const QModelIndex& index);
    // Space on a header with a pick box.
    void pickActivated(const QModelIndex& index);
    // The lines were measured again at a new width (a note's wrapped lines follow the width).
    void linesRemeasured();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int measuredWidth_ = -1;
    SorvelBookMapDelegate* delegate_ = nullptr;
    QPersistentModelIndex pressed_{};
};

} // namespace sorvel
