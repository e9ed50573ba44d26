#include "SorvelAppShared/PaintedScreen.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelCalendar.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QInputDialog>
#include <QMessageBox>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QRegularExpression>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <functional>
#include <vector>

namespace sorvel::testing {

namespace {

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QString described(const QWidget* widget)
{
    const QString name = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
    QString text = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + name;
    if (auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        text += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    for (const QWidget* up = widget->parentWidget(); up && up != widget->window(); up = up->parentWidget())
        if (!up->objectName().isEmpty())
            return text + QStringLiteral(" in ") + up->objectName();
    return text;
}

// Whether what the window finds under `point` (its coordinates) is `widget` or inside it.
bool uncovered(const QWidget* window, const QWidget* widget, QPoint point)
{
    QWidget* hit = window->childAt(point);
    return hit == widget || (hit && widget->isAncestorOf(hit));
}

// Whether the learner sees all of `area` (in the widget's coordinates) of `widget`: inside every
// ancestor and under nothing else at a grid of points.
bool seenWhole(const QWidget* window, const QWidget* widget, const QRect& area)
{
    if (area.isEmpty() || !QRegion(area).subtracted(widget->visibleRegion()).isEmpty())
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const QPoint at(area.left() + (area.width() - 1) * i / 2, area.top() + (area.height() - 1) * j / 2);
            if (!uncovered(window, widget, widget->mapTo(window, at)))
                return false;
        }
    return true;
}

// The part of a button its label is drawn in.
QRect labelArea(const SorvelButton* button)
{
    if (button->content())
        return button->content()->geometry();
    if (button->text().isEmpty() && button->symbol().isEmpty())
        return {};
    const ButtonLook look = button->look();
    return QRectF(button->rect()).marginsRemoved(look.padding).toAlignedRect().intersected(button->rect());
}

// How many pixels of `area` stand apart from its most common colour by more than `contrast` (the
// sum of the channels' differences): a label's glyphs do, a flat pill has none.
QHash<QRgb, int> colourCounts(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    return counts;
}

QRgb mostCommon(const QHash<QRgb, int>& counts)
{
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    return common;
}

int standingOut(const QImage& image, const QRect& area, int contrast)
{
    const QHash<QRgb, int> counts = colourCounts(image, area);
    const QRgb common = mostCommon(counts);
    int apart = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (distance(it.key(), common) > contrast)
            apart += it.value();
    return apart;
}

// The widgets drawn over others: what sheet hosts show, and widgets their parent does not lay out
// that cover a sibling drawn before them.
QList<QWidget*> overlaysOf(QWidget* window)
{
    QList<QWidget*> overlays;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != window || widget->isWindow()
            || widget->testAttribute(Qt::WA_TransparentForMouseEvents) || qobject_cast<SorvelButton*>(widget))
            continue;
        QWidget* parent = widget->parentWidget();
        if (auto* host = qobject_cast<SorvelSheetHost*>(parent); host && host->sheet() == widget) {
            overlays << widget;
            continue;
        }
        // A scrim shows the page dimmed on purpose; the alert panels lying on it must not.
        if (qobject_cast<SorvelScrim*>(widget))
            continue;
        if (qobject_cast<SorvelScrim*>(parent)) {
            overlays << widget;
            continue;
        }
        if (qobject_cast<SorvelSheetHost*>(widget) || (parent->layout() && parent->layout()->indexOf(widget) >= 0))
            continue;
        const QObjectList& siblings = parent->children();
        const qsizetype self = siblings.indexOf(widget);
        bool covers = false;
        for (qsizetype i = 0; i < self && !covers; ++i) {
            auto* below = qobject_cast<QWidget*>(siblings[i]);
            covers = below && below->isVisible() && !below->isWindow() && below->geometry().intersects(widget->geometry());
        }
        if (covers)
            overlays << widget;
    }
    return overlays;
}

// The points of an overlay's rectangle that lie inside any rounded shape of a radius up to 24:
// the rectangle less its corners, less a pixel of antialiased edge.
bool insideShape(const QRect& rect, QPoint point)
{
    const int r = std::min({24, rect.height() / 2, rect.width() / 2});
    const QRect across = rect.adjusted(r, 2, -r, -2);
    const QRect down = rect.adjusted(2, r, -2, -r);
    return across.contains(point) || down.contains(point);
}

SorvelSheetHost* hostOf(QWidget* sheet)
{
    auto* host = qobject_cast<SorvelSheetHost*>(sheet->parentWidget());
    return host && host->sheet() == sheet ? host : nullptr;
}

// Marks what lies under an overlay; a background that covers it hides it. A sheet's host draws
// the sheet's surface, so the mark goes under the host.
class Marker : public QWidget {
public:
    explicit Marker(QWidget* overlay) : Marker(overlay, hostOf(overlay)) {}

private:
    Marker(QWidget* overlay, QWidget* host) : QWidget((host ? host : overlay)->parentWidget())
    {
        QWidget* above = host ? host : overlay;
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        QPalette marker = palette();
        marker.setColor(QPalette::Window, QColor(255, 0, 255));
        setPalette(marker);
        setGeometry(QRect(overlay->mapTo(parentWidget(), QPoint()), overlay->size()));
        stackUnder(above);
        show();
    }
};

} // namespace

QString describedWidget(const QWidget* widget) { return described(widget); }

