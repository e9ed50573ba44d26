#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelLazyRowList.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PresenterWatch.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Metrics.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace sorvel {

namespace C = Theme::Colors;

QPainterPath sorvelSheetSurface(const QRect& sheet)
{
    return continuousRoundedRect(QRectF(sheet).adjusted(0, 0, 0, 20), Theme::Radius::r14);
}

SorvelSheetHost::SorvelSheetHost(QWidget* window, QWidget* presenter, QWidget* sheet, std::function<void()> onDismiss)
    : QWidget(window), window_(window),
      presenter_(new PresenterWatch(
          presenter, this,
          [this] {
              if (!dismissing_)
                  dismiss();
          },
          [this] { presenterGone(); })),
      sheet_(sheet), onDismiss_(std::move(onDismiss))
{
    sheet_->setParent(this);
    // A sheet presented while its presenter is off screen waits for it (present()).
    if (presenter && presenter != window && window->isVisible() && !presenter->isVisible())
        presenter->installEventFilter(this);
    // Never by a click: Qt gives a click's keyboard to the nearest part around what was clicked
    // that takes one, and a click on a part of the sheet that takes none (a mark over a picture, a
    // field turned off) or on the scrim would put it on the host, ringing the whole window. So the
    // keyboard stays on the sheet's control that had it.
    setFocusPolicy(Qt::TabFocus);
    KeyboardConventions::markLayerOverTheWindow(this, sheet_);
    window->installEventFilter(this);
    // A sheet as tall as its content grows and shrinks with it.
    sheet_->installEventFilter(this);
    if (auto* peek = qobject_cast<SorvelPeekSheet*>(sheet)) {
        connect(peek, &SorvelPeekSheet::dismissRequested, this, &SorvelSheetHost::dismiss);
        connect(peek, &SorvelPeekSheet::detentChanged, this, &SorvelSheetHost::relayout);
    }
    connect(&ThemeEnvironment::shared(), &ThemeEnvironment::changed, this, &SorvelSheetHost::relayout);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && (now->window() != window_ || isAncestorOf(now)))
            return;
        // Once the change is over: the sheet's own controls may be hiding and showing, and its
        // content may put the keyboard where it wants it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QPointer<QWidget> successor = std::exchange(successor_, nullptr);
                QWidget* focus = QApplication::focusWidget();
                const bool lost = !focus ? window_ && window_->isActiveWindow() : focus->window() == window_ && !isAncestorOf(focus);
                if (!lost || dismissing_ || !isVisible() || topmost(window_) != this || QApplication::activePopupWidget())
                    return;
                if (successor && successor->isVisible() && successor->isEnabled() && isAncestorOf(successor))
                    successor->setFocus(Qt::OtherFocusReason);
                else
                    takeKeyboard();
            },
            Qt::QueuedConnection);
    });
}

SorvelSheetHost* SorvelSheetHost::present(QWidget* anchor, QWidget* sheet, std::function<void()> onDismiss)
{
    QWidget* window = anchor->window();
    auto* host = new SorvelSheetHost(window, anchor, sheet, std::move(onDismiss));
    // Shown while the keyboard waits for a control turned off (a deletion's refusal): it goes back
    // there, whether the area holding it meanwhile has taken the keyboard yet or not.
    QWidget* focus = QApplication::focusWidget();
    if (QWidget* waiting = KeyboardConventions::controlWaitingForTheKeyboardAt(focus); waiting && waiting->window() == window) {
        host->previousFocus_ = waiting;
        host->openerWasWaiting_ = true;
    } else if (focus && focus->window() == window) {
        host->previousFocus_ = focus;
    }
    host->relayout();
    sheet->show();
    // Over a screen on show only: one that is still to show (or has been left) would have its
    // sheet cover another.
    if (!window->isVisible() || anchor->isVisible()) {
        host->show();
        host->raise();
        host->takeKeyboard();
    }
    return host;
}

