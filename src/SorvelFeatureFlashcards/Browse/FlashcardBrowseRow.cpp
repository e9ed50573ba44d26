/*
 * Shows one flashcard as a painted row: it measures, draws and hit-tests the row and turns taps
 * into callbacks, with no child widget per text or button. The central step is the layout built
 * for one width and cached; height, hit-testing and painting all read it, so what is drawn and
 * what reacts to a tap stay in the same place. The presence of `isSelected` switches the row
 * between browsing, with buttons on the right, and selecting, with a mark on the left. The status
 * text is worked out when the inputs arrive and kept beside them, and a change of it drops the
 * cached layout. Whatever changes the card leaves through the callbacks in the inputs, which may
 * be unset and are checked before each direct call.
 */
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"

#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardRowPreview.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardPlainText.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawer.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPaintDevice>
#include <QPixmapCache>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

namespace {

// Five years ahead reads as "until further notice".
constexpr qint64 buriedHorizonSeconds = 157'680'000;
constexpr int buttonSide = 44;
constexpr int columnPadding = 12;
constexpr int lineSpacing = 4;
constexpr int headerTop = 10;
constexpr int headerSpacing = 10;

// The conversion comes before the day is taken, because the same instant can fall on different
// days: 23:30 UTC on March 4 is already March 5 in a zone two hours ahead.
QString shortDate(const QDateTime& date, const QTimeZone& zone)
{
    return LocaleText::shortDate(date.toTimeZone(zone).date());
}

QFont font(TextStyle style, Weight weight) { return Theme::Typography::font(style, Design::default_, weight); }

// A symbol drawn beside text of `font`, the way a glyph of that font would be.
int symbolSide(const QFont& font)
{
    // pixelSize() is -1 for a font set in points, so the size then comes from the font the system
    // resolved. A 13 pixel font gives 13 * 1.15 = 14.95, so a symbol 15 pixels wide.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return int(std::lround(pixels * 1.15));
}

// Rows draw the same few symbols over and over; each is rasterised once per size and colour.
void drawSymbol(QPainter& painter, const QRect& rect, const QString& name, const QColor& color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The key names everything the raster depends on. Leaving out the colour or the ratio would
    // hand back a glyph in the wrong tint, or a blurred one after the window moves to a screen of
    // another density.
    const QString key = QStringLiteral("sorvel.flashcards.row.") + name + u'/' + QString::number(rect.width()) + u'x'
        + QString::number(rect.height()) + u'/' + QString::number(color.rgba()) + u'/' + QString::number(ratio);
    QPixmap glyph;
    if (!QPixmapCache::find(key, &glyph)) {
        glyph = IconProvider::pixmap(name, rect.size(), color, ratio);
        QPixmapCache::insert(key, glyph);
    }
    if (!glyph.isNull())
        painter.drawPixmap(rect.topLeft(), glyph);
}

QString questionText(const FlashcardListItem& item)
{
    return item.questionPreview().isEmpty() ? flashcardsText("Untitled card") : item.questionPreview();
}

// One line of text shaped once, for its width and for each paint: QFontMetrics and
// QPainter::drawText shape the text again at every call, and a search brings a screenful of new
// rows at each keystroke. Text wider than `room` is elided as QFontMetrics::elidedText elides it.
class ShapedLine {
public:
    // Shapes the text at its natural width first and elides only when that exceeds `room`, so text
    // that fits is shaped once. After eliding, text() and advance() describe the shortened text,
    // not the one passed in.
    ShapedLine(const QString& text, const QFont& font, int room) : layout_(text, font)
    {
        // AlignAbsolute stops Qt from mirroring the alignment in right-to-left layouts. Mirrored,
        // the text would sit at the far end of the very wide line set in layOut() and be painted
        // out of sight.
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(QGuiApplication::layoutDirection());
        layout_.setTextOption(option);
        // Kept shaped for the paints, not dropped at the end of the layout.
        layout_.setCacheEnabled(true);
        layOut();
        if (advance_ > room) {
            layout_.setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
            layOut();
        }
    }