QStringList stockDialogsShown()
{
    QStringList stock;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : std::as_const(widgets)) {
            if (!widget->isVisible())
                continue;
            auto* field = qobject_cast<QDateEdit*>(widget);
            if (qobject_cast<QMessageBox*>(widget) || qobject_cast<QInputDialog*>(widget)
                || (qobject_cast<QCalendarWidget*>(widget) && !qobject_cast<SorvelCalendar*>(widget))
                || (field && field->calendarPopup() && !qobject_cast<SorvelCalendar*>(field->calendarWidget())))
                stock << described(widget);
        }
    }
    return stock;
}

QStringList drawnOverTheirWindow()
{
    QStringList over;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && widget->testAttribute(Qt::WA_AlwaysStackOnTop))
                over << described(widget);
    }
    return over;
}

QImage paintedWindow(QWidget* window)
{
    QScreen* screen = window->screen();
    if (!screen || !window->windowHandle())
        return {};
    return screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

QStringList blankButtons(QWidget* window, const QImage& shown)
{
    QStringList blank;
    for (SorvelButton* button : window->findChildren<SorvelButton*>()) {
        if (!button->isVisible() || button->window() != window)
            continue;
        const QRect label = labelArea(button);
        if (!seenWhole(window, button, label))
            continue;
        const QRect onScreen(button->mapTo(window, label.topLeft()), label.size());
        // A disabled button is drawn at half opacity, its label's contrast with it.
        if (standingOut(shown, onScreen, button->isEnabled() ? 96 : 48) < 3)
            blank << described(button);
    }
    return blank;
}

namespace {

// Inside a view that still waits for its data and shows a placeholder (its texts keep their room
// in the placeholder colour until the data comes).
bool isPlaceholder(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property("redacted").toBool())
            return true;
    }
    return false;
}

} // namespace

QStringList unreadableTexts(QWidget* window, const QImage& shown)
{
    QStringList unreadable;
    for (ThemedText* text : window->findChildren<ThemedText*>()) {
        if (!text->isVisible() || text->window() != window || text->text().trimmed().isEmpty() || isPlaceholder(text))
            continue;
        // The first line, where the text starts (an elided or short text leaves the rest empty);
        // a text centred or set at the bottom of a taller box starts lower.
        // A text draws inside its padding.
        const QRect lines = text->linesRect();
        const QRect area(lines.left(), lines.top(), lines.width(), std::min(lines.height(), QFontMetrics(text->block().font).height()));
        if (!seenWhole(window, text, area))
            continue;
        if (standingOut(shown, QRect(text->mapTo(window, area.topLeft()), area.size()), 60) < 3)
            unreadable << described(text) + QStringLiteral(" \"") + text->text().left(40) + QLatin1Char('"');
    }
    return unreadable;
}

namespace {

// The box layout that holds `widget`, when it runs along `orientation`.
QBoxLayout* lineHolding(const QWidget* widget, Qt::Orientation orientation)
{
    auto* line = qobject_cast<QBoxLayout*>(layoutHolding(widget));
    const bool horizontal = line && (line->direction() == QBoxLayout::LeftToRight || line->direction() == QBoxLayout::RightToLeft);
    return line && horizontal == (orientation == Qt::Horizontal) ? line : nullptr;
}

// The layout, at any depth under `root`, that holds `inner` as an item; null when none.
QLayout* layoutHoldingLayout(QLayout* root, const QLayout* inner)
{
    if (!root)
        return nullptr;
    for (int i = 0; i < root->count(); ++i) {
        QLayout* item = root->itemAt(i)->layout();
        if (item == inner)
            return root;
        if (QLayout* found = layoutHoldingLayout(item, inner))
            return found;
    }
    return nullptr;
}

// Whether `column` spreads its room with a stretch of its own (its texts then stand where the
// stretches put them, on purpose).
bool hasStretch(const QBoxLayout* column)
{
    for (int i = 0; i < column->count(); ++i)
        if (column->itemAt(i)->spacerItem() && column->stretch(i) > 0)
            return true;
    return false;
}

// The first shown part of `row` other than `besides` that is no text (texts side by side share
// their placing) and for which `off` holds.
const QWidget* partOf(const QBoxLayout* row, const QWidget* besides, const std::function<bool(const QRect&)>& off)
{
    for (int i = 0; i < row->count(); ++i) {
        const QWidget* other = row->itemAt(i)->widget();
        if (other && other != besides && other->isVisible() && !qobject_cast<const ThemedText*>(other) && off(other->geometry()))
            return other;
    }
    return nullptr;
}

} // namespace

