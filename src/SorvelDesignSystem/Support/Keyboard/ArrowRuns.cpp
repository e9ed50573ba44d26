#include "SorvelDesignSystem/Support/Keyboard/ArrowRuns.h"

#include "SorvelDesignSystem/Support/Keyboard/EventFilter.h"
#include "SorvelDesignSystem/Support/Keyboard/TabOrder.h"
#include "SorvelDesignSystem/Support/Keyboard/Traits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace sorvel::KeyboardConventions {

namespace {

constexpr char runProperty[] = "sorvel.keyboardRun";
// The member a run last had (for as long as it lives), and its name.
constexpr char runCurrentProperty[] = "sorvel.keyboardRunCurrent";
constexpr char runCurrentNameProperty[] = "sorvel.keyboardRunCurrentName";
constexpr char runChoiceHolderName[] = "sorvel.keyboardRunChoice";
constexpr char rowMakerName[] = "sorvel.keyboardRunRowMaker";

// What a run or a list tells the run's walk, kept by it under `name`: how a run of choices tells
// the chosen one, how a list that makes its rows as they come into view makes the row an arrow
// reaches.
template <typename Function, const char* name>
class Told final : public QObject {
public:
    Told(QWidget* owner, Function told) : QObject(owner), told(std::move(told)) { setObjectName(QLatin1String(name)); }
    Function told;

    static Told* of(const QWidget* owner) { return owner->findChild<Told*>(QLatin1String(name), Qt::FindDirectChildrenOnly); }
    // Told again, the last telling counts.
    static void tell(QWidget* owner, Function told)
    {
        if (Told* held = of(owner))
            held->told = std::move(told);
        else
            new Told(owner, std::move(told));
    }
};

using RunChoice = Told<std::function<bool(const QWidget*)>, runChoiceHolderName>;
using RowMaker = Told<std::function<QWidget*(const QWidget*, bool)>, rowMakerName>;

constexpr char runMemberProperty[] = "sorvel.keyboardRunMember";
constexpr char treeRunProperty[] = "sorvel.keyboardRunTree";
constexpr char placedRunProperty[] = "sorvel.keyboardRunPlaced";
constexpr char ownStopsProperty[] = "sorvel.keyboardRunOwnStops";

QRectF placeIn(const QWidget* run, const QWidget* member)
{
    return QRectF(QRect(member->mapTo(run, QPoint()), member->size()));
}

// The area marked as one Tab stop that holds `widget`, if any.
QWidget* runOf(const QWidget* widget)
{
    return widget ? detail::markedAround(widget->parentWidget(), runProperty) : nullptr;
}

// Whether `member` lies in a part of `run` whose buttons are Tab stops of their own (a question
// in a row's place).
bool ownStop(const QWidget* member, const QWidget* run)
{
    for (const QWidget* at = member->parentWidget(); at && at != run; at = detail::around(at))
        if (detail::isMarked(at, ownStopsProperty))
            return true;
    return false;
}

// A button of a run: one that takes Tab, or one the run took it from.
bool isMember(const QAbstractButton* button)
{
    return ((button->focusPolicy() & Qt::TabFocus) || detail::isMarked(button, runMemberProperty)) && !button->focusProxy();
}

// The buttons of a run.
QList<QWidget*> runMembers(QWidget* run)
{
    QList<QWidget*> members;
    for (QAbstractButton* button : run->findChildren<QAbstractButton*>())
        if (isMember(button)) {
            button->setProperty(runMemberProperty, true);
            members << button;
        }
    return members;
}

// Not hidden on purpose (one made but not shown yet is no hidden one), nor in a row of its run
// hidden so (a row going, hidden before it is deleted).
bool shownOrToShow(const QWidget* widget, const QWidget* run = nullptr)
{
    for (const QWidget* at = widget; at && at != run; at = at->isWindow() ? nullptr : at->parentWidget())
        if (at->isHidden() && at->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    return true;
}

// Leaves Tab only `current` of the run (else the one it last had, else its first shown).
void applyRun(QWidget* run, QWidget* current = nullptr)
{
    const QList<QWidget*> members = runMembers(run);
    if (members.isEmpty())
        return;
    if (!current) {
        // In this order: a question's chosen one (its choices are entered on it, as a radio group
        // is); the very one the run last had; one of its name (made again since), the first when
        // the rows share names; the first that is on.
        const RunChoice* choice = RunChoice::of(run);
        const QWidget* last = run->property(runCurrentProperty).value<QPointer<QWidget>>();
        const QString name = run->property(runCurrentNameProperty).toString();
        QWidget* chosen = nullptr;
        QWidget* again = nullptr;
        QWidget* named = nullptr;
        QWidget* first = nullptr;
        for (QWidget* member : inReadingOrder(members, run)) {
            if (!member->isEnabled() || !shownOrToShow(member, run))
                continue;
            if (!first)
                first = member;
            if (!chosen && choice && choice->told && choice->told(member))
                chosen = member;
            if (member == last)
                again = member;
            if (!named && !name.isEmpty() && member->objectName() == name)
                named = member;
        }
        current = chosen ? chosen : again ? again : named ? named : first;
    }
    if (current) {
        run->setProperty(runCurrentNameProperty, current->objectName());
        run->setProperty(runCurrentProperty, QVariant::fromValue(QPointer<QWidget>(current)));
    }
    for (QWidget* member : std::as_const(members))
        member->setFocusPolicy(member == current || ownStop(member, run) ? Qt::StrongFocus : Qt::ClickFocus);
}

// A button the run would walk to.
bool walkable(const QAbstractButton* button) { return isMember(button) && button->isEnabled() && shownOrToShow(button); }

// Before `key` moves the keyboard from `from` through `run`: a list between them that has not made
// every row makes the rows that key may reach, outwards until one holds a button to go to (Right
// and Left too, which go on into the next row from a row's last button).
void makeRowsReached(QWidget* run, QWidget* from, int key)
{
    const bool tree = detail::isMarked(run, treeRunProperty);
    const bool across = key == Qt::Key_Right || key == Qt::Key_Left;
    if ((across && tree) || detail::isMarked(run, placedRunProperty))
        return;
    if (!across && key != Qt::Key_Down && key != Qt::Key_Up && key != Qt::Key_Home && key != Qt::Key_End)
        return;
    RowMaker* maker = nullptr;
    for (QWidget* at = from->parentWidget(); at && !maker; at = at == run ? nullptr : at->parentWidget())
        maker = RowMaker::of(at);
    if (!maker)
        return;
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right || key == Qt::Key_Home;
    const bool toAnEnd = key == Qt::Key_Home || key == Qt::Key_End;
    const auto holdsAStop = [](const QWidget* row) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(row); button && walkable(button))
            return true;
        const QList<QAbstractButton*> buttons = row->findChildren<QAbstractButton*>();
        return std::any_of(buttons.cbegin(), buttons.cend(), walkable);
    };
    for (QWidget* row = maker->told(toAnEnd ? nullptr : from, forward); row; row = maker->told(row, forward))
        if (holdsAStop(row))
            return;
}

