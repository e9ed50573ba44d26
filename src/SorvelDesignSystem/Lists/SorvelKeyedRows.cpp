#include "SorvelDesignSystem/Lists/SorvelKeyedRows.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QAbstractScrollArea>
#include <QHash>

namespace sorvel::KeyedRows {

namespace {

bool holds(const QWidget* row, const QWidget* focus) { return row && focus && (row == focus || row->isAncestorOf(focus)); }

// Whether `control` can be given the keyboard now.
bool takes(const QWidget* control)
{
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

// The keyboard's hand-ons by keyed pieces, and the control the last one gave it to.
quint64 handOns = 0;
QPointer<QWidget> lastHandedTo;

void give(QWidget* control, bool ringed)
{
    ++handOns;
    lastHandedTo = control;
    if (ringed)
        KeyboardConventions::giveKeyboardWithRing(control);
    else
        KeyboardConventions::returnKeyboardToOpener(control, true);
}

} // namespace

std::optional<Holder> holderIn(QWidget* container, const QList<QString>& keys,
                               const std::function<qsizetype(const QWidget* row)>& indexOf)
{
    // The window's own: a window not active (yet) keeps where its keyboard is.
    QWidget* focus = container->window()->focusWidget();
    // The list itself holds no row (the keyboard parked on it while a row's control is off).
    if (!focus || focus == container || !container->isAncestorOf(focus))
        return std::nullopt;
    QWidget* row = focus;
    while (row && row->parentWidget() != container)
        row = row->parentWidget();
    if (!row)
        return std::nullopt;
    const qsizetype index = indexOf(row);
    if (index < 0 || index >= keys.size())
        return std::nullopt;
    const bool ringed = KeyboardConventions::handsOnRinged(focus);
    // The row holding the keyboard for a control of its own turned off: that control holds it.
    // Ringed as that control was when it was turned off (not as the place the keyboard waits on),
    // unless the learner's last input was a click.
    if (QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus); waiting && row->isAncestorOf(waiting)) {
        const bool waitsRinged = KeyboardConventions::waitsRinged(waiting) && !KeyboardConventions::lastInputWasAClick();
        return Holder{keys[index], index, container->window(), row, waiting, ringed || waitsRinged, true, handOns};
    }
    return Holder{keys[index], index, container->window(), row, focus, ringed, KeyboardConventions::keepsKeyboardWhileOff(focus), handOns};
}

QWidget* mainControlOf(QWidget* row)
{
    if (!row || !row->isVisible())
        return nullptr;
    if (QWidget* landing = KeyboardConventions::landingIn(row))
        return landing;
    // A row that is one control (a button the whole row wide) is its own.
    if (((row->focusPolicy() & Qt::TabFocus) || KeyboardConventions::rowsOneTabStopOf(row)) && takes(row) && !row->focusProxy())
        return row;
    // The first the learner reads (Tab goes in reading order, whatever order the parts were made
    // in); a run's buttons but its current one take Tab by the arrows only, and count.
    QList<QWidget*> stops;
    for (QWidget* widget : row->findChildren<QWidget*>())
        if (((widget->focusPolicy() & Qt::TabFocus) || KeyboardConventions::rowsOneTabStopOf(widget)) && takes(widget)
            && !widget->focusProxy() && !qobject_cast<QAbstractScrollArea*>(widget))
            stops.append(widget);
    if (stops.size() > 1)
        stops = KeyboardConventions::inReadingOrder(stops, row);
    return stops.isEmpty() ? nullptr : stops.first();
}

namespace {

// The place among the new keys the row at `index` among `oldKeys` stood at: its own when its key
// stays, else after the nearest row before it that stays.
qsizetype placeAfter(qsizetype index, const QList<QString>& oldKeys, const QHash<QString, qsizetype>& places)
{
    if (const qsizetype at = places.value(oldKeys.value(index), -1); at >= 0)
        return at;
    for (qsizetype i = index - 1; i >= 0; --i)
        if (const qsizetype before = places.value(oldKeys.value(i), -1); before >= 0)
            return before + 1;
    return 0;
}

} // namespace

bool hiddenOnPurpose(const QWidget* row) { return row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide); }

void showMade(QWidget* row)
{
    if (!hiddenOnPurpose(row))
        row->show();
}

namespace {

qsizetype tabled = 0;

} // namespace

qsizetype keysTabled() { return tabled; }

QHash<QString, qsizetype> placesAmong(const QList<QString>& keys, const QList<QString>& sought)
{
    QHash<QString, qsizetype> places;
    places.reserve(sought.size());
    for (const QString& key : sought)
        places.insert(key, -1);
    tabled += places.size();
    qsizetype left = places.size();
    for (qsizetype i = 0; i < keys.size() && left > 0; ++i)
        if (const auto at = places.find(keys[i]); at != places.end() && *at < 0) {
            *at = i;
            --left;
        }
    return places;
}