QStringList textsOffTheirRowsLine(QWidget* window)
{
    QStringList off;
    for (ThemedText* text : window->findChildren<ThemedText*>()) {
        // Subclasses that draw their own text (a segment, a badge) place it themselves.
        if (text->metaObject() != &ThemedText::staticMetaObject || !text->isVisible() || text->window() != window ||
            text->text().trimmed().isEmpty() || !text->parentWidget())
            continue;
        const QString named = described(text) + QStringLiteral(" \"") + text->text().left(40) + QLatin1Char('"');
        // In a row: its lines off the middle where the row's parts are centred, or off the top where
        // they stand at the top.
        if (const QBoxLayout* row = lineHolding(text, Qt::Horizontal)) {
            const QRect box = text->contentsRect().translated(text->pos());
            const QRect lines = text->linesRect().translated(text->pos());
            if (box.height() - lines.height() < 4)
                continue;
            const QWidget* other = partOf(row, text, [&](const QRect& place) {
                const bool atMiddle = std::abs(place.center().y() - box.center().y()) <= 1;
                const bool atTop = std::abs(place.top() - box.top()) <= 1 && place.height() < box.height() - 3;
                return (atMiddle && std::abs(place.center().y() - lines.center().y()) >= 3) ||
                       (atTop && lines.top() - box.top() >= 3);
            });
            if (other)
                off << named + QStringLiteral(" beside ") + described(other);
            continue;
        }
        // In a column (a title and its detail) given a row's height: its texts at the column's top,
        // above a part the row centres. The column is a widget's own layout in the row, or a
        // layout the row holds itself.
        QWidget* box = text->parentWidget();
        QBoxLayout* column = lineHolding(text, Qt::Vertical);
        if (!column || column->alignment() != Qt::Alignment())
            continue;
        const QBoxLayout* row = nullptr;
        QRect place;
        if (box->layout() == column) {
            row = lineHolding(box, Qt::Horizontal);
            place = box->geometry();
        } else if (auto* holder = qobject_cast<const QBoxLayout*>(layoutHoldingLayout(box->layout(), column));
                   holder && (holder->direction() == QBoxLayout::LeftToRight || holder->direction() == QBoxLayout::RightToLeft)) {
            row = holder;
            place = column->geometry();
        }
        if (!row || hasStretch(column))
            continue;
        const int forWidth = column->hasHeightForWidth() ? column->totalHeightForWidth(place.width()) : 0;
        if (place.height() - (forWidth > 0 ? forWidth : column->totalSizeHint().height()) < 4)
            continue;
        const QWidget* other = partOf(row, box, [&](const QRect& at) {
            return std::abs(at.center().y() - place.center().y()) <= 1 && at.height() < place.height() - 3;
        });
        if (other)
            off << named + QStringLiteral(" at the top of a column beside ") + described(other);
    }
    return off;
}

