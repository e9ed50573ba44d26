#pragma once

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace sorvel::bench {

// The room a scroll area of its given size shows, read before it is shown: its viewport is placed
// only when it first lays out, and reads Qt's default size until then. The size within its frame,
// less a scroll bar that stands beside the page rather than over it.
inline QSize roomOf(QScrollArea& scroll, bool scrollBar = false)
{
    scroll.ensurePolished();
    QSize room = scroll.contentsRect().size();
    if (scrollBar && !scroll.style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, &scroll))
        room.rwidth() -= scroll.verticalScrollBar()->sizeHint().width();
    return room;
}

} // namespace sorvel::bench