    QString text() const { return layout_.text(); }
    qreal advance() const { return advance_; }
    void draw(QPainter& painter, const QPoint& baseline) const
    {
        // QTextLayout draws from the top of the line while callers give a baseline, so the ascent
        // is taken off: baseline 50 with ascent 12 draws from y 38.
        if (layout_.lineCount() > 0)
            layout_.draw(&painter, QPointF(baseline.x(), baseline.y() - layout_.lineAt(0).ascent()));
    }

private:
    void layOut()
    {
        // beginLayout() discards the lines of an earlier pass, which is what lets the constructor
        // call this again after eliding. Only one line is made, with a width far beyond any row,
        // so the advance measured is that of the unbroken text.
        layout_.beginLayout();
        QTextLine line = layout_.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout_.endLayout();
        advance_ = line.isValid() ? line.horizontalAdvance() : 0;
    }

    QTextLayout layout_;
    qreal advance_ = 0;
};

// Shows only the last level of a nested tag: "Biology::Cell::Membrane" becomes "Membrane", and a
// tag without "::" stays whole. Two tags with the same last level therefore read alike.
QString tagsText(const FlashcardListItem& item)
{
    QStringList names;
    for (const QString& tag : item.visibleTags)
        names.append(tag.section(QStringLiteral("::"), -1));
    return names.join(QStringLiteral(", "));
}

} // namespace

// The finished layout for one width, in row coordinates with the origin at the top left. A rect
// left empty or a pointer left null means that the row lacks that element; partRect() and paint()
// rely on this instead of repeating the conditions.
struct FlashcardBrowseRow::Geometry {
    int width = -1;
    int height = 0;
    QRect headerLabel;
    QRect headerRule;
    QRect content;
    QRect edit;
    QRect actions;
    QRect mark;
    std::shared_ptr<const FlashcardRowPreview> question;
    QPoint questionAt;
    std::shared_ptr<const FlashcardRowPreview> answer;
    QPoint answerAt;
    QRect statusSymbol;
    QPoint statusBaseline;
    std::unique_ptr<ShapedLine> status;
    QPoint tagsBaseline;
    std::unique_ptr<ShapedLine> tags;
};

// The enum names and the words shown are crossed: status `buried` reads "Suspended" and status
// `suspended` reads "Buried". fillActions() follows the same crossing, so labels and cases have to
// be changed together.
QString FlashcardBrowseRow::statusText(const FlashcardListItem& item, const QDateTime& now, const QTimeZone& zone)
{
    const std::optional<CardMeta>& meta = item.card().meta;
    switch (item.status) {
    case FlashcardBucketStyle::new_:
        return flashcardsText("New");
    case FlashcardBucketStyle::due:
        return flashcardsText("Due now");
    case FlashcardBucketStyle::buried:
        return flashcardsText("Suspended");
    case FlashcardBucketStyle::done:
        if (!meta || !meta->reviewDetails)
            return flashcardsText("Done");
        // The `dueTs` value wins when there is one, and `due` is used otherwise.
        return flashcardsText("Done · next %1")
            .arg(shortDate(meta->reviewDetails->card.dueTs.value_or(meta->reviewDetails->card.due), zone));
    case FlashcardBucketStyle::suspended:
        // The date is left out when it is unknown or at least 157,680,000 seconds (5 * 365 days)
        // after `now`. A card put away for ten years reads "Buried", one put away for a week reads
        // "Buried until" with its day.
        if (!meta || !meta->suspendedUntil || *meta->suspendedUntil >= now.addSecs(buriedHorizonSeconds))
            return flashcardsText("Buried");
        return flashcardsText("Buried until %1").arg(shortDate(*meta->suspendedUntil, zone));
    }
    return {};
}

// The argument is moved into inputs_ first, so the body must read the member and not the emptied
// parameter. `editable_` is computed only here; it stays right because refresh() refuses a
// different item.
FlashcardBrowseRow::FlashcardBrowseRow(Inputs inputs, QObject* parent) : QObject(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("flashcards.browse.item.") + inputs_.item.id());
    editable_ = FlashcardPlainText::isEditable(inputs_.item.card());
    status_ = statusText(inputs_.item, inputs_.now, inputs_.zone);
}

// The mark is a widget that may have a parent of its own and be gone already; the QPointer is then
// null and the delete does nothing.
FlashcardBrowseRow::~FlashcardBrowseRow() { delete deletingMark_.data(); }