namespace {

QString shownRect(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

bool isScrollViewport(const QWidget* widget)
{
    const auto* area = widget->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// The part of the window `widget` clips its children to: a scroll area's viewport only across
// the ways its area does not scroll (what lies beyond it along them is scrolled away, not cut),
// or only along them (`scrolling`).
QRect clipOf(const QWidget* window, const QWidget* widget, bool scrolling = false)
{
    QRect place = widget == window ? window->rect() : QRect(widget->mapTo(window, QPoint()), widget->size());
    constexpr int endless = 1 << 24;
    if (!isScrollViewport(widget))
        return scrolling ? QRect(-endless, -endless, 2 * endless, 2 * endless) : place;
    const auto* area = static_cast<const QAbstractScrollArea*>(widget->parentWidget());
    const bool across = area->horizontalScrollBar()->maximum() > area->horizontalScrollBar()->minimum();
    const bool down = area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum();
    if (across != scrolling)
        place.setLeft(-endless), place.setRight(endless);
    if (down != scrolling)
        place.setTop(-endless), place.setBottom(endless);
    return place;
}

// What is wrong with how `text` (a widget) shows `area` of itself, its lines: cut by an ancestor
// that does not scroll, or under another widget. Empty when it shows whole or is scrolled away.
QString cutWhere(const QWidget* window, const QWidget* text, const QRect& area)
{
    const QRect lines(text->mapTo(window, area.topLeft()), area.size().expandedTo(QSize(1, 1)));
    QRect seen = lines; // what the scrolling parts it lies in show of it
    for (const QWidget* up = text->parentWidget(); up && up != window; up = up->parentWidget())
        seen &= clipOf(window, up, true);
    if (seen.isEmpty())
        return {};
    for (const QWidget* up = text->parentWidget(); up; up = up->parentWidget()) {
        const QRect place = clipOf(window, up);
        if (!place.contains(seen))
            return QStringLiteral("cut by the edge of %1 (lines %2, its room %3)").arg(described(up), shownRect(seen), shownRect(place));
        if (up == window)
            break;
    }
    // Under a widget other than a sheet, a scrim or a notice (their own checks) at a few points
    // along its first line.
    const int y = seen.top() + std::min(seen.height(), QFontMetrics(text->font()).height()) / 2;
    for (int i = 0; i < 5; ++i) {
        const QPoint at(seen.left() + 1 + (seen.width() - 3) * i / 4, y);
        QWidget* hit = window->childAt(at);
        if (!hit || hit == text || text->isAncestorOf(hit))
            continue;
        bool expected = false;
        for (QWidget* over = hit; over && over != window && !over->isAncestorOf(text); over = over->parentWidget())
            expected = expected || qobject_cast<const SorvelSheetHost*>(over) || qobject_cast<const SorvelScrim*>(over)
                       || over->testAttribute(Qt::WA_TransparentForMouseEvents);
        // Scrolling content goes out from under what floats over its area, when it can scroll
        // that far.
        if (!expected && !hit->isAncestorOf(text)) {
            const QAbstractScrollArea* area = nullptr;
            for (const QWidget* up = text->parentWidget(); up && up != window && !area; up = up->parentWidget())
                if (isScrollViewport(up))
                    area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            if (area && !area->viewport()->isAncestorOf(hit)) {
                const QRect over(hit->mapTo(window, QPoint()), hit->size());
                const QRect view(area->viewport()->mapTo(window, QPoint()), area->viewport()->size());
                const QScrollBar* bar = area->verticalScrollBar();
                const bool aboveIt = bar->maximum() - bar->value() > lines.bottom() - over.top() && over.top() - view.top() >= lines.height();
                const bool belowIt = bar->value() - bar->minimum() > over.bottom() - lines.top() && view.bottom() - over.bottom() >= lines.height();
                if (aboveIt || belowIt)
                    continue;
                return QStringLiteral("under %1 even at the end of its scrolling").arg(described(hit));
            }
            return QStringLiteral("under ") + described(hit);
        }
    }
    return {};
}

bool toldInFull(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (!widget->toolTip().isEmpty())
            return true;
    return false;
}

} // namespace

QStringList cutTexts(QWidget* window)
{
    QStringList cut;
    const auto note = [&](const QWidget* widget, const QString& text, const QString& why) {
        cut << described(widget) + QStringLiteral(" \"") + text.left(40) + QStringLiteral("\" ") + why;
    };
    for (ThemedText* text : window->findChildren<ThemedText*>()) {
        if (!text->isVisible() || text->window() != window || text->text().trimmed().isEmpty() || isPlaceholder(text))
            continue;
        const TextBlock& block = text->block();
        const QRect box = text->contentsRect();
        const QRect lines = text->linesRect();
        if (const QString where = cutWhere(window, text, lines); !where.isEmpty()) {
            note(text, text->text(), where);
            continue;
        }
        // The lines it must show (as many as it may have) below one another, a pixel of leading spare.
        const qreal needed = block.heightForWidth(box.width());
        if (box.height() + 2 < needed)
            note(text, text->text(), QStringLiteral("squeezed to %1 px for %2").arg(box.height()).arg(needed));
        // Cut short with an ellipsis: one line wider than its box, or more lines than it may have.
        TextBlock whole = block;
        whole.maximumLines = 0;
        const bool elided = block.minimumScale >= 1.0
                            && (block.wrap ? block.maximumLines > 0 && whole.heightForWidth(box.width()) > needed + 1
                                           : block.idealSize().width() > box.width() + 1);
        if (elided && !toldInFull(text))
            note(text, text->text(), QStringLiteral("cut short with no tooltip"));
    }
    for (SorvelButton* button : window->findChildren<SorvelButton*>()) {
        if (!button->isVisible() || button->window() != window || button->content() || button->text().isEmpty()
            || isPlaceholder(button))
            continue;
        const ButtonLook look = button->look();
        const QRect label = button->labelRect().toAlignedRect();
        const QRect bounds = button->contentsRect();
        const QRect inner = QRectF(bounds).marginsRemoved(look.padding).toAlignedRect();
        const QRect drawn(label.left(), label.top(), look.fullWidth ? std::min(label.width(), inner.width()) : label.width(), label.height());
        if (const QString where = cutWhere(window, button, drawn & button->rect()); !where.isEmpty())
            note(button, button->text(), where);
        else if (drawn.top() < bounds.top() - 1 || drawn.bottom() > bounds.bottom() + 1)
            note(button, button->text(), QStringLiteral("squeezed to %1 px for %2").arg(bounds.height()).arg(label.height()));
        else if (drawn.left() < bounds.left() - 1 || drawn.right() > bounds.right() + 1)
            note(button, button->text(), QStringLiteral("%1 px wide for %2").arg(bounds.width()).arg(label.width()));
        else if (button->cutsTitleShort() && !toldInFull(button))
            note(button, button->text(), QStringLiteral("cut short with no tooltip"));
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->window() != window || label->text().trimmed().isEmpty() || isPlaceholder(label))
            continue;
        const QRect box = label->contentsRect();
        if (const QString where = cutWhere(window, label, box); !where.isEmpty()) {
            note(label, label->text(), where);
            continue;
        }
        const QSize needed = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                               : label->sizeHint().shrunkBy(label->contentsMargins());
        if (box.height() + 1 < needed.height() - label->margin() * 2)
            note(label, label->text(), QStringLiteral("squeezed to %1 px for %2").arg(box.height()).arg(needed.height()));
        else if (!label->wordWrap() && box.width() + 1 < needed.width() - label->margin() * 2)
            note(label, label->text(), QStringLiteral("%1 px wide for %2").arg(box.width()).arg(needed.width()));
    }
    return cut;
}

QStringList partsPastTheirWindow()
{
    QStringList past;
    const auto placed = [](const QRect& r) { return shownRect(r); };
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip)
            continue;
        // A window of its own lies inside the one it was opened from (a submenu: its first menu's).
        const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        while (owner && owner->parentWidget() && qobject_cast<const QMenu*>(owner))
            owner = owner->parentWidget()->window();
        if (owner && owner != window && owner->isVisible()) {
            const QRect inside(owner->mapToGlobal(QPoint()), owner->size());
            if (!inside.contains(window->geometry()))
                past << QStringLiteral("%1 at %2 past its window %3").arg(described(window), placed(window->geometry()), placed(inside));
        }
        if (auto* menu = qobject_cast<QMenu*>(window)) {
            // A menu of a sheet's control lies over that sheet along each side it fits in.
            const QWidget* control = menu->parentWidget();
            while (control && qobject_cast<const QMenu*>(control->window()))
                control = control->window()->parentWidget();
            if (const SorvelSheetHost* host = control ? SorvelSheetHost::containing(control) : nullptr;
                host && host->sheet() && host->sheet()->isVisible()) {
                const QRect sheet(host->sheet()->mapToGlobal(QPoint()), host->sheet()->size());
                const QRect placedMenu = window->geometry();
                const bool acrossPast = placedMenu.width() <= sheet.width()
                                        && (placedMenu.left() < sheet.left() || placedMenu.right() > sheet.right());
                const bool downPast = placedMenu.height() <= sheet.height()
                                      && (placedMenu.top() < sheet.top() || placedMenu.bottom() > sheet.bottom());
                if (acrossPast || downPast)
                    past << QStringLiteral("%1 at %2 past its sheet %3").arg(described(window), placed(placedMenu), placed(sheet));
            }
            continue;
        }
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (!child->isVisible() || child->window() != window)
                continue;
            if (auto* host = qobject_cast<SorvelSheetHost*>(child); host && host->sheet() && host->sheet()->isVisible()) {
                const QRect sheet(host->sheet()->mapTo(window, QPoint()), host->sheet()->size());
                if (!window->rect().contains(sheet))
                    past << QStringLiteral("%1 at %2 past its window's edge").arg(described(host->sheet()), placed(sheet));
                continue;
            }
            if (!(qobject_cast<QAbstractButton*>(child) || qobject_cast<QLineEdit*>(child) || qobject_cast<QPlainTextEdit*>(child)
                  || qobject_cast<QTextEdit*>(child)))
                continue;
            // What scrolling parts show of it, which the window's edge must not cut.
            QRect seen(child->mapTo(window, QPoint()), child->size());
            for (const QWidget* up = child->parentWidget(); up && up != window; up = up->parentWidget())
                seen &= clipOf(window, up, true);
            if (!seen.isEmpty() && !window->rect().contains(seen))
                past << QStringLiteral("%1 at %2 past its window's edge").arg(described(child), placed(seen));
        }
    }
    return past;
}