// The member an arrow key takes the keyboard to from `from`: the next or previous in reading
// order (Right, Left), the first one below or above (Down, Up), the first or last (Home, End).
QWidget* runStep(QWidget* run, QWidget* from, int key)
{
    QList<QWidget*> members;
    for (QWidget* member : inReadingOrder(runMembers(run), run))
        if (member->isVisible() && member->isEnabled())
            members << member;
    const qsizetype at = members.indexOf(from);
    if (at < 0 || members.isEmpty())
        return nullptr;
    if ((key == Qt::Key_Right || key == Qt::Key_Left) && detail::isMarked(run, treeRunProperty))
        return nullptr;
    if (detail::isMarked(run, placedRunProperty)
        && (key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_Down || key == Qt::Key_Up)) {
        QList<QRectF> places;
        for (const QWidget* member : std::as_const(members))
            places << placeIn(run, member);
        const std::optional<qsizetype> to = nearestThatWay(places, at, key);
        return to ? members[*to] : nullptr;
    }
    const auto top = [run](const QWidget* w) { return w->mapTo(run, QPoint()).y(); };
    const auto bottom = [run](const QWidget* w) { return w->mapTo(run, QPoint(0, w->height())).y(); };
    switch (key) {
    case Qt::Key_Right:
        return at + 1 < members.size() ? members[at + 1] : nullptr;
    case Qt::Key_Left:
        return at > 0 ? members[at - 1] : nullptr;
    case Qt::Key_Down:
        for (qsizetype i = at + 1; i < members.size(); ++i)
            if (top(members[i]) >= bottom(from) - 1)
                return members[i];
        return nullptr;
    case Qt::Key_Up:
        for (qsizetype i = at - 1; i >= 0; --i)
            if (bottom(members[i]) <= top(from) + 1) {
                // The row's first: the one furthest back still on that row.
                qsizetype first = i;
                while (first > 0 && bottom(members[first - 1]) > top(members[i]))
                    --first;
                return members[first];
            }
        return nullptr;
    case Qt::Key_Home:
        return members.first();
    case Qt::Key_End:
        return members.last();
    default:
        return nullptr;
    }
}

} // namespace

