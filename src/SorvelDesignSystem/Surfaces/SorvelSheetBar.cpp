/*
 * Arranges a sheet's header in one row: leading controls, a pad, the heading, a second pad,
 * trailing controls, with the closing button at either end. The add methods insert by position
 * around the pads, so the pads stay next to the heading. For a centred title, event() calls
 * balance() after a layout or a resize, and balance() widens the pad on the side that holds less.
 * That invalidates the row and brings another pass, which ends once the pads no longer change.
 */
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace sorvel {

SorvelSheetBar::SorvelSheetBar(Inputs inputs, QWidget* parent) : QWidget(parent), centres_(inputs.centresTitle)
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 12, 16, 4);
    ThemedText::FontSource font = inputs.titleFont ? std::move(inputs.titleFont)
                                                   : ThemedText::FontSource([] { return Theme::Typography::headline().font(); });
    title_ = new ThemedText(inputs.title, std::move(font), Theme::Colors::textPrimary(), this);
    // The heading is what the row stretches, hides and measures: the title itself, or a box
    // holding both lines when there is a subtitle.
    heading_ = title_;
    if (inputs.subtitled) {
        heading_ = new QWidget(this);
        auto* lines = new QVBoxLayout(heading_);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        ThemedText::FontSource under = inputs.subtitleFont ? std::move(inputs.subtitleFont)
                                                           : ThemedText::FontSource([] { return Theme::Typography::caption().font(); });
        subtitle_ = new ThemedText(QString(), std::move(under), Theme::Colors::textSecondary(), heading_);
        // An empty alignment lets a line fill the heading's width; centred, it keeps its own width
        // in the middle.
        const Qt::Alignment place = centres_ ? Qt::AlignHCenter : Qt::Alignment();
        lines->addWidget(title_, 0, place);
        lines->addWidget(subtitle_, 0, place);
    }
    if (centres_) {
        // One line each, cut to fit: a long title neither widens the sheet nor grows the bar.
        for (ThemedText* line : {title_, subtitle_})
            if (line) {
                line->setAlignment(Qt::AlignCenter);
                line->setMaximumLines(1);
            }
    }
    done_ = new SorvelButton(inputs.doneText, std::move(inputs.doneStyle), this);
    done_->setObjectName(inputs.doneName);
    KeyboardConventions::markNavigation(done_);
    // `onDone` replaces the dismissal, so a caller that sets it has to close the sheet itself. The
    // host is looked up at the click, as the bar can be built before its sheet is given to one;
    // outside a host nothing happens.
    connect(done_, &QAbstractButton::clicked, this, [this, onDone = std::move(inputs.onDone)] {
        if (onDone)
            onDone();
        else if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
            host->dismiss();
    });
    if (inputs.doneLeads) {
        row_->addWidget(done_);
        // Leading controls go in after the closing button, at index 1 and up.
        leadingEnd_ = 1;
    }
    leadingPad_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // Past a hidden title, what trails still stands at the end.
    trailingPad_ = new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    row_->addItem(leadingPad_);
    row_->addWidget(heading_, 1);
    row_->addItem(trailingPad_);
    if (!inputs.doneLeads)
        row_->addWidget(done_);
}

void SorvelSheetBar::addLeadingWayOut(QWidget* button)
{
    KeyboardConventions::markNavigation(button);
    addLeadingAction(button);
}

void SorvelSheetBar::addLeadingAction(QWidget* control)
{
    control->setParent(this);
    // Controls stand in the order they were added: with the closing button first, the first goes
    // to index 1 and the next to 2, pushing the pad and heading along.
    row_->insertWidget(leadingEnd_++, control);
}

void SorvelSheetBar::addTrailingAction(QWidget* control)
{
    control->setParent(this);
    // The pad is looked up again because leading controls shift it. With the pad at 3, the first
    // trailing control goes to 4 and the second to 5, before a closing button at the end.
    row_->insertWidget(row_->indexOf(trailingPad_) + 1 + trailing_++, control);
}

bool SorvelSheetBar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The layout has placed the row by now: the side that holds less takes the difference as room.
    if (event->type() == QEvent::LayoutRequest) {
        // A title its sheet hides takes no room: what trails it is held at the end by the pad alone.
        const int stretch = heading_->isHidden() ? 0 : 1;
        // Set just on a change, since a new stretch invalidates the row and asks for another
        // layout.
        if (row_->stretch(row_->indexOf(heading_)) != stretch)
            row_->setStretchFactor(heading_, stretch);
    }
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        balance();
    return handled;
}

// Measures what stands on either side without the pads, so an earlier result does not feed into
// the next. With 40 before, 100 after, a heading 160 wide and a title that needs 120, 60 would
// centre it but 40 is spare: the leading pad becomes 40 and the title stays whole, 10 off the
// middle.
void SorvelSheetBar::balance()
{
    if (!centres_ || width() <= 0)
        return;
    const QRect box = row_->contentsRect();
    const QRect heading = heading_->geometry();
    const int before = heading.left() - box.left() - leadingPad_->geometry().width();
    const int after = box.right() - heading.right() - trailingPad_->geometry().width();
    // As near the middle as the title can stand whole: a title that fits only off it is not cut.
    const int room = heading.width() + leadingPad_->geometry().width() + trailingPad_->geometry().width();
    const int spare = std::max(0, room - heading_->sizeHint().width());
    const int leading = std::min(spare, std::max(0, after - before));
    const int trailing = std::min(spare, std::max(0, before - after));
    // Without this stop, invalidating below would bring a layout request, and so this method,
    // round again without end.
    if (leading == leadingPad_->sizeHint().width() && trailing == trailingPad_->sizeHint().width())
        return;
    leadingPad_->changeSize(leading, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    trailingPad_->changeSize(trailing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Changing a spacer's size does not tell the layout, which would go on using the old one.
    row_->invalidate();
}

} // namespace sorvel

#include "moc_SorvelSheetBar.cpp"