namespace {

// A row's area stands out when its text is painted; a row that paints nothing is flat.
constexpr int rowContrast = 60;

bool flatRow(const QWidget* window, const QImage& shown, const QWidget* widget, const QRect& area)
{
    // Only a row the learner sees whole is read: one under a sheet or scrolled half away is not.
    if (area.height() < 8 || !seenWhole(window, widget, area))
        return false;
    return standingOut(shown, QRect(widget->mapTo(window, area.topLeft()), area.size()), rowContrast) < 3;
}

// The first model row of every line the view shows, with the part of the viewport it fills.
QList<std::pair<QModelIndex, QRect>> shownRows(const QAbstractItemView* view)
{
    QList<std::pair<QModelIndex, QRect>> rows;
    const QRect inside = view->viewport()->rect();
    QModelIndex last;
    for (int y = inside.top(); y <= inside.bottom(); y += 2) {
        const QModelIndex at = view->indexAt(QPoint(inside.left() + 4, y));
        if (!at.isValid() || at == last)
            continue;
        last = at;
        const QRect line = view->visualRect(at);
        // Whole lines only, across the view (a tree's rows are indented).
        if (line.top() >= inside.top() && line.bottom() <= inside.bottom())
            rows.append({at, QRect(inside.left(), line.top(), inside.width(), line.height())});
    }
    return rows;
}

} // namespace

QStringList blankRows(QWidget* window, const QImage& shown)
{
    QStringList blank;
    if (auto* menu = qobject_cast<QMenu*>(window)) {
        for (QAction* action : menu->actions()) {
            const QRect area = menu->actionGeometry(action);
            if (action->isVisible() && !action->isSeparator() && !action->text().isEmpty() && !area.isEmpty()
                && standingOut(shown, area, rowContrast) < 3)
                blank << QStringLiteral("%1 entry \"%2\"").arg(described(menu), action->text());
        }
        return blank;
    }
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || view->window() != window || !view->model())
            continue;
        for (const auto& [index, area] : shownRows(view))
            if (!index.data(Qt::DisplayRole).toString().trimmed().isEmpty() && flatRow(window, shown, view->viewport(), area))
                blank << QStringLiteral("%1 row %2 \"%3\"")
                             .arg(described(view))
                             .arg(index.row())
                             .arg(index.data(Qt::DisplayRole).toString().left(40));
    }
    for (SorvelLazyRowList* list : window->findChildren<SorvelLazyRowList*>()) {
        if (!list->isVisible() || list->window() != window)
            continue;
        const QRect inside = list->viewport()->rect();
        for (const QString& key : list->liveKeys())
            if (inside.contains(list->rowRect(key)) && flatRow(window, shown, list->viewport(), list->rowRect(key)))
                blank << QStringLiteral("%1 row %2").arg(described(list), key);
    }
    for (SorvelLazyColumn* column : window->findChildren<SorvelLazyColumn*>()) {
        if (!column->isVisible() || column->window() != window)
            continue;
        for (QWidget* row : column->madeRows())
            if (row->isVisible() && flatRow(window, shown, row, row->rect()))
                blank << QStringLiteral("%1 row %2").arg(described(column), described(row));
    }
    for (SorvelListRow* row : window->findChildren<SorvelListRow*>()) {
        if (row->isVisible() && row->window() == window && flatRow(window, shown, row, row->rect()))
            blank << described(row);
    }
    return blank;
}

namespace {

// Taller than two lines of text with their padding: what a row or a list sized to its lines never
// leaves empty.
constexpr int emptyBandHeight = 32;

// The tallest run of pixel lines of `area` (window coordinates) on which nothing stands out of the
// area's most common colour.
int tallestEmptyBand(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    const QRgb common = mostCommon(colourCounts(image, inside));
    int tallest = 0;
    int run = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        int apart = 0;
        for (int x = inside.left(); x <= inside.right() && apart < 3; ++x)
            if (distance(image.pixel(x, y) | 0xff000000u, common) > rowContrast)
                ++apart;
        run = apart < 3 ? run + 1 : 0;
        tallest = std::max(tallest, run);
    }
    return tallest;
}

} // namespace

