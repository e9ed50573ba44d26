/*
 * Lays out a form sheet as a bar, a one pixel divider and a scroll area holding the caller's form,
 * and works out how tall the whole would be without scrolling. Cancel goes through dismiss(),
 * while the confirming button just forwards its click as a signal and leaves the sheet up. When
 * the form's layout changes, the event filter passes the change on to the sheet itself, where the
 * host listens, and the host may then read sizeHint() again.
 */
#include "SorvelDesignSystem/Surfaces/SorvelFormSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;

SorvelFormSheet::SorvelFormSheet(const QString& title, const QString& confirmTitle, QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    sorvelScreenStyle(this);
    setAutoFillBackground(false); // the rounded panel is painted below

    cancel_ = new SorvelButton(QCoreApplication::translate("SorvelFormSheet", "Cancel"), SorvelTextButtonStyle{}, this);
    cancel_->setObjectName(QStringLiteral("formSheet.cancel"));
    connect(cancel_, &QAbstractButton::clicked, this, &SorvelFormSheet::dismiss);
    confirm_ = new SorvelButton(confirmTitle, SorvelPrimaryButtonStyle{}, this);
    confirm_->setObjectName(QStringLiteral("formSheet.confirm"));
    confirm_->setDefault(true);
    connect(confirm_, &QAbstractButton::clicked, this, &SorvelFormSheet::confirmed);
    title_ = new ThemedText(title, [] { return Theme::Typography::headline().font(); }, C::textPrimary(), this);
    title_->setWrap(false);
    title_->setAlignment(Qt::AlignCenter);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 16, 10);
    bar->setSpacing(12);
    bar->addWidget(cancel_, 0, Qt::AlignVCenter);
    // The title takes the width the buttons leave and is centred in that, so buttons of unequal
    // width put it off the middle of the bar.
    bar->addWidget(title_, 1, Qt::AlignVCenter);
    bar->addWidget(confirm_, 0, Qt::AlignVCenter);

    scroll_ = new QScrollArea(this);
    // The form follows the viewport's width, so it has to fit sideways: the horizontal scroll bar
    // is off.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    if (content) {
        content->setAutoFillBackground(false);
        scroll_->setWidget(content);
        // Rows that show or hide in the form change the sheet's height, not only the scrolled extent.
        content->installEventFilter(this);
    }

    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    // A palette holds a fixed colour, so the divider's is filled in again when the theme changes.
    onThemeChange(divider, [divider] {
        QPalette palette = divider->palette();
        palette.setColor(QPalette::Window, C::divider().current());
        divider->setPalette(palette);
    });

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addLayout(bar);
    page->addWidget(divider);
    page->addWidget(scroll_, 1);
    // The host reads these minimums too: the sheet gets at least 240 in height, unless the window
    // has less room.
    setMinimumSize(360, 240);
}

void SorvelFormSheet::setSheetTitle(const QString& title) { title_->setText(title); }

QString SorvelFormSheet::sheetTitle() const { return title_->text(); }

void SorvelFormSheet::dismiss()
{
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->dismiss();
    else
        close();
}

// Swaps the scroll area's share of the layout's hint for the form's full height: a hint of 260
// with 200 for the scroll area and a form of 500 gives 260 - 200 + 500 = 560. The host uses it
// when the sheet's vertical policy has no grow flag.
QSize SorvelFormSheet::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    const QWidget* content = scroll_->widget();
    if (!content)
        return hint;
    // Wrapped text is taller in a narrow column, so the height is asked for at the width the form
    // really has, or at its own preferred width while the viewport has none.
    const int width = scroll_->viewport()->width() > 0 ? scroll_->viewport()->width() : content->sizeHint().width();
    const int form = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    // The scroll area offers only part of a tall form; the rest of the sheet is the bar above it.
    hint.setHeight(hint.height() - scroll_->sizeHint().height() + std::max(form, content->minimumSizeHint().height()));
    return hint;
}

// A layout request inside the scroll area stops there, so it is repeated on the sheet:
// invalidating the sheet's layout posts a LayoutRequest to the sheet, which the host filters for.
// The event itself goes on to the form.
bool SorvelFormSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        // The sheet's own layout request is what tells its host to size it again.
        layout()->invalidate();
    }
    return QWidget::eventFilter(watched, event);
}

void SorvelFormSheet::paintEvent(QPaintEvent*)
{
    // The path runs one radius past the bottom edge, so its lower curves fall outside the widget
    // and are clipped.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the top corners are round: the sheet rests on the window's bottom edge.
    painter.fillPath(continuousRoundedRect(QRectF(rect()).adjusted(0, 0, 0, Theme::Radius::r14), Theme::Radius::r14),
                     C::background().current());
}

} // namespace sorvel
