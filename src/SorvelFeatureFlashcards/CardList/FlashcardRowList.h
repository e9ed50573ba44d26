#pragma once

#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// The design system's lazy list with card rows keyed by card id: the rows are FlashcardBrowseRows
// the list paints, made only near the viewport, and the key of the row at the top is the scroll
// anchor. Mouse, keyboard (Up and Down between rows, Left and Right between a row's buttons, Return
// or Space to press, the menu key for a card's actions), context menus and accessibility reach the
// rows through the list, and a spinner stands over a row being deleted.
class FlashcardRowList : public SorvelLazyRowList {
    Q_OBJECT
public:
    using Part = FlashcardBrowseRow::Part;
    using Factory = std::function<std::unique_ptr<FlashcardBrowseRow>(qsizetype index)>;
    // Brings a made row up to date for the key now at `index`; false when it cannot, and a new
    // row is made.
    using Reuse = std::function<bool(FlashcardBrowseRow& row, qsizetype index)>;

    explicit FlashcardRowList(QWidget* parent = nullptr);
    ~FlashcardRowList() override;

    // Shows these keys, made by `factory` as they come into view. A made row whose key stays is
    // kept, with its height, when `reuse` brings it up to date; every other made row goes.
    void setRows(QList<QString> keys, Factory factory, Reuse reuse = {});
    // The row of that key while it is made.
    FlashcardBrowseRow* row(const QString& key) const { return paintedRow<FlashcardBrowseRow>(key); }
    // Where that part of a row is in the viewport; empty while the row is not made.
    QRect partRect(const QString& key, Part part) const;
    // The row the keyboard is on: the list's current row, which a row that goes hands on to the
    // row now in its place.
    const std::optional<QString>& focusedKey() const { return currentKey(); }

protected:
    void paintRow(QPainter& painter, const QString& key, const PaintedRow& row, const QRect& rect) const override;
    void rowsLaidOut() override;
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
    Hit hitAt(const QPoint& point) const;
    void press(const Hit& hit);
    // The actions of the row the menu was asked over (or, from the keyboard, of the focused row).
    bool openContextMenu(QContextMenuEvent* event, const QPoint& viewportPosition);
    void placeDeletingMarks();
    void moveFocus(int rows);
    void moveFocusPart(int steps);
    void announceFocus();
    void placeFocusRing();

    std::optional<Hit> pressed_;
    bool pressedInside_ = false;
    Part focusedPart_ = Part::content;
    bool formulaRelayoutPosted_ = false;
};

} // namespace sorvel