void SorvelSheetHost::presenterGone()
{
    // What the sheet shows may hold the presenter's parts: nothing of it runs any more.
    dismissing_ = true;
    onDismiss_ = {};
    hide();
    deleteLater();
}

namespace {

// Whether `top`, a window of its own, was opened over `base` (or over a window opened over it).
bool opensOver(const QWidget* top, const QWidget* base)
{
    for (const QWidget* w = top->parentWidget(); w; w = w->window()->parentWidget())
        if (w->window() == base)
            return true;
    return false;
}

} // namespace

void SorvelSheetHost::closeEverySheet(QWidget* window)
{
    if (!window)
        return;
    // Menus and boxes first (windows of their own over this one, the innermost first), then the
    // sheets from the front; a close may open or close others, so each round looks again.
    for (int round = 0; round < 100; ++round) {
        QList<QWidget*> over;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window && top->isVisible() && opensOver(top, window))
                over << top;
        QWidget* front = nullptr;
        for (QWidget* top : over)
            if (std::none_of(over.cbegin(), over.cend(), [top](const QWidget* other) { return opensOver(other, top); }))
                front = top;
        if (front) {
            front->close();
            if (front->isVisible())
                front->hide();
            continue;
        }
        SorvelSheetHost* host = topmost(window);
        // A sheet waiting for its presenter to show goes too.
        if (!host)
            for (QObject* child : window->children())
                if (auto* waiting = qobject_cast<SorvelSheetHost*>(child); waiting && !waiting->dismissing_)
                    host = waiting;
        if (!host)
            return;
        host->dismiss();
    }
}

void SorvelSheetHost::endEverySheet(QWidget* window)
{
    closeEverySheet(window);
    if (!window)
        return;
    QList<QPointer<QWidget>> over;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != window && opensOver(top, window))
            over << top;
    // Those inside another go with it.
    for (const QPointer<QWidget>& top : over)
        delete top.data();
}