void FlashcardBrowseRow::setDeletingMark(QWidget* mark)
{
    // Takes ownership of the new mark and deletes the one it replaces. The comparison matters when
    // the same mark is set again, which would otherwise be deleted and then kept.
    if (deletingMark_ != mark)
        delete deletingMark_.data();
    deletingMark_ = mark;
}

// Compares each input that shapes the picture, apart from `now`, whose effect is checked through
// the status text below. Callbacks cannot be compared, so they are simply replaced. A new field in
// Inputs that changes the drawing has to join this condition, or rows would keep showing its old
// value.
bool FlashcardBrowseRow::refresh(Inputs next)
{
    const Inputs& shown = inputs_;
    if (next.item != shown.item || next.isSelected != shown.isSelected || next.showsAnswer != shown.showsAnswer
        || next.showsTags != shown.showsTags || next.showsDivider != shown.showsDivider || next.pageHeader != shown.pageHeader
        || next.deleting != shown.deleting || next.zone != shown.zone)
        return false;
    inputs_ = std::move(next);
    QString status = statusText(inputs_.item, inputs_.now, inputs_.zone);
    // A later `now` can bring a far date within the five-year horizon and turn "Buried" into
    // "Buried until" a day. The whole layout goes, since the tags start where the status text
    // ends.
    if (status != status_) {
        status_ = std::move(status);
        invalidate();
    }
    return true;
}

// Drops the layout only; asking for a repaint is left to the caller. References obtained from
// geometry() are dead after this.
void FlashcardBrowseRow::invalidate() { geometry_.reset(); }

