#include "SorvelDesignSystem/Support/Keyboard/Notices.h"

#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/Keyboard/Successors.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <memory>
#include <utility>

namespace sorvel::KeyboardConventions {

namespace {

constexpr char heldNoticeProperty[] = "sorvel.heldNotice";

// The three ways a learner reaches for one notice, told to its owner as one hold.
class NoticeReach final : public QObject {
public:
    NoticeReach(QWidget* notice, std::function<void(bool)> held)
        : QObject(notice), notice_(notice), owner_(std::make_shared<Owner>(Owner{std::move(held)}))
    {
        notice->setProperty(heldNoticeProperty, true);
        const QWidget* focus = QApplication::focusWidget();
        keyboardIn_ = inside(focus);
        notice->installEventFilter(this);
        qApp->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // A window gone inactive (another program in front, the window closing) keeps its
            // keyboard where it was: the notice stays held meanwhile.
            const QWidget* at = now ? now : notice_->window()->focusWidget();
            const bool in = inside(at);
            if (in && old && !inside(old))
                cameFrom_ = old;
            // Come into the notice and gone out again: Tab has taken the learner past it.
            if (keyboardIn_ && !in)
                tabbing_ = false;
            keyboardIn_ = in;
            tell();
        });
        // A notice that goes with the keyboard on it (its own close pressed) gives it back where
        // the learner came from, as Shift+Tab would.
        setSuccessor(notice, [reach = QPointer<NoticeReach>(this)] { return reach ? reach->cameFrom_.data() : nullptr; });
        tell();
    }

    ~NoticeReach() override
    {
        // A notice that goes while held lets go: its owner's next notice starts free.
        keyboardIn_ = pointerOver_ = tabbing_ = false;
        tell();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The pointer moved over it: one resting where a notice comes, or where its parts change
        // (its Undo turned to a spinner), has not come for it.
        if (event->type() == QEvent::MouseMove && watched->isWidgetType() && inside(static_cast<QWidget*>(watched))) {
            pointerOver_ = true;
            tell();
        } else if (watched == notice_ && event->type() == QEvent::Leave) {
            pointerOver_ = false;
            tell();
        } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) && inWindow(watched)) {
            const bool tab = event->type() == QEvent::KeyPress && detail::isTab(static_cast<QKeyEvent*>(event)->key());
            if (tab || event->type() != QEvent::KeyPress || !detail::isModifier(static_cast<QKeyEvent*>(event)->key())) {
                tabbing_ = tab;
                // A click in the notice is the learner taking its action: the pointer resting on
                // it holds it no longer (until it comes over it again).
                if (event->type() == QEvent::MouseButtonPress && inside(static_cast<QWidget*>(watched)))
                    pointerOver_ = false;
                tell();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool inside(const QWidget* widget) const
    {
        return widget && (widget == notice_ || notice_->isAncestorOf(widget));
    }

    bool inWindow(const QObject* watched) const
    {
        return watched->isWidgetType() && static_cast<const QWidget*>(watched)->window() == notice_->window();
    }

    void tell()
    {
        const bool now = keyboardIn_ || pointerOver_ || tabbing_;
        if (now == told_)
            return;
        told_ = now;
        const quint64 turn = ++owner_->turn;
        // A hold is told at once: the notice's time running out in the same turn (its end already
        // on its way to the owner) finds it held, whichever comes first. A hold ends nothing.
        if (now) {
            owner_->tell(true);
            return;
        }
        // Letting go may end the notice, so it is told on the event loop's next turn: a change that
        // comes while the screen around the notice is being taken down (its parts deleted, the
        // keyboard moved by Qt) reaches the owner once that is over, never from inside it; and not
        // at all when a hold came back meanwhile.
        QMetaObject::invokeMethod(qApp, [owner = owner_, turn] {
            if (owner->turn == turn)
                owner->tell(false);
        }, Qt::QueuedConnection);
    }

    // What the owner was last told, shared with a letting go still on its way (which may reach it
    // after this is gone with its notice).
    struct Owner {
        std::function<void(bool)> held;
        quint64 turn = 0;
        bool told = false;
        void tell(bool now)
        {
            if (std::exchange(told, now) != now)
                held(now);
        }
    };

    QWidget* notice_;
    QPointer<QWidget> cameFrom_;
    std::shared_ptr<Owner> owner_;
    bool keyboardIn_ = false;
    bool pointerOver_ = false;
    bool tabbing_ = false;
    bool told_ = false;
};

// Tells a notice's owner each time the notice comes on screen.
class NoticeOnScreen final : public QObject {
public:
    NoticeOnScreen(QWidget* notice, std::function<void()> onScreen) : QObject(notice), onScreen_(std::move(onScreen))
    {
        notice->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && static_cast<QWidget*>(watched)->isVisible())
            onScreen_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onScreen_;
};

} // namespace

void whenOnScreen(QWidget* notice, std::function<void()> onScreen)
{
    if (!notice || !onScreen)
        return;
    new NoticeOnScreen(notice, onScreen);
    if (notice->isVisible())
        onScreen();
}

void holdWhileReached(QWidget* notice, std::function<void(bool)> held)
{
    if (!notice || !held)
        return;
    new NoticeReach(notice, std::move(held));
}

bool isHeldNotice(const QWidget* widget)
{
    return widget && detail::isMarked(widget, heldNoticeProperty);
}

} // namespace sorvel::KeyboardConventions