void SorvelSheetHost::takeKeyboard()
{
    // A sheet that names its first field (a focus proxy) starts there, any other at its first
    // control, where the learner sees the keyboard; Escape still reaches the host.
    if (sheet_->focusProxy() && sheet_->focusProxy()->isVisible() && sheet_->focusProxy()->isEnabled()) {
        sheet_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A sheet opened to act in marks where the learner acts (a name, a time, the first of the rows
    // its read brings): the keyboard goes there, at once or as it shows once the sheet's read has
    // answered, not to its Cancel. Until then, and in a sheet that marks nothing, it stands on the
    // sheet's first control that does not close it (landIn's own stand).
    KeyboardConventions::landIn(sheet_);
}

SorvelSheetHost* SorvelSheetHost::topmost(const QWidget* window)
{
    if (!window)
        return nullptr;
    // Raised when shown: the last visible one among the window's children is in front.
    const QObjectList& children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        if (auto* host = qobject_cast<SorvelSheetHost*>(*it); host && host->isVisible() && !host->dismissing_)
            return host;
    return nullptr;
}

SorvelSheetHost* SorvelSheetHost::containing(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* host = qobject_cast<SorvelSheetHost*>(const_cast<QWidget*>(w)))
            return host;
    return nullptr;
}

QRect SorvelSheetHost::sheetGeometry() const { return sheet_->geometry(); }

QWidget* SorvelSheetHost::presenter() const { return presenter_->presenter(); }

void SorvelSheetHost::relayout()
{
    // A dismissed host only waits for its deletion; its sheet's bindings may already be gone.
    if (!window_ || dismissing_)
        return;
    setGeometry(window_->rect());
    // Below a main window's menu and tool bars, where its content starts.
    int top = 0;
    if (auto* main = qobject_cast<QMainWindow*>(window_.data()); main && main->centralWidget())
        top = main->centralWidget()->geometry().top();
    const QSize room = rect().adjusted(margin, top + margin, -margin, 0).size().expandedTo(QSize(0, 0));
    int height = room.height();
    if (auto* peek = qobject_cast<SorvelPeekSheet*>(sheet_))
        height = peek->heightFor(room.height());
    else if (!(sheet_->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag)) {
        // Resting on the bottom edge, a sheet that shrank would pull its top, and the buttons
        // there, from under the pointer (a stepper closing as a preset is chosen): it keeps the
        // tallest height it has shown until it goes.
        // Counted from its first showing: before it, the hint is of a sheet not laid out yet.
        height = sheet_->sizeHint().height();
        if (isVisible())
            height = restedHeight_ = std::max(restedHeight_, height);
    }
    height = std::min(room.height(), std::max(height, sheet_->minimumHeight()));
    const int width = std::min(room.width(), std::max(sheet_->minimumWidth(), maximumWidth));
    sheet_->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
    update();
}

void SorvelSheetHost::dismiss()
{
    if (dismissing_)
        return;
    dismissing_ = true;
    // Gone by the learner's click (on its button, beside it), the opener shows no ring, as after a
    // click into it; by a key or by the program, the ring shows where the keyboard is.
    const bool byAClick = KeyboardConventions::lastInputWasAClick();
    // The control that opened the sheet, else (it went meanwhile: its row was deleted) the main
    // control of the screen that presented it; only into a presenter on screen: one that left it
    // (its place left, its screen being taken down, the window going) takes nothing.
    // An opener turned off for a while (by the write this sheet started) takes it once it is on.
    const auto takes = [this](QWidget* control) {
        return control && control->isVisible() && (control->isEnabled() || KeyboardConventions::keepsKeyboardWhileOff(control))
               && !isAncestorOf(control);
    };
    const bool windowShown = window_ && window_->isVisible() && presenter_->presenterShown();
    QWidget* back = windowShown && takes(previousFocus_) ? previousFocus_.data() : nullptr;
    // A click leaves no ring only on what it opened from: a successor elsewhere shows where the
    // keyboard went.
    const bool toTheOpener = back != nullptr;
    if (!back && windowShown)
        back = KeyboardConventions::landingIn(presenter_->presenter());
    // The keyboard comes back to a control the learner was not on when the sheet came (the one a
    // refused deletion waited for): its ring shows where it went.
    const bool asOpened = toTheOpener && !openerWasWaiting_;
    if (back && !back->isEnabled())
        KeyboardConventions::waitForControl(back, !(byAClick && asOpened));
    else if (back)
        KeyboardConventions::returnKeyboardToOpener(back, byAClick && asOpened);
    hide();
    if (onDismiss_)
        onDismiss_();
    // An opener hidden while its sheet was up (the support launcher) shows again as the dismissal runs.
    if (windowShown && back != previousFocus_ && takes(previousFocus_))
        KeyboardConventions::returnKeyboardToOpener(previousFocus_, byAClick);
    emit dismissed();
    deleteLater();
}

void SorvelSheetHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
}

bool SorvelSheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        relayout();
    // The presenter of a sheet that waits for it has come on screen: the sheet shows over it.
    if (watched == presenter_->presenter() && event->type() == QEvent::Show && isHidden() && !dismissing_) {
        watched->removeEventFilter(this);
        relayout();
        show();
        raise();
        takeKeyboard();
    }
    if (watched == sheet_ && event->type() == QEvent::LayoutRequest && !(sheet_->sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag))
        relayout();
    if (watched == parked_ && event->type() == QEvent::EnabledChange && parked_->isEnabled()) {
        QWidget* control = std::exchange(parked_, nullptr);
        control->removeEventFilter(this);
        disconnect(control, &QObject::destroyed, this, nullptr);
        // Unless the keyboard went elsewhere in the sheet meanwhile.
        if (hasFocus() && control->isVisible() && !dismissing_)
            control->setFocus(Qt::OtherFocusReason);
    }
    // Gone instead of coming back on (its page left for another): the keyboard goes on into the
    // sheet, to what comes in its place, rather than staying on the host, ringing the whole window.
    if (watched == parked_ && event->type() == QEvent::Hide) {
        parked_->removeEventFilter(this);
        disconnect(parked_, &QObject::destroyed, this, nullptr);
        parked_ = nullptr;
        keyboardOfAParkedControlGoesOn();
    }
    return QWidget::eventFilter(watched, event);
}