// Builds the row from top to bottom: page header, question, answer, status line, then the heights
// and button frames that depend on them. The reference returned lives until invalidate() or a call
// with another width, so a caller must not hold it across either.
const FlashcardBrowseRow::Geometry& FlashcardBrowseRow::geometry(int width) const
{
    width = std::max(1, width);
    if (geometry_ && geometry_->width == width)
        return *geometry_;
    auto g = std::make_unique<Geometry>();
    g->width = width;
    const FlashcardListItem& item = inputs_.item;
    const bool selecting = inputs_.isSelected.has_value();
    int y = 0;
    if (inputs_.pageHeader) {
        const QFontMetrics metrics(font(TextStyle::footnote, Weight::bold));
        y += headerTop;
        // With a row 300 wide and a title measuring 60, the label takes 61 pixels and the rule
        // runs from 71 for 229 pixels. A title that fills the row leaves no space, and the rule
        // stays empty.
        const int labelWidth = std::min(width, metrics.horizontalAdvance(FlashcardFileDrawer::pageTitle(*inputs_.pageHeader)) + 1);
        g->headerLabel = QRect(0, y, labelWidth, metrics.height());
        const int ruleLeft = labelWidth + headerSpacing;
        if (ruleLeft < width)
            g->headerRule = QRect(ruleLeft, y + metrics.height() / 2, width - ruleLeft, 1);
        y += metrics.height() + headerSpacing;
    }
    const int contentTop = y;
    int columnLeft = 0;
    int columnWidth = width;
    int markSide = 0;
    // Selecting gives up space on the left, browsing on the right. In a row 400 wide, a 23 pixel
    // mark leaves a column from 35 that is 365 wide; two buttons leave 312 from 0, and one button
    // leaves 356.
    if (selecting) {
        markSide = symbolSide(font(TextStyle::title3, Weight::regular));
        columnLeft = markSide + 12;
        columnWidth = width - columnLeft;
    } else {
        columnWidth = width - buttonSide * (editable_ ? 2 : 1);
    }
    // A row narrower than its buttons or mark would give a zero or negative width to lay text out
    // in.
    columnWidth = std::max(1, columnWidth);

    int cy = contentTop + columnPadding;
    // The colour is resolved now and goes into the kept preview, unlike the status and tags, whose
    // pens are chosen at each paint. After a colour change the question and answer need
    // invalidate() to pick it up.
    g->question = FlashcardRowPreview::laidOut(
        item.id(), questionText(item), {TextStyle::subheadline, Weight::semibold, C::textPrimary().current(), 2}, columnWidth);
    g->questionAt = QPoint(columnLeft, cy);
    cy += g->question->height() + lineSpacing;
    if (inputs_.showsAnswer && !item.answerPreview().isEmpty()) {
        g->answer = FlashcardRowPreview::laidOut(item.id(), item.answerPreview(),
                                                 {TextStyle::footnote, Weight::regular, C::textSecondary().current(), 2}, columnWidth);
        g->answerAt = QPoint(columnLeft, cy);
        cy += g->answer->height() + lineSpacing;
    }
    const QFont footnote = font(TextStyle::footnote, Weight::regular);
    const QFontMetrics metrics(footnote);
    const int side = symbolSide(footnote);
    // The symbol and the text are each centred in the taller of the two. With a 15 pixel symbol
    // and text 18 high, the line is 18, the symbol starts 1 pixel down and the text at the top.
    const int lineHeight = std::max(side, metrics.height());
    g->statusSymbol = QRect(columnLeft, cy + (lineHeight - side) / 2, side, side);
    const int statusLeft = columnLeft + side + 4;
    const int textBaseline = cy + (lineHeight - metrics.height()) / 2 + metrics.ascent();
    g->status = std::make_unique<ShapedLine>(status_, footnote, std::max(0, columnLeft + columnWidth - statusLeft));
    g->statusBaseline = QPoint(statusLeft, textBaseline);
    if (inputs_.showsTags && !item.visibleTags.isEmpty()) {
        // The tags follow the status as it was really shaped, elided or not. In a 312 column with
        // the status at 19 and 60 wide, they start at 91 and have 221 pixels. When no room is left
        // they are dropped and `tags` stays null.
        const int tagsLeft = statusLeft + qRound(g->status->advance()) + 12;
        const int room = columnLeft + columnWidth - tagsLeft;
        if (room > 0) {
            g->tags = std::make_unique<ShapedLine>(tagsText(item), footnote, room);
            g->tagsBaseline = QPoint(tagsLeft, textBaseline);
        }
    }
    cy += lineHeight + columnPadding;
    // A short text must not make the row lower than its button or mark, which is centred in this
    // height.
    const int contentHeight = std::max(cy - contentTop, selecting ? markSide : buttonSide);
    if (selecting) {
        g->content = QRect(0, contentTop, width, contentHeight);
        g->mark = QRect(0, contentTop + (contentHeight - markSide) / 2, markSide, markSide);
    } else {
        // While browsing, the content ends where the buttons begin, so a point belongs to one part
        // at most. In the selecting branch it spans the full width, so the mark is part of the tap
        // area.
        g->content = QRect(0, contentTop, columnWidth, contentHeight);
        const int buttonTop = contentTop + (contentHeight - buttonSide) / 2;
        int x = columnWidth;
        // `x` moves on only past a button that exists. In a row 400 wide, edit sits at 312 and
        // actions at 356; without edit the column is wider and actions is still at 356.
        if (editable_) {
            g->edit = QRect(x, buttonTop, buttonSide, buttonSide);
            x += buttonSide;
        }
        g->actions = QRect(x, buttonTop, buttonSide, buttonSide);
    }
    g->height = contentTop + contentHeight + (inputs_.showsDivider ? 1 : 0);
    geometry_ = std::move(g);
    return *geometry_;
}

int FlashcardBrowseRow::heightForWidth(int width) const { return geometry(width).height; }

QRect FlashcardBrowseRow::partRect(Part part, int width) const
{
    const Geometry& g = geometry(width);
    switch (part) {
    case Part::none:
        return {};
    case Part::content:
        return g.content;
    case Part::edit:
        return g.edit;
    case Part::actions:
        return g.actions;
    }
    return {};
}

// The page header and the divider lie outside all part rects, so a point on them gives `none`.
FlashcardBrowseRow::Part FlashcardBrowseRow::partAt(const QPoint& point, int width) const
{
    for (const Part part : parts()) {
        if (partRect(part, width).contains(point))
            return part;
    }
    return Part::none;
}

// Paint positions, hit-testing and this list must agree: the edit part appears under the same
// condition as its frame in geometry().
QList<FlashcardBrowseRow::Part> FlashcardBrowseRow::parts() const
{
    if (inputs_.isSelected)
        return {Part::content};
    if (editable_)
        return {Part::content, Part::edit, Part::actions};
    return {Part::content, Part::actions};
}

