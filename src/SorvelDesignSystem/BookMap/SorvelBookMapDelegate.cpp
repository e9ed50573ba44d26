/*
 * Measures and paints the lines of the book map, choosing by the kind the item model reports. Rows
 * and chapter headers paint themselves; headings, notes and the question-bank bar are drawn here.
 * sizeHint and paintLine share their paddings as separate numbers, so a change in one needs the
 * same change in the other. Heights that depend only on the fonts are measured once and kept until
 * the theme changes, while a note is measured for the current width each time.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapDelegate.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

using Kind = SorvelBookMapItemModel::Kind;

// Gives null for an index from another model; sizeHint then falls back to the base class and
// paintLine draws nothing.
const SorvelBookMapItemModel* bookMapModel(const QModelIndex& index)
{
    return dynamic_cast<const SorvelBookMapItemModel*>(index.model());
}

QFont headingFont() { return T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::bold); }

TextBlock noteBlock(const QString& text)
{
    TextBlock block;
    block.text = text;
    block.font = T::caption().font();
    block.wrap = true;
    return block;
}

int lineWidth(const QStyleOptionViewItem& option)
{
    // A note wraps to this width, so its height follows the viewport whenever the index is shown
    // in an item view.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

SorvelBookMapDelegate::SorvelBookMapDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    // The cached heights come from theme fonts. Dropping them here makes the next call to heights
    // measure again.
    connect(&ThemeEnvironment::shared(), &ThemeEnvironment::changed, this, [this] { heights_.reset(); });
}

const SorvelBookMapDelegate::Heights& SorvelBookMapDelegate::heights() const
{
    if (!heights_) {
        Heights out;
        out.row = int(std::ceil(SorvelBookMapRow{}.height()));
        SorvelBookMapChapterHeader header;
        out.header = int(std::ceil(header.height()));
        // Gives the sample header a summary of one section, so that its second measurement
        // includes the summary.
        header.chapter.summary.total = header.chapter.summary.new_ = 1;
        out.headerWithSummary = int(std::ceil(header.height()));
        // The 20 is the 16 above and 4 below that paintLine takes off the heading.
        out.heading = int(std::ceil(QFontMetricsF(headingFont()).height() + 20));
        // Adds the 4 gap, the 4 high track and a padding of 10 above and below the text, as drawn
        // in paintLine.
        out.bank = int(std::ceil(QFontMetricsF(T::caption().font()).height() + 4 + 4 + 20));
        heights_ = out;
    }
    return *heights_;
}

QSize SorvelBookMapDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const SorvelBookMapItemModel* model = bookMapModel(index);
    if (!model)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = lineWidth(option);
    switch (model->kind(index)) {
    case Kind::row:
        return {width, heights().row};
    case Kind::chapter:
        return {width, SorvelBookMapText::chapterSummary(model->chapter(index).summary) ? heights().headerWithSummary
                                                                                         : heights().header};
    case Kind::heading:
        return {width, heights().heading};
    case Kind::bank:
        return {width, heights().bank};
    case Kind::note: {
        // The text gets what is left between the insets, but at least 1 in a very narrow view. The
        // 8 added below is the padding of 4 above and 4 below used when painting.
        const qreal text = noteBlock(index.data().toString()).heightForWidth(std::max(1.0, width - 2 * bookMapInset));
        return {width, int(std::ceil(text + 8))};
    }
    }
    return {width, heights().row};
}

void SorvelBookMapDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The ring needs the focused item and a widget that has the keyboard focus itself.
    const bool focused = (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
    paintLine(*painter, QRectF(option.rect), index, option.state & QStyle::State_MouseOver, focused);
}

void SorvelBookMapDelegate::paintLine(QPainter& painter, const QRectF& rect, const QModelIndex& index, bool hovered,
                                      bool focused) const
{
    const SorvelBookMapItemModel* model = bookMapModel(index);
    if (!model)
        return;
    painter.save();
    painter.setClipRect(rect);
    const Kind kind = model->kind(index);
    switch (kind) {
    case Kind::row:
        model->rowLine(index).paint(painter, rect);
        break;
    case Kind::chapter:
        model->headerLine(index).paint(painter, rect);
        break;
    case Kind::heading: {
        painter.setFont(headingFont());
        painter.setPen(C::textPrimary().current());
        const QRectF text = rect.adjusted(bookMapInset, 16, -bookMapInset, -4);
        painter.drawText(text, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(headingFont()).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        break;
    }
    case Kind::note:
        noteBlock(index.data().toString())
            .paint(painter, rect.adjusted(bookMapInset, 4, -bookMapInset, -4), C::textSecondary().current());
        break;
    case Kind::bank: {
        // A bank line requires its file to have a bank, since the optional is read without a
        // check.
        const BookMapBank& bank = *model->file(index).bank;
        QFont font = T::caption().font();
        const qreal textHeight = QFontMetricsF(font).height();
        const QRectF inner = rect.adjusted(bookMapInset, 10, -bookMapInset, -10);
        painter.setFont(font);
        painter.setPen(C::textSecondary().current());
        painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), textHeight),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        const QRectF track(inner.left(), inner.top() + textHeight + 4, inner.width(), 4);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(capsule(track), C::track().current());
        // A total of 0 counts as 1 to avoid dividing by zero, and the share is held between 0 and
        // 1. With 3 of 12 done, a track 200 wide is filled for 50; 15 of 12 fills it completely.
        const qreal total = std::max<qint64>(1, bank.total);
        const qreal share = std::clamp(qreal(bank.done) / total, 0.0, 1.0);
        if (share > 0)
            painter.fillPath(capsule(QRectF(track.left(), track.top(), track.width() * share, track.height())),
                             C::accent().current());
        break;
    }
    }
    // Drawn after the line so that the overlay tints its content, with the focus ring on top of
    // both.
    if (hovered && (kind == Kind::row || kind == Kind::chapter))
        painter.fillRect(rect, C::hoverOverlay().current());
    if (focused && (kind == Kind::row || kind == Kind::chapter)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(outlinePen(C::accent().current(), 2));
        painter.setBrush(Qt::NoBrush);
        // The inset of 2 leaves room for the outer half of the stroke, which the clip to the
        // line's rect would otherwise cut off.
        painter.drawPath(continuousRoundedRect(rect.adjusted(2, 2, -2, -2), 8));
    }
    painter.restore();
}

} // namespace sorvel