QHash<QString, qsizetype> placesOf(const QList<QString>& keys)
{
    QHash<QString, qsizetype> places;
    places.reserve(keys.size());
    tabled += keys.size();
    for (qsizetype i = 0; i < keys.size(); ++i)
        places.insert(keys[i], i);
    return places;
}

std::optional<QString> keyInPlaceOf(const QString& key, const QList<QString>& oldKeys, const QList<QString>& newKeys)
{
    if (newKeys.contains(key))
        return key;
    if (newKeys.isEmpty())
        return std::nullopt;
    const qsizetype place = placeAfter(oldKeys.indexOf(key), oldKeys, placesOf(newKeys));
    return newKeys[std::min(place, newKeys.size() - 1)];
}

QWidget* successorIn(QWidget* container, QWidget* going, const QList<QString>& keys,
                     const std::function<qsizetype(const QWidget* row)>& indexOf, const RowAt& rowAt, QWidget* emptyStop,
                     const ControlIn& controlIn)
{
    const auto mainControl = [&controlIn](QWidget* row) { return controlIn ? (row ? controlIn(row) : nullptr) : mainControlOf(row); };
    if (!going || going == container || !container->isAncestorOf(going))
        return nullptr;
    QWidget* row = going;
    while (row && row->parentWidget() != container)
        row = row->parentWidget();
    const qsizetype index = row ? indexOf(row) : -1;
    if (index < 0 || index >= keys.size())
        return nullptr;
    const auto takesInPlace = [going](QWidget* control) { return control && control != going && !going->isAncestorOf(control); };
    for (qsizetype i = index; i < keys.size(); ++i)
        if (QWidget* next = mainControl(rowAt(i, true)); takesInPlace(next))
            return next;
    for (qsizetype i = index - 1; i >= 0; --i)
        if (QWidget* next = mainControl(rowAt(i, true)); takesInPlace(next))
            return next;
    if (!emptyStop)
        return nullptr;
    return takes(emptyStop) ? emptyStop : KeyboardConventions::landingStopIn(emptyStop);
}

QObject* nameSuccessors(QWidget* container, std::function<QWidget*(QWidget* going)> successor)
{
    return KeyboardConventions::setSuccessor(container, std::move(successor));
}

void handOn(const Holder& holder, const QList<QString>& oldKeys, const QList<QString>& newKeys, const RowAt& rowAt,
            QWidget* emptyStop, const std::optional<InItsPlace>& inItsPlace, const ControlIn& controlIn)
{
    const QHash<QString, qsizetype> places = placesOf(newKeys);
    qsizetype at = places.value(holder.key, -1);
    if (at < 0 && inItsPlace && inItsPlace->going == holder.key)
        at = places.value(inItsPlace->coming, -1);
    const bool stays = at >= 0 && holder.row && rowAt(at, false) == holder.row.data();
    if (stays) {
        // Kept, or moved on inside the row by its update on purpose (or by a keyed piece of the
        // row's own, handing it on from a part of it that went). Qt's own move, from a control the
        // update turned off or hid to the next one in the row, is no choice: the rule decides,
        // ringed as it was.
        if (QWidget* now = holder.window ? holder.window->focusWidget() : nullptr;
            holds(holder.row, now)
            && (now == holder.focus.data() || takes(holder.focus) || (handOns != holder.handOnsBefore && now == lastHandedTo.data())))
            return;
        // Turned off with the keyboard on it, it takes the keyboard back once on again (hidden, it
        // is gone from the learner's sight, and the rule decides).
        if (holder.waitsWhileOff && holds(holder.row, holder.focus) && !holder.focus->isEnabled() && holder.focus->isVisible())
            return;
    }
    const qsizetype place = at >= 0 ? at : placeAfter(holder.index, oldKeys, places);
    const auto controlAt = [&](qsizetype index) {
        QWidget* row = rowAt(index, true);
        return controlIn ? (row ? controlIn(row) : nullptr) : mainControlOf(row);
    };
    QWidget* next = nullptr;
    for (qsizetype i = place; i < newKeys.size() && !next; ++i)
        next = controlAt(i);
    for (qsizetype i = std::min(place, newKeys.size()) - 1; i >= 0 && !next; --i)
        next = controlAt(i);
    if (!next && emptyStop)
        next = takes(emptyStop) ? emptyStop : KeyboardConventions::landingStopIn(emptyStop);
    if (next)
        give(next, holder.ringed);
}

} // namespace sorvel::KeyedRows