// Draws back to front in the coordinates of the cached layout, shifted to `rect`. Only the
// position and width of `rect` are used; the height comes from the layout, so the caller should
// reserve heightForWidth() for it.
void FlashcardBrowseRow::paint(QPainter& painter, const QRect& rect, const Look& look) const
{
    const Geometry& g = geometry(rect.width());
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect whole(0, 0, rect.width(), g.height);
    // Filled before the opacity is lowered, so a selected card being deleted keeps its full tint
    // while its content fades.
    if (inputs_.isSelected.value_or(false))
        painter.fillRect(whole, C::accentTint().current());
    if (inputs_.deleting)
        painter.setOpacity(0.5);
    if (inputs_.pageHeader) {
        painter.setFont(font(TextStyle::footnote, Weight::bold));
        painter.setPen(C::textSecondary().current());
        painter.drawText(g.headerLabel, Qt::AlignLeading | Qt::AlignVCenter, FlashcardFileDrawer::pageTitle(*inputs_.pageHeader));
        if (!g.headerRule.isEmpty())
            painter.fillRect(g.headerRule, C::border().current());
    }
    // Painted before the texts and symbols so that the overlay stays behind them.
    if (look.pressed == Part::content)
        painter.fillRect(g.content, C::hoverOverlay().current());
    if (inputs_.isSelected) {
        const bool selected = *inputs_.isSelected;
        drawSymbol(painter, g.mark, selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                   (selected ? C::accentText() : C::textTertiary()).current());
    }
    g.question->paint(painter, g.questionAt);
    if (g.answer)
        g.answer->paint(painter, g.answerAt);
    const FlashcardBucketStyle status = inputs_.item.status;
    drawSymbol(painter, g.statusSymbol, symbolName(status), listStatusColor(status).current());
    painter.setPen(listStatusColor(status).current());
    g.status->draw(painter, g.statusBaseline);
    if (g.tags && !g.tags->text().isEmpty()) {
        painter.setPen(C::textSecondary().current());
        g.tags->draw(painter, g.tagsBaseline);
    }
    const int iconSide = QFontMetrics(font(TextStyle::subheadline, Weight::semibold)).height();
    // An empty frame draws nothing, which lets both buttons be asked for below without checking
    // the mode or whether the card is editable.
    const auto button = [&](Part part, const QRect& frame, const QString& symbol) {
        if (frame.isEmpty())
            return;
        if (look.pressed == part)
            painter.fillPath(continuousRoundedRect(frame, 12), C::surfaceMuted().current());
        // QRect::center() rounds down, and the added 1 makes up for it: in a 44 pixel frame at 0
        // the centre is 21, so a 20 pixel icon starts at 21 - 10 + 1 = 12 and leaves 12 on each
        // side.
        const QRect icon(frame.center().x() - iconSide / 2 + 1, frame.center().y() - iconSide / 2 + 1, iconSide, iconSide);
        drawSymbol(painter, icon, symbol, C::textSecondary().current());
    };
    button(Part::edit, g.edit, QStringLiteral("pencil"));
    button(Part::actions, g.actions, QStringLiteral("ellipsis"));
    if (inputs_.showsDivider) {
        // Undoes the fading of a card being deleted, so its divider matches those of the
        // neighbouring rows.
        painter.setOpacity(1);
        painter.fillRect(QRect(0, g.height - 1, rect.width(), 1), C::surfaceSelected().current());
    }
    painter.restore();
}

void FlashcardBrowseRow::activate(Part part) const
{
    if (inputs_.deleting)
        return;
    switch (part) {
    case Part::content:
        // Tests whether a selection is going on, not whether this card is selected: an unselected
        // card holds `false` here and must toggle, not open.
        if (inputs_.isSelected) {
            if (inputs_.onToggle)
                inputs_.onToggle();
        } else if (inputs_.onOpen) {
            inputs_.onOpen(false);
        }
        return;
    case Part::edit:
        // Checked again here because the caller may pass a part that parts() does not list for
        // this row.
        if (!inputs_.isSelected && editable_ && inputs_.onOpen)
            inputs_.onOpen(true);
        return;
    case Part::none:
    case Part::actions:
        return;
    }
}

