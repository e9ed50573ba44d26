#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace sorvel {

// What the learner typed on a screen or a sheet and has not saved yet. The widget holding it says so
// with one of these (a child of its own, so it ends with it): `holds` answers whether there is any
// now. Whatever replaces screens without the learner's own step (a link, a notification's click)
// asks first through `askBeforeLeaving`, so no typing is dropped without a word.
class UnsavedWork : public QObject {
    Q_OBJECT
public:
    UnsavedWork(QWidget* holder, std::function<bool()> holds);
    // For a sheet that saves once and goes (a new focus, a quiz asked for, a note): what the learner
    // typed into any of its text fields since it opened, and has not emptied again. A text the
    // program set is nobody's typing.
    static UnsavedWork* ofTypingIn(QWidget* holder);

    // Whether its holder is on screen and holds unsaved typing.
    bool holds() const;
    // The first holder of unsaved typing on `window` (its sheets included), if any.
    static UnsavedWork* firstIn(QWidget* window);
    // The first typing made `ofTypingIn` under `sheet` that is held now: what dismissing that sheet
    // would drop, so its Escape asks first.
    static UnsavedWork* typingDroppedWith(QWidget* sheet);

private:
    QPointer<QWidget> holder_;
    std::function<bool()> holds_;
    bool goesWithItsSheet_ = false;
};

// Asks, once for a window, before its screens are replaced, by `leaveOrAskFirst`: with nothing unsaved
// on it `leave` runs at once; else "Discard" runs it and "Keep Editing" nothing. A second ask while
// the question is up keeps the one question, and Discard runs the newest `leave`.
class LeaveQuestion : public QObject {
    Q_OBJECT
public:
    explicit LeaveQuestion(QWidget* window);
    ~LeaveQuestion() override;

    void askBeforeLeaving(std::function<void()> leave);
    bool isAsking() const;

private:
    QPointer<QWidget> window_;
    std::function<void()> leave_;
    // The question's sheet while it is up.
    QPointer<QWidget> sheet_;
};

} // namespace sorvel