QStringList emptyBandsInLists(QWidget* window, const QImage& shown)
{
    QStringList bands;
    const auto band = [&](const QWidget* widget, const QRect& area) {
        if (area.height() < emptyBandHeight || !seenWhole(window, widget, area))
            return 0;
        const int tallest = tallestEmptyBand(shown, QRect(widget->mapTo(window, area.topLeft()), area.size()));
        return tallest >= emptyBandHeight ? tallest : 0;
    };
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || view->window() != window || !view->model())
            continue;
        const QList<std::pair<QModelIndex, QRect>> rows = shownRows(view);
        for (const auto& [index, area] : rows)
            if (const int tallest = band(view->viewport(), area);
                tallest && !index.data(Qt::DisplayRole).toString().trimmed().isEmpty())
                bands << QStringLiteral("%1 row %2 \"%3\" (%4 of its %5 px empty)")
                             .arg(described(view))
                             .arg(index.row())
                             .arg(index.data(Qt::DisplayRole).toString().left(40))
                             .arg(tallest)
                             .arg(area.height());
        // A list as tall as its lines (it does not scroll) ends with its last line.
        const bool sizedToItsLines = view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                                     && view->minimumHeight() == view->maximumHeight();
        if (sizedToItsLines && !rows.isEmpty()) {
            const QRect inside = view->viewport()->rect();
            const QRect below(inside.left(), rows.last().second.bottom() + 1, inside.width(),
                              inside.bottom() - rows.last().second.bottom());
            if (const int tallest = band(view->viewport(), below))
                bands << QStringLiteral("%1 under its last row (%2 px empty)").arg(described(view)).arg(tallest);
        }
    }
    for (SorvelLazyRowList* list : window->findChildren<SorvelLazyRowList*>()) {
        if (!list->isVisible() || list->window() != window)
            continue;
        const QRect inside = list->viewport()->rect();
        for (const QString& key : list->liveKeys())
            if (inside.contains(list->rowRect(key)))
                if (const int tallest = band(list->viewport(), list->rowRect(key)))
                    bands << QStringLiteral("%1 row %2 (%3 px empty)").arg(described(list), key).arg(tallest);
    }
    return bands;
}

QStringList seeThroughOverlays(QWidget* window)
{
    struct Checked {
        QPointer<QWidget> overlay;
        QList<QPoint> points; // window coordinates the overlay is seen at
    };
    std::vector<Checked> checked;
    for (QWidget* overlay : overlaysOf(window)) {
        QList<QPoint> points;
        const QRect rect = overlay->rect();
        const QRegion seen = overlay->visibleRegion();
        for (int y = rect.top(); y <= rect.bottom(); y += 3)
            for (int x = rect.left(); x <= rect.right(); x += 3) {
                const QPoint point(x, y);
                if (insideShape(rect, point) && seen.contains(point) && uncovered(window, overlay, overlay->mapTo(window, point)))
                    points << overlay->mapTo(window, point);
            }
        if (points.size() >= 16)
            checked.push_back({overlay, points});
    }
    if (checked.empty())
        return {};
    window->repaint();
    const QImage before = paintedWindow(window);
    QStringList seeThrough;
    // One at a time: a marker under one overlay may lie over another.
    for (const Checked& each : checked) {
        if (!each.overlay)
            continue;
        QImage marked;
        {
            const Marker marker(each.overlay);
            window->repaint();
            marked = paintedWindow(window);
        }
        int through = 0;
        for (const QPoint& point : each.points) {
            const QRgb a = before.pixel(point);
            const QRgb b = marked.pixel(point);
            // Towards the marker's magenta: more red and blue, less green.
            if ((qRed(b) - qRed(a)) + (qBlue(b) - qBlue(a)) - 2 * (qGreen(b) - qGreen(a)) > 24)
                ++through;
        }
        // A shaped overlay (a card resting at the bottom of its area, a round bubble) lets some of
        // its rectangle through; one without a background lets most of it through.
        if (through * 4 > each.points.size())
            seeThrough << QStringLiteral("%1 (%2 of %3 points show the page)")
                              .arg(described(each.overlay))
                              .arg(through)
                              .arg(each.points.size());
    }
    window->repaint();
    return seeThrough;
}

QStringList framelessOverPage(QWidget* window, QWidget* page)
{
    if (window == page || !window->isWindow() || !qobject_cast<QDialog*>(window))
        return {};
    const QImage shown = paintedWindow(window);
    const QImage under = paintedWindow(page);
    if (shown.isNull() || under.isNull())
        return {};
    // Each pixel just inside the window's edge beside the page's pixel just outside it.
    int alike = 0;
    int compared = 0;
    const QRect edge = window->rect();
    const auto compare = [&](QPoint inside, QPoint outside) {
        const QPoint onPage = page->mapFromGlobal(window->mapToGlobal(outside));
        if (!under.rect().contains(onPage) || !shown.rect().contains(inside))
            return;
        ++compared;
        if (distance(shown.pixel(inside), under.pixel(onPage)) < 12)
            ++alike;
    };
    for (int x = edge.left() + 24; x < edge.right() - 24; x += 4) {
        compare({x, edge.top()}, {x, edge.top() - 1});
        compare({x, edge.bottom()}, {x, edge.bottom() + 1});
    }
    for (int y = edge.top() + 24; y < edge.bottom() - 24; y += 4) {
        compare({edge.left(), y}, {edge.left() - 1, y});
        compare({edge.right(), y}, {edge.right() + 1, y});
    }
    if (compared == 0 || alike * 4 < compared)
        return {};
    return {QStringLiteral("%1 (%2 of %3 edge points match the page)").arg(described(window)).arg(alike).arg(compared)};
}

