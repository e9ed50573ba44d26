#pragma once

#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvel {

// A scrolling column of card rows keyed by card id, with a header widget above them. The rows are
// painted, not widgets: only those near the viewport are made and laid out, and they are dropped
// once scrolled far away, so a deck of thousands of cards costs no more than a screenful. Heights
// of rows not yet made are estimated from those that were. The key of the row at the top is the
// scroll anchor. Mouse, keyboard (Up and Down between rows, Left and Right between a row's
// buttons, Return or Space to press, the menu key for a card's actions), context menus and
// accessibility reach the rows through the list.
class FlashcardRowList : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Part = FlashcardBrowseRow::Part;
    using Factory = std::function<std::unique_ptr<FlashcardBrowseRow>(qsizetype index)>;
    // Brings a made row up to date for the key now at `index`; false when it cannot, and a new
    // row is made.
    using Reuse = std::function<bool(FlashcardBrowseRow& row, qsizetype index)>;

    explicit FlashcardRowList(QWidget* parent = nullptr);
    ~FlashcardRowList() override;

    // Replaces the header (owned from then on).
    void setHeader(QWidget* header);
    QWidget* header() const { return header_; }
    // Shows these keys, made by `factory` as they come into view. A made row whose key stays is
    // kept, with its height, when `reuse` brings it up to date; every other made row goes.
    void setRows(QList<QString> keys, Factory factory, Reuse reuse = {});
    const QList<QString>& keys() const { return keys_; }
    // The row of that key while it is made.
    FlashcardBrowseRow* row(const QString& key) const { return live_.value(key); }
    qsizetype liveRowCount() const { return live_.size(); }
    // The keys of the made rows, in list order.
    QList<QString> liveKeys() const { return keys_.mid(liveBegin_, liveEnd_ - liveBegin_); }
    // Where that row, or that part of it, is in the viewport; empty while it is not made.
    QRect rowRect(const QString& key) const;
    QRect partRect(const QString& key, Part part) const;
    std::optional<QString> topKey() const;
    // Brings the row of that key to the top; nothing for an unknown key.
    void scrollToKey(const QString& key);
    // The row the keyboard is on.
    const std::optional<QString>& focusedKey() const { return focused_; }
    void relayout();

signals:
    void topKeyChanged(const std::optional<QString>& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Hit {
        QString key;
        Part part = Part::none;
        bool operator==(const Hit&) const = default;
    };
    int rowTop(qsizetype index) const;
    int rowWidth() const;
    Hit hitAt(const QPoint& point) const;
    void press(const Hit& hit);
    // The actions of the row the menu was asked over (or, from the keyboard, of the focused row).
    bool openContextMenu(QContextMenuEvent* event, const QPoint& viewportPosition);
    void paintRows(QPaintEvent* event);
    void placeDeletingMarks();
    void moveFocus(int rows);
    void moveFocusPart(int steps);
    void announceFocus();
    void reportTop();

    QWidget* header_ = nullptr;
    QList<QString> keys_;
    Factory factory_;
    std::vector<int> heights_;
    std::vector<int> tops_;
    int estimate_ = 72;
    QHash<QString, FlashcardBrowseRow*> live_;
    // The rows in live_ are those of keys_[liveBegin_, liveEnd_).
    qsizetype liveBegin_ = 0;
    qsizetype liveEnd_ = 0;
    // The spinners over rows being deleted, by key.
    QHash<QString, QWidget*> deletingMarks_;
    std::optional<Hit> pressed_;
    bool pressedInside_ = false;
    std::optional<QString> focused_;
    Part focusedPart_ = Part::content;
    // A ring shows only where the keyboard moved the focus.
    bool keyboardFocus_ = false;
    std::optional<QString> reportedTop_;
    bool laying_ = false;
    bool formulaRelayoutPosted_ = false;
};

} // namespace sorvel
