#include "SorvelDesignSystem/Support/Keyboard/TabOrder.h"

#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/Landing.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QLayout>
#include <QScrollArea>

#include <algorithm>
#include <vector>

namespace sorvel::KeyboardConventions {

namespace {

constexpr char ownTabOrderProperty[] = "sorvel.ownTabOrder";
constexpr char passedOverProperty[] = "sorvel.tabPassesOverInside";

// Where `child` stands in `layout`: its indices through the nested layouts (a grid's by row, then
// column). False when the layout does not hold it.
bool placeInLayout(const QLayout* layout, const QWidget* child, std::vector<int>& place)
{
    const auto* grid = qobject_cast<const QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        int at = i;
        if (grid) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            at = row * 1024 + column;
        }
        if (item->widget() == child) {
            place.push_back(at);
            return true;
        }
        if (const QLayout* inner = item->layout()) {
            place.push_back(at);
            if (placeInLayout(inner, child, place))
                return true;
            place.pop_back();
        }
    }
    return false;
}

// A widget's reading place, one step per ancestor below `root`: laid out widgets by their place in
// their parent's layout, before the ones that float over it, which go by where they stand.
std::vector<std::vector<int>> readingPlace(const QWidget* widget, const QWidget* root)
{
    std::vector<std::vector<int>> steps;
    for (const QWidget* at = widget; at && at != root && !at->isWindow(); at = at->parentWidget()) {
        const QWidget* parent = at->parentWidget();
        std::vector<int> step{0};
        if (!parent || !parent->layout() || !placeInLayout(parent->layout(), at, step))
            step = {1, at->y(), parent && parent->isRightToLeft() ? -at->geometry().right() : at->x()};
        steps.push_back(std::move(step));
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
}

// The area marked to keep its own Tab order that holds `control` (itself included), below `root`;
// `root` or none when there is none.
const QWidget* keptArea(const QWidget* control, const QWidget* root)
{
    const QWidget* kept = control;
    while (kept && kept != root && !detail::isMarked(kept, ownTabOrderProperty))
        kept = kept->parentWidget();
    return kept;
}

// `control` takes the keyboard by a click only: Tab passes it over.
void takesClicksOnly(QWidget* control)
{
    if (control->focusPolicy() & Qt::TabFocus)
        control->setFocusPolicy(Qt::FocusPolicy(control->focusPolicy() & ~Qt::TabFocus));
}

// Inside an area that is one Tab stop for all of it (a reader's pages), a control takes the
// keyboard by a click only.
void passOverIfInsideAStop(QWidget* widget)
{
    if (detail::markedAround(widget->parentWidget(), passedOverProperty))
        takesClicksOnly(widget);
}

} // namespace

namespace detail {

void tabOrderPolished(QWidget* widget)
{
    passOverIfInsideAStop(widget);
    // A scrolling page is no Tab stop of its own (Qt makes it one, drawing a ring round the
    // page): Tab goes from control to control and the page scrolls to each; its keys
    // still reach it from the control inside that has the keyboard.
    if (auto* page = qobject_cast<QScrollArea*>(widget))
        page->setFocusPolicy(Qt::NoFocus);
}

QList<QWidget*> tabStopsIn(QWidget* area, const std::function<bool(const QWidget*)>& also)
{
    QList<QWidget*> stops;
    for (QWidget* widget = area->nextInFocusChain(); widget && widget != area; widget = widget->nextInFocusChain())
        if (area->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled()
            && !widget->focusProxy() && also(widget))
            stops << widget;
    return stops;
}

} // namespace detail

QWidget* firstTabStop(QWidget* area, const std::function<bool(const QWidget*)>& also)
{
    const QList<QWidget*> stops = detail::tabStopsIn(
        area, [&also](const QWidget* widget) { return !qobject_cast<const QAbstractScrollArea*>(widget) && (!also || also(widget)); });
    // The first that Tab reaches, as the layouts place them: not the first made (a row that puts
    // its leading button first whichever was made first).
    return stops.isEmpty() ? nullptr : inReadingOrder(stops, area).first();
}

TabStep stepThrough(const QList<QWidget*>& stops, const QWidget* focus, bool next)
{
    if (stops.isEmpty() || !focus)
        return {};
    const qsizetype count = stops.size();
    qsizetype at = stops.indexOf(const_cast<QWidget*>(focus));
    for (qsizetype i = 0; i < count && at < 0; ++i) {
        if (focus->isAncestorOf(stops[i]))
            return {next ? stops[i] : stops[(i + count - 1) % count], std::nullopt};
        if (stops[i]->isAncestorOf(focus))
            at = i;
    }
    for (const QWidget* w = focus->nextInFocusChain(); at < 0 && w && w != focus; w = w->nextInFocusChain())
        if (const qsizetype stop = stops.indexOf(const_cast<QWidget*>(w)); stop >= 0)
            at = next ? (stop + count - 1) % count : stop;
    if (at < 0)
        at = next ? count - 1 : 0;
    return {stops[(at + (next ? 1 : count - 1)) % count], at};
}

QList<QWidget*> inReadingOrder(QList<QWidget*> controls, const QWidget* root)
{
    std::vector<std::pair<std::vector<std::vector<int>>, QWidget*>> placed;
    placed.reserve(size_t(controls.size()));
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* control = controls[i];
        const QWidget* kept = keptArea(control, root);
        if (kept && kept != root) {
            std::vector<std::vector<int>> place = readingPlace(kept, root);
            place.push_back({int(i)});
            placed.emplace_back(std::move(place), control);
        } else {
            placed.emplace_back(readingPlace(control, root), control);
        }
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i] = placed[size_t(i)].second;
    return controls;
}

void keepTabOrder(QWidget* area) { area->setProperty(ownTabOrderProperty, true); }

bool keepsTabOrder(const QWidget* control) { return keptArea(control, nullptr) != nullptr; }

void makeOneTabStop(QWidget* stop, QWidget* inside)
{
    stop->setFocusPolicy(Qt::StrongFocus);
    markHoldsKeyboard(stop);
    passTabOver(inside);
}

void passTabOver(QWidget* area)
{
    ensureInstalled();
    area->setProperty(passedOverProperty, true);
    // What is inside already: what comes later is passed over as it is polished.
    for (QWidget* control : area->findChildren<QWidget*>())
        takesClicksOnly(control);
}

} // namespace sorvel::KeyboardConventions
