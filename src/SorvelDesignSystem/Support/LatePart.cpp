#include "SorvelDesignSystem/Support/LatePart.h"

#include <QBoxLayout>
#include <QSpacerItem>

namespace sorvel {

SorvelLatePlace::SorvelLatePlace(QBoxLayout* layout, int stretch, Qt::Alignment alignment)
    : layout_(layout), marker_(new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)), stretch_(stretch),
      alignment_(alignment)
{
    layout_->addItem(marker_);
}

QWidget* SorvelLatePlace::parentWidget() const { return layout_->parentWidget(); }

void SorvelLatePlace::put(QWidget* part) const
{
    layout_->insertWidget(layout_->indexOf(marker_), part, stretch_, alignment_);
    // Shown now, not at the loop's next turn as a layout shows what it takes in a shown widget,
    // so the frame painted next has it.
    part->show();
}

} // namespace sorvel
