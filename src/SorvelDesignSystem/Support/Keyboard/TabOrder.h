#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// Tab order: the order the learner reads the controls in, and runs of parts that are one stop.
namespace sorvel::KeyboardConventions {

// The first shown, enabled control inside `area` that Tab stops on (and `also` takes, if given),
// in Tab's order (a scrolling page itself is passed over for what it holds); none when it holds no
// such control.
QWidget* firstTabStop(QWidget* area, const std::function<bool(const QWidget*)>& also = {});
// `controls` (all inside `root`) in the order the learner reads them: as their layouts place them
// (a column top to bottom, a row from its start), controls that float over a layout (a bar, a
// toast) after it, top to bottom. Tab follows this order, not the order the widgets were made in:
// rows made again when data comes would otherwise stand after everything made before them.
// Controls inside an area marked by `keepTabOrder` (one that sets its own with setTabOrder) keep
// the order they are given in, the area itself standing in reading order.
QList<QWidget*> inReadingOrder(QList<QWidget*> controls, const QWidget* root);
void keepTabOrder(QWidget* area);
// One step of Tab (`next`) or Shift+Tab from `focus` through `stops`, one round in reading order:
// the stop after it (before it), coming round at the ends. From an area that holds stops (no stop
// itself) Tab goes into it and Shift+Tab to the stop before it; from inside a stop (the inner part
// of a compound widget) the step is taken from that stop; from a widget Tab does not stop at, as
// if from just before the next stop after it in the focus chain. `from` is the stop the step was
// taken from (none from an area holding stops).
struct TabStep {
    QWidget* to = nullptr;
    std::optional<qsizetype> from;
};
TabStep stepThrough(const QList<QWidget*>& stops, const QWidget* focus, bool next);
// Whether `control` stands in such an area.
bool keepsTabOrder(const QWidget* control);
// A long run of similar parts (a reader's pages) is one Tab stop: `stop` takes the keyboard by Tab
// (its keys move through the parts, as a list's arrows do) and keeps it when given it, and the
// controls inside `inside` take it by a click only, so Tab goes on past them to what follows.
void makeOneTabStop(QWidget* stop, QWidget* inside);
// What holds nothing to act on and is made on its own time (a card's page, drawn by an engine once
// it renders) stands in no Tab round: the controls inside `area`, now and later, take the keyboard
// by a click only.
void passTabOver(QWidget* area);

// What the keyboard's event filter and the other rules ask of Tab order.
namespace detail {

// A widget is polished: a scrolling page is no Tab stop, a control inside one stop takes clicks only.
void tabOrderPolished(QWidget* widget);
// The shown, enabled controls inside `area` that Tab stops on and `also` takes, in the order of
// the window's Tab chain.
QList<QWidget*> tabStopsIn(QWidget* area, const std::function<bool(const QWidget*)>& also);

} // namespace detail

} // namespace sorvel::KeyboardConventions