namespace detail {

void runPolished(QWidget* widget)
{
    // A button that comes into a run takes Tab from it only as its current one.
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && (button->focusPolicy() & Qt::TabFocus))
        if (QWidget* run = runOf(button))
            applyRun(run);
}

void runMemberTurned(QWidget* widget)
{
    // A member turned off or hidden cannot be the run's one stop: Tab would pass the whole run by.
    if (QWidget* run = rowsOneTabStopOf(widget))
        applyRun(run);
}

void runRowTurned(QWidget* widget)
{
    // Nor can one whose row was hidden or turned off whole, and deleted after: only a row holding
    // the stop is asked about, so a widget hidden elsewhere costs no walk up.
    if (detail::isMarked(widget, runMemberProperty))
        return;
    for (QWidget* at = widget->parentWidget(); at; at = at->isWindow() ? nullptr : at->parentWidget())
        if (detail::isMarked(at, runProperty)) {
            const QWidget* current = at->property(runCurrentProperty).value<QPointer<QWidget>>();
            if (current && widget->isAncestorOf(current))
                applyRun(at);
            return;
        }
}

void runFocusIn(QWidget* focused)
{
    if (QWidget* run = rowsOneTabStopOf(focused))
        applyRun(run, focused);
}

bool stepInRun(QWidget* focus, const QKeyEvent& key)
{
    if (key.modifiers() & ~Qt::KeypadModifier)
        return false;
    QWidget* run = rowsOneTabStopOf(focus);
    if (run)
        makeRowsReached(run, focus, key.key());
    if (QWidget* to = run ? runStep(run, focus, key.key()) : nullptr) {
        const RunChoice* choice = RunChoice::of(run);
        const bool moveTheChoice = choice && choice->told && choice->told(focus);
        const QPointer<QWidget> reached = to;
        to->setFocus(Qt::OtherFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(reached.data()); button && moveTheChoice)
            button->click();
        return true;
    }
    // Qt's button takes an arrow for Tab or Shift+Tab when it is in no group, which carries the
    // keyboard out of its pane (Up on the content's first button lands on the sidebar's last). An
    // arrow on a plain button does nothing; in a run it does what the run says, nothing past its
    // ends. A tree's Left and Right are its rows' own (they fold), so they go on to the rows.
    const int pressed = key.key();
    if (pressed != Qt::Key_Up && pressed != Qt::Key_Down && pressed != Qt::Key_Left && pressed != Qt::Key_Right)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(focus);
    if (!button || button->autoExclusive() || button->group())
        return false;
    if (const QWidget* parent = button->parentWidget(); parent && qobject_cast<QAbstractItemView*>(parent->parentWidget()))
        return false;
    if (run && detail::isMarked(run, treeRunProperty) && (pressed == Qt::Key_Left || pressed == Qt::Key_Right))
        return false;
    return true;
}

} // namespace detail

void setRunStop(QWidget* member)
{
    QWidget* run = member ? runOf(member) : nullptr;
    if (!run || !runMembers(run).contains(member) || !member->isEnabled() || !shownOrToShow(member))
        return;
    applyRun(run, member);
}

void makeRowsOneTabStop(QWidget* area)
{
    // The arrows are walked by the conventions' filter, also where no button of ours made it.
    ensureInstalled();
    area->setProperty(runProperty, true);
    applyRun(area);
}

void makeChoicesOneTabStop(QWidget* area, std::function<bool(const QWidget*)> isChosen)
{
    RunChoice::tell(area, std::move(isChosen));
    makeRowsOneTabStop(area);
}

void makeOwnTabStops(QWidget* part)
{
    part->setProperty(ownStopsProperty, true);
    if (QWidget* run = runOf(part))
        applyRun(run);
}