void SorvelSheetHost::keyboardOfAParkedControlGoesOn()
{
    // On the next turn, once what comes in the control's place has shown; unless the keyboard
    // went elsewhere or another control was parked meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && !dismissing_ && isVisible() && !parked_)
                takeKeyboard();
        },
        Qt::QueuedConnection);
}

void SorvelSheetHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SorvelScrim::color());
    // Every sheet rests on a surface of its own, whether or not its content paints one, so its
    // text never lies over the page under the scrim.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(sorvelSheetSurface(sheet_->geometry()), C::surface().current());
}

namespace {

// A scrolling area whose controls take Tab themselves is no stop of its own (Tab scrolls to them):
// it would only draw a ring round the whole sheet. One that draws its rows is their stop, whatever
// controls come with them (buttons in its header).
bool scrollsControls(const QWidget* widget)
{
    if (!qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QAbstractItemView*>(widget))
        return false;
    if (const auto* list = qobject_cast<const SorvelLazyRowList*>(widget); list && list->drawsRows())
        return false;
    for (const QWidget* inside : widget->findChildren<QWidget*>())
        if (inside->isVisible() && inside->isEnabled() && (inside->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return true;
    return false;
}

} // namespace

bool SorvelSheetHost::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        from = this;
    // The focused control is going (Qt moves the focus on as it hides): the sheet's content may
    // put the keyboard where it wants it; if it does not, the next control of the sheet gets it.
    if (from != this && !from->isVisible() && isVisible()) {
        successor_ = nullptr;
        for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
            if (sheet_->isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy()
                && (w->focusPolicy() & Qt::TabFocus) && !scrollsControls(w)) {
                successor_ = w;
                break;
            }
        from->clearFocus();
        return true;
    }
    // The focused control is being disabled (the sheet's work runs): the host holds the keyboard,
    // so Escape and Tab still reach the sheet, and hands it back once the control is enabled.
    if (from != this && !from->isEnabled() && isVisible()) {
        if (parked_) {
            parked_->removeEventFilter(this);
            disconnect(parked_, &QObject::destroyed, this, nullptr);
        }
        parked_ = from;
        from->installEventFilter(this);
        // Deleted while off, it is gone as one hidden is.
        connect(from, &QObject::destroyed, this, [this] { keyboardOfAParkedControlGoesOn(); });
        setFocus(Qt::OtherFocusReason);
        return true;
    }
    QList<QWidget*> stops;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (sheet_->isAncestorOf(w) && w->isVisible() && w->isEnabled() && !w->focusProxy()
            && (w->focusPolicy() & Qt::TabFocus) && !scrollsControls(w))
            stops << w;
    if (stops.isEmpty())
        return true;
    // A sheet of one control keeps the Tab there.
    KeyboardConventions::stepThrough(KeyboardConventions::inReadingOrder(stops, sheet_), from, next)
        .to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void SorvelSheetHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (offeringEscape_) {
            // Left by the sheet: it stops here, and the host goes on below.
            escapeDeclined_ = true;
            return event->accept();
        }
        // With the keyboard on the host itself the sheet's own Escape (taking a step back, asking
        // before work is lost) comes first, as it does from any control in it.
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !sheet_->isAncestorOf(focus)) {
            QKeyEvent offered(event->type(), event->key(), event->modifiers(), event->text());
            offeringEscape_ = true;
            escapeDeclined_ = false;
            QCoreApplication::sendEvent(sheet_, &offered);
            offeringEscape_ = false;
            if (offered.isAccepted() && !escapeDeclined_)
                return;
        }
        if (interactiveDismissDisabled_)
            return;
        if (escapeAction_) {
            escapeAction_();
        } else if (discardQuestion_ && !discardQuestion_->isDismissing()) {
            return;
        } else if (UnsavedWork::typingDroppedWith(this)) {
            // Escape is easily pressed by chance: typing it would drop is asked about first.
            discardQuestion_ = leaveOrAskFirst(this, QStringLiteral("sheet.discardChanges"), true,
                                               [self = QPointer(this)] {
                                                   if (self)
                                                       self->dismiss();
                                               });
        } else {
            dismiss();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

SorvelSheetHost* sorvelSheet(QWidget* anchor, Binding<bool> isPresented, std::function<void()> onDismiss,
                             std::function<QWidget*()> content)
{
    if (!isPresented.get())
        return nullptr;
    return SorvelSheetHost::present(anchor, content(), [isPresented, onDismiss = std::move(onDismiss)] {
        isPresented.set(false);
        if (onDismiss)
            onDismiss();
    });
}
namespace {

// A sheet whose title stands inside it, in a bar with its close button, over its content.
class TitledSheet : public QWidget {
public:
    TitledSheet(const QString& title, QWidget* content, SorvelSheetClose close)
    {
        using namespace Theme::Typography;
        auto* page = new QVBoxLayout(this);
        page->setContentsMargins(0, 12, 0, 0);
        page->setSpacing(4);
        auto* bar = new SorvelSheetBar({.title = title,
                                        .doneName = QStringLiteral("sheet.close"),
                                        .doneStyle = SorvelGlassCircleButtonStyle{},
                                        .titleFont = [] { return headline().font(); }},
                                       this);
        bar->row()->setContentsMargins(20, 0, 12, 0);
        ThemedText* heading = bar->title();
        heading->setObjectName(QStringLiteral("sheet.title"));
        heading->setAccessibleName(title);
        heading->setVisible(!title.isEmpty());
        close_ = bar->done();
        close_->setSymbol(QStringLiteral("xmark"));
        close_->setAccessibleName(QCoreApplication::translate("SorvelPeekSheet", "Close"));
        close_->setVisible(close == SorvelSheetClose::button);
        bar->row()->setAlignment(close_, Qt::AlignTop);
        page->addWidget(bar);
        if (content)
            page->addWidget(content, 1);
        // A content that names its first field, or holds the keyboard itself as it opens, gets it
        // rather than the close button.
        if (content && (content->focusProxy() || KeyboardConventions::holdsKeyboard(content)))
            setFocusProxy(content);
        // As tall as its content asks, unless the content grows to fill the room it is given.
        const bool grows = content && (content->sizePolicy().verticalPolicy() & QSizePolicy::ExpandFlag);
        setSizePolicy(QSizePolicy::Preferred, grows ? QSizePolicy::Expanding : QSizePolicy::Maximum);
        onThemeChange(this, [] {});
    }

    SorvelButton* close_ = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(sorvelSheetSurface(rect()), C::surface().current());
    }
};

} // namespace

SorvelSheetHost* presentTitledSheet(QWidget* anchor, const QString& objectName, const QString& title, QWidget* content,
                                    std::function<void()> onDismiss, SorvelSheetClose close)
{
    auto* sheet = new TitledSheet(title, content, close);
    sheet->setObjectName(objectName);
    sheet->setAccessibleName(title);
    return SorvelSheetHost::present(anchor, sheet, std::move(onDismiss));
}

SorvelHeldSheet& SorvelHeldSheet::operator=(SorvelSheetHost* host)
{
    // One dismissed already deletes itself (this may run inside its dismissal).
    if (host != host_ && host_ && !host_->isDismissing())
        end();
    host_ = host;
    return *this;
}

void SorvelHeldSheet::dismiss()
{
    if (SorvelSheetHost* host = host_)
        host->dismiss();
}

void SorvelHeldSheet::end()
{
    // Deleted now, not later: what its content reads goes next.
    delete std::exchange(host_, nullptr).data();
}

} // namespace sorvel
