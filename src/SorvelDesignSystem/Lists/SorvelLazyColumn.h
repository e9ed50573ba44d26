#pragma once

#include "SorvelDesignSystem/Lists/SorvelKeyedPiece.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QTimer;

namespace sorvel {

// A column of widget rows keyed by text, for a page that scrolls: it lies in a QScrollArea's
// widget, alone or among other widgets, and makes each row only when the row comes into the scroll
// area's viewport, or within half a viewport of it (those at the event loop's next turn), so
// a page of thousands of rows costs about a screenful to show. A row once made is kept while its
// key stays (its owner brings it up to date), so rows that hold the learner's state keep it. Rows not yet made stand in at a height
// learnt from the made ones; as they are made and as rows change height, the row at the top of
// the viewport stays where it is, or, with `setKeepsEnd`, the end stays in view while the area is
// scrolled to its end. A column given rows before it is placed (hidden, or in a page not yet in
// its scroll area) makes none until it is shown; shown in no scroll area, it makes every row.
//
// Beside SorvelLazyRowList, a scroll area of its own that drops rows scrolled far away, this
// column shares its scroll area with the page around it and never drops a row. Both are keyed
// pieces (SorvelKeyedPiece.h), with the keyed rows' contract and their keyboard rule. Made one Tab
// stop that the arrows walk (KeyboardConventions::makeRowsOneTabStop), its rows not made yet are
// walked too: Home, End and an arrow past the made rows make the row they reach.
class SorvelLazyColumn : public QWidget, public SorvelKeyedPiece {
    Q_OBJECT
public:
    explicit SorvelLazyColumn(QWidget* parent = nullptr);
    ~SorvelLazyColumn() override;

    void setSpacing(int spacing);
    // While the scroll area is at its end, the end stays in view and its rows are made first (a
    // conversation whose newest row is at the bottom).
    void setKeepsEnd(bool keeps);

    // `setRows` (SorvelKeyedPiece) shows the records' rows, made as they come into view (none
    // before the column is shown: a caller that needs a row now asks `ensureRow`). A made row whose
    // key goes is hidden and deleted later, since it may be running a handler of its own.
    // The row of that key, made now when it is not yet (a place to scroll back to); none for a key
    // the column does not show.
    QWidget* ensureRow(const QString& key);
    // The made rows in key order, and their places among the keys.
    QList<QWidget*> madeRows() const;
    QList<qsizetype> madeIndexes() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void placeRows(const Change& change) override;
    QWidget* rowAt(qsizetype index, bool make) override;
    void aboutToChangeRows() override;
    void rowsChanged() override;

private:
    struct Anchor {
        enum class Kind { none, end, row } kind = Kind::none;
        QString key{};
        int offset = 0;
    };

    void attach();
    void requestFill();
    // The rows in the viewport, and with `withMargin` those within half a viewport of it.
    void fill(bool withMargin);
    // Makes the row at `index`, measured and placed where it stands.
    void makeRowAt(qsizetype index);
    void makeAll();
    // The row after (or before) the one holding `from`, made now when it is not yet; with no
    // `from`, the first (or the last); none past the ends.
    QWidget* rowBeside(const QWidget* from, bool forward);
    // Measures the made rows at the column's width, learns the estimate, places the rows; true
    // when the column's height changed.
    bool relayout();
    // Lays out the page around at once when the column's height changed since.
    void settleIfChanged();
    int viewportTop() const;
    Anchor anchor() const;
    void restore(const Anchor& anchor);

    std::vector<int> heights_;
    std::vector<int> tops_;
    int spacing_ = 0;
    int estimate_ = 96;
    int total_ = 0;
    int minimumWidth_ = 0;
    int measuredWidth_ = -1;
    bool keepsEnd_ = false;
    // The scroll area is at its end, or has not been scrolled yet.
    bool atEnd_ = true;
    bool fillQueued_ = false;
    bool heightChanged_ = false;
    bool busy_ = false;
    // Across a change of the rows: whether it came inside another one, and the place scrolled to.
    bool nestedChange_ = false;
    Anchor keptAcross_;
    QPointer<QScrollArea> area_;
    QPointer<QWidget> viewport_;
    QTimer* marginFill_ = nullptr;
};

} // namespace sorvel
