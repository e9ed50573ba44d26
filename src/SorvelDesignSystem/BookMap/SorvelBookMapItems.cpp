/*
 * Measures and paints the parts of a book map line: the coverage dot, the pick box, the rows and
 * the chapter headers, along with the text read out for accessibility. The row and header painters
 * work from both ends inward: `left` and `right` close in as each part is drawn, and the title is
 * elided into the space between them. The order of the drawing steps is therefore the layout
 * order. The heights come from the same fonts the painters use, so a change to a font or to a line
 * of text must be made in both places.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapItems.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString mapTr(const char* text, const char* key = nullptr) { return QCoreApplication::translate("BookMap", text, key); }

// Shared by tagSize and paintTag, so a tag is measured in the font it is drawn in.
QFont tagFont() { return T::font(T::TextStyle::caption2, T::Design::default_, T::Weight::semibold); }
QFont captionFont() { return T::caption().font(); }

qreal textWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// Draws one line of text at the leading edge of `rect`, vertically centred, elided to its width.
void drawLine(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& color, const QString& text)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // The width is clamped at zero because a narrow line can leave `right` to the left of `left`,
    // giving a rect of negative width.
    painter.drawText(rect, Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, rect.width())));
}

struct TagSize {
    qreal width = 0;
    qreal height = 0;
};

TagSize tagSize(const QString& text)
{
    const QFontMetricsF metrics(tagFont());
    // The text is centred in the tag, so this leaves 6 points at each end and 2 above and below: a
    // text 30 wide and 14 high gets a tag of 42 by 18.
    return {metrics.horizontalAdvance(text) + 12, metrics.height() + 4};
}

// Leaves its font, pen and brush set on the painter; drawLine sets its own font and pen, so the
// two can be mixed freely.
void paintTag(QPainter& painter, const QRectF& rect, const SorvelBookMapText::Tag& tag)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(tag.brand ? C::accentTint().current() : C::surfaceMuted().current());
    painter.drawPath(capsule(rect));
    painter.setFont(tagFont());
    painter.setPen(tag.brand ? C::accentText().current() : C::textSecondary().current());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, tag.text);
}

} // namespace

// ---- dot and pick box ----

void SorvelBookMapDot::paint(QPainter& painter, const QRectF& frame) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = frame.center();
    // The circle is 8 points across whatever the frame's size; only the frame's centre matters.
    const QRectF inner(centre.x() - 4, centre.y() - 4, 8, 8);
    // Held takes precedence over the state, which then has no effect on the dot.
    if (held) {
        QPen pen = outlinePen(C::textSecondary().current(), 1);
        // Qt counts dashes in pen widths, so with a pen of 1 these are dashes of 2 points and gaps
        // of 1.5. A wider pen would stretch them.
        pen.setDashPattern({2, 1.5});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Half the pen's width is taken off each side, so the outer edge of the stroke lands on
        // the same 8-point circle that the filled dots cover.
        painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
        switch (state) {
        case CoverageMapState::read:
        case CoverageMapState::checked:
        case CoverageMapState::solid: {
            // The header's progress bar uses the same three opacities, so change them together.
            const double opacity = state == CoverageMapState::read ? 0.35 : state == CoverageMapState::checked ? 0.65 : 1.0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(C::accent().opacity(opacity).current());
            painter.drawEllipse(inner);
            break;
        }
        case CoverageMapState::new_:
        case CoverageMapState::unknown:
            painter.setPen(outlinePen(C::textSecondary().current(), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        }
    }
    // The ring is added on top of either form, so a held dot can also be due.
    if (due) {
        // Around the circle padded by 2 points, inside the 14-point frame.
        painter.setPen(outlinePen(C::highlight().current(), 2));
        painter.setBrush(Qt::NoBrush);
        // The path is 10 points across and the pen 2 wide, so the ring runs from 8 to 12 points
        // across: it starts at the dot's edge and stays within the frame.
        painter.drawEllipse(inner.adjusted(-1, -1, 1, 1));
    }
    painter.restore();
}

QString SorvelBookMapPickBox::symbol() const
{
    switch (mark) {
    case SorvelBookMapPickMark::on:
        return QStringLiteral("checkmark.square.fill");
    case SorvelBookMapPickMark::off:
        return QStringLiteral("square");
    case SorvelBookMapPickMark::mixed:
        return QStringLiteral("minus.square.fill");
    }
    return QStringLiteral("square");
}

// Follows the height of the body font, so the box grows with the text. Rows and headers use it to
// place the box and to move `left` past it.
qreal SorvelBookMapPickBox::side() { return QFontMetricsF(T::font(T::TextStyle::body)).height(); }

void SorvelBookMapPickBox::paint(QPainter& painter, const QRectF& frame) const
{
    // Shrinks to the smaller side of the frame when needed, so the box stays square and never
    // spills out.
    const qreal size = std::min({side(), frame.width(), frame.height()});
    const QRectF box(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
    IconProvider::paint(painter, box, symbol(),
                        mark == SorvelBookMapPickMark::off ? C::textSecondary().current() : C::accent().current());
}

// ---- rows ----

QString SorvelBookMapRow::accessibleValue() const
{
    // All tags are passed on here, including those that tagLimit folds into the overflow count on
    // screen.
    return SorvelBookMapText::rowAccessibleValue(row, SorvelBookMapText::tags(row, timeZone));
}

qreal SorvelBookMapRow::height() const
{
    // Leaves 8 points above and below the title: a font 20 high asks for 36, and the minimum
    // height applies if it is larger.
    return std::max(bookMapMinimumHeight, QFontMetricsF(T::subheadline().font()).height() + 16);
}

void SorvelBookMapRow::paint(QPainter& painter, const QRectF& rect) const
{
    const QList<SorvelBookMapText::Tag> tags = SorvelBookMapText::tags(row, timeZone);
    const qreal centre = rect.center().y();
    qreal left = rect.left() + bookMapInset + (indented ? bookMapIndent : 0);
    qreal right = rect.right() - bookMapInset;
    // A row in the unknown state gets no dot, even if it is held or due.
    const bool dotted = row.state != CoverageMapState::unknown;
    const SorvelBookMapDot dot{row.state, row.held.has_value(), row.due};
    const auto dotFrame = [&](qreal x) {
        return QRectF(x, centre - SorvelBookMapDot::side / 2, SorvelBookMapDot::side, SorvelBookMapDot::side);
    };

    // Leading: the pick box while picking, else the dot.
    if (pickMark) {
        // The box takes the dot's leading place; the dot then moves to the trailing side, or gives
        // way to the label when labels are included.
        const qreal side = SorvelBookMapPickBox::side();
        SorvelBookMapPickBox{*pickMark}.paint(painter, QRectF(left, centre - side / 2, side, side));
        left += side + bookMapSpacing;
    } else if (dotted) {
        dot.paint(painter, dotFrame(left));
        left += SorvelBookMapDot::side + bookMapSpacing;
    }

    // Trailing, from the far edge in: the page, the overflow count, the tags, the label or dot.
    if (const auto page = SorvelBookMapText::pageLabel(row.printedPage, row.pageStart)) {
        const QFont font = captionFont();
        const qreal width = textWidth(font, *page);
        // The extra point keeps drawLine from eliding a text that would otherwise fit its rect
        // exactly. It is not counted when `right` moves on.
        drawLine(painter, QRectF(right - width, rect.top(), width + 1, rect.height()), font, C::textSecondary().current(),
                 *page);
        right -= width + bookMapSpacing;
    }
    // The clamp covers a negative limit and one above the number of tags. With 5 tags and a limit
    // of 2, two are drawn and the count reads +3.
    const int drawn = std::clamp(tagLimit, 0, int(tags.size()));
    if (tags.size() > drawn) {
        const QString more = mapTr("+%1", "bookMap.tag.more").arg(tags.size() - drawn);
        const qreal width = textWidth(tagFont(), more);
        drawLine(painter, QRectF(right - width, rect.top(), width + 1, rect.height()), tagFont(),
                 C::textSecondary().current(), more);
        right -= width + bookMapSpacing;
    }
    // Runs backwards because tags are placed from the right; on screen they still read in list
    // order.
    for (int i = drawn - 1; i >= 0; --i) {
        const TagSize size = tagSize(tags[i].text);
        paintTag(painter, QRectF(right - size.width, centre - size.height / 2, size.width, size.height), tags[i]);
        right -= size.width + bookMapSpacing;
    }
    if (pickMark) {
        if (includeLabels) {
            const QString label = SorvelBookMapText::pickLabel(*pickMark);
            const qreal width = textWidth(captionFont(), label);
            drawLine(painter, QRectF(right - width, rect.top(), width + 1, rect.height()), captionFont(),
                     C::textSecondary().current(), label);
            right -= width + bookMapSpacing;
        } else if (dotted) {
            dot.paint(painter, dotFrame(right - SorvelBookMapDot::side));
            right -= SorvelBookMapDot::side + bookMapSpacing;
        }
    }
    // Comes last, when both edges are final, so the title is what gives way on a narrow line.
    drawLine(painter, QRectF(left, rect.top(), right - left, rect.height()), T::subheadline().font(),
             C::textPrimary().current(), row.title);
}

// ---- chapter headers ----

QString SorvelBookMapChapterHeader::accessibleValue() const
{
    // A chapter without rows cannot open, so neither state is announced for it.
    if (chapter.rows.isEmpty())
        return {};
    return expanded ? mapTr("Expanded") : mapTr("Collapsed");
}

QString SorvelBookMapChapterHeader::accessibleLabel() const
{
    // Parts that are absent are left out altogether, so no stray commas appear. The pick label is
    // spoken under the same condition as it is drawn.
    QStringList parts{chapter.title};
    if (const auto summary = SorvelBookMapText::chapterSummary(chapter.summary))
        parts << *summary;
    if (pickMark && includeLabels)
        parts << SorvelBookMapText::pickLabel(*pickMark);
    if (const auto page = SorvelBookMapText::pageLabel(chapter.printedPage, chapter.startPage))
        parts << *page;
    return parts.join(QStringLiteral(", "));
}

// Gives the area around the pick box, or nothing when there is no pick button. It is at least the
// minimum height on each side, which makes it larger than a small box.
std::optional<QRectF> SorvelBookMapChapterHeader::pickRect(const QRectF& rect) const
{
    if (!showsPickButton())
        return std::nullopt;
    const qreal side = std::max(bookMapMinimumHeight, SorvelBookMapPickBox::side());
    // Moves left by half the surplus, so the area is centred on the box that paint draws at the
    // inset. For a box of 20 in an area of 44, it begins 12 points before the box and ends 12
    // after.
    return QRectF(rect.left() + bookMapInset - (side - SorvelBookMapPickBox::side()) / 2,
                  rect.center().y() - side / 2, side, side);
}

qreal SorvelBookMapChapterHeader::height() const
{
    qreal text = QFontMetricsF(T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold)).height();
    // The second line is counted on the same test that makes paint draw it; the two must agree or
    // the summary would not fit.
    if (SorvelBookMapText::chapterSummary(chapter.summary))
        text += QFontMetricsF(T::caption2().font()).height();
    return std::max(bookMapMinimumHeight, text + 12);
}

void SorvelBookMapChapterHeader::paint(QPainter& painter, const QRectF& rect) const
{
    // Fills the whole line first, so a header drawn over other lines hides them.
    painter.fillRect(rect, C::background().current());
    const qreal centre = rect.center().y();
    qreal left = rect.left() + bookMapInset;
    qreal right = rect.right() - bookMapInset;
    // Only asks whether there is a button; the box itself is placed from `left`, in the middle of
    // that area.
    if (pickRect(rect)) {
        const qreal side = SorvelBookMapPickBox::side();
        SorvelBookMapPickBox{*pickMark}.paint(painter, QRectF(left, centre - side / 2, side, side));
        left += side + bookMapSpacing;
    }

    // The chevron keeps its place in a chapter without rows, drawn clear.
    const QFont chevronFont = T::font(T::TextStyle::caption, T::Design::default_, T::Weight::semibold);
    const qreal chevron = QFontMetricsF(chevronFont).height() * 0.8;
    if (!chapter.rows.isEmpty()) {
        painter.save();
        // The origin moves to the chevron's centre so that the rotation turns it in place; a
        // quarter turn clockwise points it down.
        painter.translate(left + chevron / 2, centre);
        if (expanded)
            painter.rotate(90);
        IconProvider::paint(painter, QRectF(-chevron / 2, -chevron / 2, chevron, chevron), QStringLiteral("chevron.right"),
                            C::textSecondary().current());
        painter.restore();
    }
    left += chevron + bookMapSpacing;

    if (const auto page = SorvelBookMapText::pageLabel(chapter.printedPage, chapter.startPage)) {
        const QFont font = captionFont();
        const qreal width = textWidth(font, *page);
        drawLine(painter, QRectF(right - width, rect.top(), width + 1, rect.height()), font, C::textSecondary().current(),
                 *page);
        right -= width + bookMapSpacing;
    }
    if (pickMark && includeLabels) {
        const QString label = SorvelBookMapText::pickLabel(*pickMark);
        const qreal width = textWidth(captionFont(), label);
        drawLine(painter, QRectF(right - width, rect.top(), width + 1, rect.height()), captionFont(),
                 C::textSecondary().current(), label);
        right -= width + bookMapSpacing;
    }
    // Decides both the progress bar and the two-line text below. Without a summary there is
    // neither, even if showsBar is set.
    const auto summary = SorvelBookMapText::chapterSummary(chapter.summary);
    if (showsBar && summary) {
        constexpr qreal barWidth = 48;
        constexpr qreal barHeight = 6;
        const QRectF bar(right - barWidth, centre - barHeight / 2, barWidth, barHeight);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The segments are plain rects; the clip rounds the ends of the bar. The restore below
        // lifts it again, or the title would be clipped away.
        painter.setClipPath(capsule(bar));
        painter.fillRect(bar, C::surfaceMuted().current());
        // Widths of the three segments, laid end to end from the left. The muted fill shows
        // wherever they do not reach.
        const auto segments = SorvelBookMapText::barSegments(chapter.summary, barWidth);
        const double opacities[3] = {1.0, 0.65, 0.35};
        qreal x = bar.left();
        for (int i = 0; i < 3; ++i) {
            painter.fillRect(QRectF(x, bar.top(), segments[size_t(i)], barHeight), C::accent().opacity(opacities[i]).current());
            x += segments[size_t(i)];
        }
        painter.restore();
        right -= barWidth + bookMapSpacing;
    }

    const QFont titleFont = T::font(T::TextStyle::subheadline, T::Design::default_, T::Weight::semibold);
    const QRectF text(left, rect.top(), right - left, rect.height());
    if (summary) {
        const qreal titleHeight = QFontMetricsF(titleFont).height();
        const qreal summaryHeight = QFontMetricsF(T::caption2().font()).height();
        // Centres the two lines as one block. With a title 18 high, a summary 14 high and the
        // centre at 22, the title starts at 6 and the summary at 24, ending at 38.
        const qreal top = centre - (titleHeight + summaryHeight) / 2;
        drawLine(painter, QRectF(text.left(), top, text.width(), titleHeight), titleFont, C::textPrimary().current(),
                 chapter.title);
        drawLine(painter, QRectF(text.left(), top + titleHeight, text.width(), summaryHeight), T::caption2().font(),
                 C::textSecondary().current(), *summary);
    } else {
        drawLine(painter, text, titleFont, C::textPrimary().current(), chapter.title);
    }
    // The divider lies inside the rect's last half point, so it adds nothing to the height, and it
    // is drawn last so that nothing covers it.
    painter.fillRect(QRectF(rect.left(), rect.bottom() - 0.5, rect.width(), 0.5), C::border().current());
}

} // namespace sorvel