namespace {

// A toast, notice or banner: the design system's toast and callout, and the screens' own kinds.
bool isNotice(const QWidget* widget)
{
    static const QRegularExpression named(QStringLiteral("toast|notice|banner"), QRegularExpression::CaseInsensitiveOption);
    return qobject_cast<const SorvelToast*>(widget) || qobject_cast<const SorvelCallout*>(widget)
           || named.match(QString::fromLatin1(widget->metaObject()->className())).hasMatch()
           || named.match(widget->objectName()).hasMatch();
}

bool withinNotice(const QWidget* widget)
{
    for (; widget && !widget->isWindow(); widget = widget->parentWidget())
        if (isNotice(widget))
            return true;
    return false;
}

// A sheet's host and a scrim cover the page on purpose while they are up.
bool isModalLayer(const QWidget* widget)
{
    return qobject_cast<const SorvelSheetHost*>(widget) || qobject_cast<const SorvelScrim*>(widget);
}

QString controlName(const QWidget* widget)
{
    QString name = described(widget);
    if (auto* field = qobject_cast<const QLineEdit*>(widget); field && !field->placeholderText().isEmpty())
        name += QStringLiteral(" (") + field->placeholderText() + QLatin1Char(')');
    return name;
}

} // namespace

QList<ShownControl> shownControls()
{
    QList<ShownControl> controls;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMenu*>(window))
            continue;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->window() != window
                || !(qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget)
                     || qobject_cast<QPlainTextEdit*>(widget)))
                continue;
            const QRegion seen = widget->visibleRegion();
            if (seen.isEmpty())
                continue;
            ShownControl control{widget, controlName(widget), QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()), QString()};
            control.inNotice = withinNotice(widget);
            // A grid of points over the part it shows, inside its edges.
            const QRect part = seen.boundingRect().adjusted(2, 2, -2, -2);
            for (int i = 0; i < 3 && control.coveredBy.isEmpty(); ++i)
                for (int j = 0; j < 3 && control.coveredBy.isEmpty(); ++j) {
                    const QPoint at(part.left() + (part.width() - 1) * i / 2, part.top() + (part.height() - 1) * j / 2);
                    if (!seen.contains(at))
                        continue;
                    QWidget* hit = window->childAt(widget->mapTo(window, at));
                    if (!hit || hit == widget || widget->isAncestorOf(hit))
                        continue;
                    control.coveredBy = described(hit);
                    bool modal = false;
                    for (QWidget* up = hit; up && up != window && !up->isAncestorOf(widget); up = up->parentWidget()) {
                        modal = modal || isModalLayer(up);
                        control.underNotice = control.underNotice || isNotice(up);
                    }
                    control.underNotice = control.underNotice && !modal;
                }
            controls << control;
        }
    }
    return controls;
}

QStringList unsteadyControls(const QList<ShownControl>& before, const QList<ShownControl>& now)
{
    QStringList changes;
    QList<const ShownControl*> unmatched;
    for (const ShownControl& control : now)
        unmatched << &control;
    const auto take = [&](const ShownControl& old) -> const ShownControl* {
        // The same widget, else one made again in its stead (same kind, name and text).
        for (const bool sameWidget : {true, false})
            for (qsizetype i = 0; i < unmatched.size(); ++i) {
                const ShownControl* candidate = unmatched[i];
                if (sameWidget ? (old.widget && candidate->widget == old.widget) : candidate->name == old.name) {
                    unmatched.removeAt(i);
                    return candidate;
                }
            }
        return nullptr;
    };
    for (const ShownControl& old : before) {
        const ShownControl* seen = take(old);
        // What the learner could not see or reach at first is no place they were aiming at.
        if (old.inNotice || !old.coveredBy.isEmpty())
            continue;
        if (!seen) {
            changes << old.name + QStringLiteral(" went away");
            continue;
        }
        const QRect a = old.place;
        const QRect b = seen->place;
        if (std::abs(a.left() - b.left()) > 1 || std::abs(a.top() - b.top()) > 1 || std::abs(a.right() - b.right()) > 1
            || std::abs(a.bottom() - b.bottom()) > 1)
            changes << QStringLiteral("%1 moved from %2,%3 %4x%5 to %6,%7 %8x%9")
                           .arg(old.name)
                           .arg(a.x())
                           .arg(a.y())
                           .arg(a.width())
                           .arg(a.height())
                           .arg(b.x())
                           .arg(b.y())
                           .arg(b.width())
                           .arg(b.height());
        else if (!seen->coveredBy.isEmpty())
            changes << old.name + QStringLiteral(" came under ") + seen->coveredBy;
    }
    return changes;
}

QStringList controlsUnderNotices(const QList<ShownControl>& controls)
{
    QStringList covered;
    for (const ShownControl& control : controls)
        if (control.underNotice && !control.inNotice)
            covered << control.name + QStringLiteral(" under ") + control.coveredBy;
    return covered;
}