void makeTreeRowsOneTabStop(QWidget* area)
{
    area->setProperty(treeRunProperty, true);
    makeRowsOneTabStop(area);
}

void walksRowsNotYetMade(QWidget* list, std::function<QWidget*(const QWidget* from, bool forward)> rowBeside)
{
    RowMaker::tell(list, std::move(rowBeside));
}

void makePlacesOneTabStop(QWidget* area)
{
    area->setProperty(placedRunProperty, true);
    makeRowsOneTabStop(area);
}

std::optional<qsizetype> nearestThatWay(const QList<QRectF>& places, qsizetype from, int key)
{
    if (from < 0 || from >= places.size())
        return std::nullopt;
    const bool across = key == Qt::Key_Right || key == Qt::Key_Left;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    if (!across && key != Qt::Key_Down && key != Qt::Key_Up)
        return std::nullopt;
    const QRectF& origin = places[from];
    // Along the arrow and across it, so one rule serves the four arrows.
    const auto along = [across](const QRectF& r) { return across ? std::pair(r.left(), r.right()) : std::pair(r.top(), r.bottom()); };
    const auto side = [across](const QRectF& r) { return across ? std::pair(r.top(), r.bottom()) : std::pair(r.left(), r.right()); };
    const auto centre = [](std::pair<qreal, qreal> span) { return (span.first + span.second) / 2; };
    std::optional<qsizetype> best;
    bool bestInLine = false;
    qreal bestScore = 0;
    for (qsizetype i = 0; i < places.size(); ++i) {
        if (i == from)
            continue;
        const auto [start, end] = along(places[i]);
        const auto [originStart, originEnd] = along(origin);
        // Its centre past the origin's edge: one beside it, a little higher, is not above it.
        const qreal ahead = forward ? centre({start, end}) - originEnd : originStart - centre({start, end});
        if (ahead <= 0)
            continue;
        const qreal gap = std::max<qreal>(0, forward ? start - originEnd : originStart - end);
        const auto [sideStart, sideEnd] = side(places[i]);
        const auto [originSideStart, originSideEnd] = side(origin);
        const bool inLine = sideStart < originSideEnd && originSideStart < sideEnd;
        const qreal off = centre({sideStart, sideEnd}) - centre({originSideStart, originSideEnd});
        // Far along the arrow costs more than off to the side, as a learner reads "that way".
        const qreal score = inLine ? gap * 1000 + ahead : 13 * gap * gap + off * off + ahead * 1e-6;
        if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
            best = i;
            bestInLine = inLine;
            bestScore = score;
        }
    }
    return best;
}

QList<QWidget*> runsWalkedOutOfPlace(QWidget* root)
{
    QList<QWidget*> found;
    QList<QWidget*> areas = root->findChildren<QWidget*>();
    areas.prepend(root);
    for (QWidget* run : std::as_const(areas)) {
        if (!detail::isMarked(run, runProperty) || detail::isMarked(run, placedRunProperty) || !run->isVisible())
            continue;
        QList<QRectF> places;
        for (const QWidget* member : runMembers(run))
            if (member->isVisible())
                places << placeIn(run, member);
        bool scattered = false;
        for (qsizetype i = 0; i < places.size() && !scattered; ++i)
            for (qsizetype j = i + 1; j < places.size() && !scattered; ++j) {
                const QRectF& a = places[i];
                const QRectF& b = places[j];
                // Side by side, one higher than the other and neither within the other's height
                // (a row's small button beside its tall title lies within it).
                const bool sideBySide = a.top() < b.bottom() && b.top() < a.bottom();
                const bool within = (a.top() >= b.top() && a.bottom() <= b.bottom()) || (b.top() >= a.top() && b.bottom() <= a.bottom());
                scattered = sideBySide && !within && std::abs(a.center().y() - b.center().y()) > 2;
            }
        if (scattered)
            found << run;
    }
    return found;
}

bool arrowsMoveTheChoice(const QWidget* control)
{
    const QWidget* run = rowsOneTabStopOf(control);
    return run && RunChoice::of(run);
}

QWidget* rowsOneTabStopOf(const QWidget* control) { return control && detail::isMarked(control, runMemberProperty) ? runOf(control) : nullptr; }

} // namespace sorvel::KeyboardConventions