// Offers one way in or out for each state. Status `suspended` gets an active "Unbury" and a
// disabled "Suspend"; status `buried` gets a disabled "Bury" and an active "Unsuspend"; other
// cards get "Bury" and "Suspend", both active. A card has to leave one state before it can enter
// the other.
void FlashcardBrowseRow::fillActions(QMenu* menu) const
{
    const FlashcardBucketStyle status = inputs_.item.status;
    // The callback is looked up when the action fires, not when the menu is filled, so a menu left
    // open across a refresh() uses the new one. The change itself is copied into the slot.
    const auto send = [this](FlashcardStateChange change) {
        return [this, change] {
            if (inputs_.onChange)
                inputs_.onChange(change);
        };
    };
    if (status == FlashcardBucketStyle::suspended) {
        QAction* unbury = menu->addAction(flashcardsText("Unbury"));
        unbury->setObjectName(QStringLiteral("flashcards.browse.unbury"));
        unbury->setIcon(IconProvider::icon(QStringLiteral("tray.and.arrow.up")));
        // The label and the change use crossed words, as in statusText(): "Unbury" undoes status
        // `suspended` and so sends unsuspend().
        connect(unbury, &QAction::triggered, this, send(FlashcardStateChange::unsuspend()));
    } else {
        QMenu* bury = menu->addMenu(flashcardsText("Bury"));
        bury->setObjectName(QStringLiteral("flashcards.browse.buryMenu"));
        bury->setIcon(IconProvider::icon(QStringLiteral("archivebox")));
        bury->setEnabled(status != FlashcardBucketStyle::buried);
        FlashcardSuspendPresets::sending(inputs_.onChange, inputs_.onPickSuspendDate).addTo(bury, inputs_.now, inputs_.zone);
    }
    if (status == FlashcardBucketStyle::buried) {
        QAction* unsuspend = menu->addAction(flashcardsText("Unsuspend"));
        unsuspend->setObjectName(QStringLiteral("flashcards.browse.unsuspend"));
        unsuspend->setIcon(IconProvider::icon(QStringLiteral("play.circle")));
        connect(unsuspend, &QAction::triggered, this, send(FlashcardStateChange::unbury()));
    } else {
        QAction* suspend = menu->addAction(flashcardsText("Suspend"));
        suspend->setObjectName(QStringLiteral("flashcards.browse.suspend"));
        suspend->setIcon(IconProvider::icon(QStringLiteral("pause.circle")));
        suspend->setEnabled(status != FlashcardBucketStyle::suspended);
        connect(suspend, &QAction::triggered, this, send(FlashcardStateChange::bury()));
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(flashcardsText("Delete…"));
    remove->setObjectName(QStringLiteral("flashcards.browse.delete"));
    remove->setIcon(IconProvider::icon(QStringLiteral("trash")));
    // The row is the context of the connection, so Qt cuts it when the row is destroyed. A menu
    // that outlives its row then does nothing instead of calling into a dead object.
    connect(remove, &QAction::triggered, this, [this] {
        if (inputs_.onDelete)
            inputs_.onDelete();
    });
}

void FlashcardBrowseRow::openActions(QWidget* parent, const QPoint& globalPosition) const
{
    if (inputs_.isSelected || inputs_.deleting)
        return;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("flashcards.browse.actionsMenu"));
    // The menu is created anew for each opening and frees itself on closing; `parent` frees it if
    // it goes first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillActions(menu);
    popupInsideWindow(menu, parent, globalPosition);
}

QString FlashcardBrowseRow::accessibleName(Part part) const
{
    switch (part) {
    case Part::content:
        return questionText(inputs_.item);
    case Part::edit:
        return flashcardsText("Edit card");
    case Part::actions:
        return flashcardsText("Card actions");
    case Part::none:
        return {};
    }
    return {};
}

// Built from the full tag text, so a reader hears tags that the painted line had to elide or drop.
// A due card being deleted reads "Due now, Verbs, Deleting...".
QString FlashcardBrowseRow::accessibleDescription() const
{
    QStringList parts{status_};
    if (inputs_.showsTags && !inputs_.item.visibleTags.isEmpty())
        parts.append(tagsText(inputs_.item));
    if (inputs_.deleting)
        parts.append(flashcardsText("Deleting..."));
    return parts.join(QStringLiteral(", "));
}

} // namespace sorvel

#include "moc_FlashcardBrowseRow.cpp"