QStringList rowsHeldOpenByAHiddenPart()
{
    QStringList rows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMenu*>(window))
            continue;
        for (QBoxLayout* row : window->findChildren<QBoxLayout*>()) {
            QWidget* owner = row->parentWidget();
            if (!owner || !owner->isVisible() || owner->window() != window
                || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
                continue;
            QStringList hidden;
            QStringList controls;
            bool shownTakesRoom = false;
            for (int i = 0; i < row->count(); ++i) {
                QLayoutItem* item = row->itemAt(i);
                const bool takesRoom = row->stretch(i) > 0 || (item->expandingDirections() & Qt::Horizontal);
                if (QWidget* part = item->widget()) {
                    if (!part->isVisibleTo(owner)) {
                        if (takesRoom && !part->sizePolicy().retainSizeWhenHidden())
                            hidden << described(part);
                        continue;
                    }
                    if (qobject_cast<QAbstractButton*>(part) || qobject_cast<QLineEdit*>(part))
                        controls << described(part);
                }
                shownTakesRoom = shownTakesRoom || (takesRoom && !item->isEmpty());
            }
            if (!hidden.isEmpty() && !controls.isEmpty() && !shownTakesRoom)
                rows << controls.join(QStringLiteral(", ")) + QStringLiteral(" move when ") + hidden.join(QStringLiteral(", ")) + QStringLiteral(" shows");
        }
    }
    rows.removeDuplicates();
    return rows;
}

QStringList linesThatRaiseASheet()
{
    QStringList lines;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (auto* host : window->findChildren<SorvelSheetHost*>(Qt::FindDirectChildrenOnly)) {
            QWidget* sheet = host->sheet();
            if (!host->isVisible() || host->isDismissing() || qobject_cast<SorvelPeekSheet*>(sheet)
                || (sheet->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag)
                || sheet->geometry().top() <= SorvelSheetHost::margin)
                continue;
            for (QBoxLayout* column : sheet->findChildren<QBoxLayout*>()) {
                QWidget* owner = column->parentWidget();
                if (!owner || !owner->isVisible()
                    || (column->direction() != QBoxLayout::TopToBottom && column->direction() != QBoxLayout::BottomToTop))
                    continue;
                for (int i = 0; i < column->count(); ++i) {
                    QWidget* part = column->itemAt(i)->widget();
                    if (part && !part->isVisibleTo(owner) && (qobject_cast<QLabel*>(part) || qobject_cast<ThemedText*>(part))
                        && !part->sizePolicy().retainSizeWhenHidden())
                        lines << described(part)
                                     + (part->objectName().isEmpty() && qobject_cast<ThemedText*>(part)
                                            ? QStringLiteral(" \"%1\"").arg(qobject_cast<ThemedText*>(part)->text())
                                            : QString())
                                     + QStringLiteral(" in ") + described(sheet);
                }
            }
        }
    }
    lines.removeDuplicates();
    return lines;
}

QStringList sheetsWithTwoHeaders()
{
    QStringList sheets;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (auto* host : window->findChildren<SorvelSheetHost*>(Qt::FindDirectChildrenOnly)) {
            if (!host->isVisible() || host->isDismissing())
                continue;
            // A titled sheet's title said again inside it; a peek sheet's in a bar right under its own
            // (further down, its title's word may name a row of its content).
            for (const char* name : {"sheet.title", "peekSheet.title"}) {
                auto* title = host->sheet()->findChild<ThemedText*>(QString::fromLatin1(name));
                if (!title || !title->isVisible() || title->text().isEmpty())
                    continue;
                const bool peek = title->objectName() == QLatin1String("peekSheet.title");
                const int barEnd = title->mapTo(host->sheet(), QPoint(0, title->height())).y() + 64;
                for (auto* text : host->sheet()->findChildren<ThemedText*>())
                    if (text != title && text->isVisible() && text->text() == title->text()
                        && (!peek || text->mapTo(host->sheet(), QPoint()).y() < barEnd))
                        sheets << described(host->sheet()) + QStringLiteral(" titled \"") + title->text()
                                      + QStringLiteral("\" again by ") + described(text);
            }
            // Two ways to close: the sheet's own close beside one its content brings.
            QStringList closes;
            for (auto* button : host->sheet()->findChildren<QAbstractButton*>())
                if (button->isVisible() && (button->objectName().endsWith(QLatin1String(".close")) || button->text() == QLatin1String("Close")))
                    closes << described(button);
            if (closes.size() > 1)
                sheets << described(host->sheet()) + QStringLiteral(" closed by ") + closes.join(QStringLiteral(" and by "));
        }
    }
    sheets.removeDuplicates();
    return sheets;
}

QStringList columnsSizedByTheirContent()
{
    QStringList columns;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMenu*>(window))
            continue;
        for (QBoxLayout* row : window->findChildren<QBoxLayout*>()) {
            QWidget* owner = row->parentWidget();
            if (!owner || !owner->isVisible() || owner->window() != window
                || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
                continue;
            for (int i = 0; i < row->count(); ++i) {
                QLayoutItem* item = row->itemAt(i);
                QWidget* column = item->widget();
                if (!column || !column->isVisibleTo(owner) || !(item->alignment() & Qt::AlignHorizontal_Mask)
                    || column->maximumWidth() >= QWIDGETSIZE_MAX || column->minimumWidth() == column->maximumWidth())
                    continue;
                if (column->width() < column->maximumWidth() && column->width() < row->contentsRect().width())
                    columns << described(column) + QStringLiteral(" %1 wide of at most %2 in a row of %3")
                                                       .arg(column->width())
                                                       .arg(column->maximumWidth())
                                                       .arg(row->contentsRect().width());
            }
        }
    }
    columns.removeDuplicates();
    return columns;
}

} // namespace sorvel::testing
