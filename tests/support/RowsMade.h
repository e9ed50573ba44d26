#pragma once

// What the tests of the lists a learner fills count: the rows a lazy list made, against the rows
// that can stand in and near its view. Counted, not timed.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <optional>

namespace sorvel::testing {

// The program's smallest window (MainWindow::minimumWindowSize, which the window's tests hold
// this to): the fewest rows in view, so the margin made ahead weighs the most.
inline constexpr QSize smallestWindow{1080, 720};

// The most rows, none shorter than `shortest` px, that reach into a band `span` px high: those
// wholly inside it and one cut at each edge.
inline int rowsReaching(int span, int shortest) { return span / std::max(1, shortest) + 2; }

// A lazy column makes the rows in its view and within half a viewport past each of its edges (the
// rows below at the first paint, those above too once scrolled into the middle or to the end).
inline int columnMargin(int view) { return view / 2; }

// A lazy row list makes the rows in its view and an eighth of a viewport past each edge.
inline int rowListMargin(int view) { return view / 8; }

// The shortest of `rows` (widgets), for the bound above.
template <class Rows>
int shortestOf(const Rows& rows)
{
    int shortest = 0;
    for (const QWidget* row : rows)
        if (row->height() > 0)
            shortest = shortest == 0 ? row->height() : std::min(shortest, row->height());
    return shortest;
}

// What `count` says when `window` first paints: before any widget in it gets its first paint
// event (a widget wholly covered by others gets none, so none is watched alone).
class AtFirstPaint final : public QObject {
public:
    AtFirstPaint(QWidget* window, std::function<int()> count) : window_(window), count_(std::move(count))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~AtFirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    const std::optional<int>& counted() const { return counted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !counted_ && window_ && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_)
            counted_ = count_();
        return false;
    }

private:
    QPointer<QWidget> window_;
    std::function<int()> count_;
    std::optional<int> counted_;
};

} // namespace sorvel::testing
