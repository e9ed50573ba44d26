#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QHBoxLayout>

namespace sorvel {

SorvelSheetBar::SorvelSheetBar(Inputs inputs, QWidget* parent) : QWidget(parent)
{
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 12, 16, 4);
    ThemedText::FontSource font = inputs.titleFont ? std::move(inputs.titleFont)
                                                   : ThemedText::FontSource([] { return Theme::Typography::headline().font(); });
    title_ = new ThemedText(inputs.title, std::move(font), Theme::Colors::textPrimary(), this);
    if (inputs.centresTitle) {
        title_->setAlignment(Qt::AlignCenter);
        title_->setWrap(false);
    }
    row_->addWidget(title_, 1);
    done_ = new SorvelButton(inputs.doneText, std::move(inputs.doneStyle), this);
    done_->setObjectName(inputs.doneName);
    KeyboardConventions::markNavigation(done_);
    connect(done_, &QAbstractButton::clicked, this, [this, onDone = std::move(inputs.onDone)] {
        if (onDone)
            onDone();
        else if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
            host->dismiss();
    });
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
    row_->insertWidget(leading_++, control);
}

} // namespace sorvel

#include "moc_SorvelSheetBar.cpp"
