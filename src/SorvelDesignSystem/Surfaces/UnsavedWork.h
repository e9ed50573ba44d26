#pragma once

#include "SorvelDesignSystem/Support/LeaveReach.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

// What the learner typed on a screen or a sheet and has not saved yet. The widget holding it says so
// with one of these (a child of its own, so it ends with it): `holds` answers whether there is any
// now. Every way out of the screens that would drop it asks first (`LeaveQuestion`), so no typing
// is dropped without a word.
class UnsavedWork : public QObject {
    Q_OBJECT
public:
    UnsavedWork(QWidget* holder, std::function<bool()> holds);
    ~UnsavedWork() override;
    // For a sheet that saves once and goes (a new focus, a quiz asked for, a note): what the learner
    // typed into any of its text fields since it opened, and has not emptied again. A text the
    // program set is nobody's typing.
    static UnsavedWork* ofTypingIn(QWidget* holder);

    // Typing that the session keeps for the next screen of its kind (an unsent chat question) once
    // its holder goes: only a way that ends the session drops it.
    UnsavedWork* keptForTheSession();
    // That typing once no screen shows it (an unsent support message after its sheet closed), told
    // by what keeps it for the session and living as long as `keeper`: a way that ends the session
    // from any window asks before it drops it.
    // `said` names that typing in the question (no screen shows it, so "here" would name nothing).
    static UnsavedWork* keptBy(QObject* keeper, std::function<bool()> holds, QString said = {});
    // What the question says of this typing: empty for typing on a screen ("What you changed here").
    const QString& said() const { return said_; }

    // Whether its holder is on screen and holds unsaved typing.
    bool holds() const;
    // Whether a way out of the reach `reach` drops it: it holds, and the session does not keep it
    // past its screen on a way that stays in the session.
    bool droppedBy(LeaveReach reach) const;
    // The first holder of unsaved typing in `widget` (a window with its sheets, or a page of one)
    // that a way out of `reach` drops, if any.
    static UnsavedWork* firstIn(QWidget* widget, LeaveReach reach = LeaveReach::session);
    // The first typing made `ofTypingIn` under `sheet` that is held now: what dismissing that sheet
    // would drop, so its Escape asks first.
    static UnsavedWork* typingDroppedWith(QWidget* sheet);

private:
    UnsavedWork(QObject* keeper, std::function<bool()> holds);

    QPointer<QWidget> holder_;
    std::function<bool()> holds_;
    bool goesWithItsSheet_ = false;
    bool keptForTheSession_ = false;
    // Kept by the session away from any screen (keptBy).
    bool offScreen_ = false;
    QString said_;
};

// The one question a window asks before a way out drops what the learner typed: with nothing
// unsaved that the way drops, `leave` runs at once; else "Discard changes?" is asked, "Discard"
// running it and "Keep Editing" (or Escape) nothing. A second ask while the question is up keeps
// the one question, and Discard runs the newest `leave`.
class LeaveQuestion : public QObject {
    Q_OBJECT
public:
    explicit LeaveQuestion(QWidget* window);
    ~LeaveQuestion() override;

    // The question of the window `widget` is in, made on first use.
    static LeaveQuestion* of(QWidget* widget);

    // Leaves by a way of reach `reach` that drops what is unsaved in `from` (the whole window when
    // null), asking first when it holds any.
    void askBeforeLeaving(std::function<void()> leave, LeaveReach reach = LeaveReach::screens, QWidget* from = nullptr);
    // The same for a way that stays in the session but drops typing it kept for the next screen of
    // its kind (a chat opened anew over the unsent question its last screen left), which no screen
    // on show holds: its caller says whether it `drops` any, and the question names it by `said`.
    void askBeforeDropping(std::function<void()> leave, bool drops, const QString& said = {});
    bool isAsking() const;

private:
    // `unsaved` answers what the question says of the typing a way drops (empty: "here"), none
    // when it drops nothing.
    void ask(std::function<void()> leave, const std::function<std::optional<QString>()>& unsaved);

    QPointer<QWidget> window_;
    std::function<void()> leave_;
    // The question's sheet while it is up.
    QPointer<QWidget> sheet_;
};

} // namespace sorvel
