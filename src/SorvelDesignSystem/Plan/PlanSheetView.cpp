/*
 * Lays out the plan as the first page of a page stack: a title bar, an optional two-way switch and
 * the two contents, of which at most one is visible. The segment binding holds the choice;
 * shownSegment interprets it, and refresh carries the result to the switch and the contents, so a
 * change made outside has to be followed by refresh. Further pages go on with push and come off
 * with pop, which the back button and Escape share. The list pushed_ runs parallel to the stack,
 * without an entry for the first page.
 */
#include "SorvelDesignSystem/Plan/PlanSheetView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace sorvel {

namespace {

using namespace Theme::Typography;

// The key is passed as Qt's disambiguation, so a translation is looked up by English text and key
// together.
QString tr(const char* text, const char* key) { return QCoreApplication::translate("Plan", text, key); }

QString bookMapTitle()
{
    //: Row under Today that opens the Book map
    return tr("All sections", "bookMap.entry.title");
}

} // namespace

QString PlanSheetCopy::title()
{
    //: Title of the Plan sheet over chat home
    return tr("Plan", "planPanel.sheet.title");
}

QString PlanSheetCopy::back()
{
    //: Closes the Plan sheet and returns to chat home
    return tr("Back to chat", "planPanel.sheet.back");
}

// Shares its key with back(); the differing English text keeps the two translations apart.
QString PlanSheetCopy::backToDashboard()
{
    //: Closes the Plan sheet and returns to the dashboard
    return tr("Back to dashboard", "planPanel.sheet.back");
}

// For 25 done of 60 daily this reads "25 of 60 min". The numbers are not capped, so 70 of 60 is
// shown as it is.
QString PlanSheetCopy::todayCap(qint64 doneMinutes, qint64 dailyMinutes)
{
    //: Today's study minutes done out of the daily time
    return tr("%1 of %2 min", "planPanel.today.cap").arg(doneMinutes).arg(dailyMinutes);
}

// Both factories run here, once each. makeAcross may be empty, which gives a blank widget, but if
// set it must return a widget, because refresh uses across_ without a null check. makeSubject may
// be empty or return null.
PlanSheetView::PlanSheetView(Binding<PlanSheetSegment> segment, std::optional<QString> subjectName, QString subtitle,
                             const std::function<QWidget*()>& makeAcross, const std::function<QWidget*()>& makeSubject,
                             std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), segment_(std::move(segment)), subjectName_(std::move(subjectName)), dismiss_(std::move(dismiss))
{
    sorvelScreenStyle(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    navigation_ = new QStackedWidget;
    outer->addWidget(navigation_);

    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("plan.sheet"));
    auto* rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);

    auto* toolbar = new SorvelSheetBar({.title = PlanSheetCopy::title(),
                                        .doneText = PlanSheetCopy::back(),
                                        .doneName = QStringLiteral("plan.sheet.back"),
                                        .onDone =
                                            [this] {
                                                if (dismiss_)
                                                    dismiss_();
                                            },
                                        .titleFont =
                                            [] {
                                                return Theme::Typography::font(TextStyle::headline, Design::default_, Weight::semibold);
                                            },
                                        .centresTitle = true,
                                        .doneLeads = true,
                                        .subtitled = true,
                                        .subtitleFont = [] { return Theme::Typography::font(TextStyle::caption); }});
    toolbar->row()->setContentsMargins(12, 8, 12, 8);
    back_ = toolbar->done();
    back_->setSymbol(QStringLiteral("chevron.left"));
    toolbar->subtitle()->setText(subtitle);
    toolbar->subtitle()->setObjectName(QStringLiteral("plan.sheet.subtitle"));
    // A subject's name under the title may be long: the lines wrap rather than being cut.
    toolbar->title()->setMaximumLines(0);
    toolbar->subtitle()->setMaximumLines(0);
    rootLayout->addWidget(toolbar);

    // The switch gets a box of its own so that hiding the box also removes its margins from the
    // layout.
    switchBox_ = new QWidget;
    auto* switchLayout = new QHBoxLayout(switchBox_);
    switchLayout->setContentsMargins(16, 0, 16, 6);
    rootLayout->addWidget(switchBox_);
    column_ = new QVBoxLayout;
    column_->setContentsMargins(0, 0, 0, 0);
    rootLayout->addLayout(column_, 1);

    across_ = makeAcross ? makeAcross() : new QWidget;
    column_->addWidget(across_);
    if (makeSubject) {
        subject_ = makeSubject();
        if (subject_)
            column_->addWidget(subject_);
    }
    navigation_->addWidget(root);
    // Comes last because it builds the switch inside switchBox_ and ends in refresh, which needs
    // across_ and subject_ in place.
    setSubjectName(subjectName_);
}

// Without a subject name the answer is `all` whatever the binding holds, and the binding is not
// rewritten: if it says `subject`, that choice takes effect again once a name is set.
PlanSheetSegment PlanSheetView::shownSegment() const
{
    return subjectName_ && segment_.get ? segment_.get() : PlanSheetSegment::all;
}

// The subject needs both a name and a content, so it drops out when the name goes even if it was
// mounted earlier. The second test also counts a segment that is chosen but not yet recorded in
// mounted_, as before the first show.
bool PlanSheetView::isInLayer(PlanSheetSegment segment) const
{
    if (segment == PlanSheetSegment::subject && (!subjectName_ || !subject_))
        return false;
    return mounted_.contains(segment) || shownSegment() == segment;
}

void PlanSheetView::setBackTitle(const QString& title) { back_->setText(title); }

void PlanSheetView::setSubjectName(std::optional<QString> subjectName)
{
    subjectName_ = std::move(subjectName);
    // The labels capture the name, so a new name means a new switch. Deleting the old one also
    // takes it out of the box's layout.
    delete switch_;
    switch_ = nullptr;
    if (subjectName_) {
        const QString name = *subjectName_;
        switch_ = SorvelSegmentedControl::make<PlanSheetSegment>(
            {PlanSheetSegment::all, PlanSheetSegment::subject},
            [name](const PlanSheetSegment& segment) {
                //: Library row for every subject at once
                return segment == PlanSheetSegment::all ? tr("All subjects", "library.rail.allSubjects") : name;
            },
            Binding<PlanSheetSegment>{segment_.get,
                                      [this](const PlanSheetSegment& segment) {
                                          if (segment_.set)
                                              segment_.set(segment);
                                          // Runs after the host's setter, so the contents follow
                                          // what the binding now returns and not simply what was
                                          // clicked.
                                          refresh();
                                      }},
            SorvelSegmentedControl::Appearance::bordered);
        switch_->setObjectName(QStringLiteral("plan.sheet.segment"));
        switchBox_->layout()->addWidget(switch_);
    }
    switchBox_->setVisible(subjectName_.has_value());
    refresh();
}

void PlanSheetView::refresh()
{
    if (switch_)
        switch_->refresh();
    // A segment counts as mounted only once the sheet is on screen. A refresh on a hidden sheet
    // records nothing, and showEvent makes up for it.
    if (isVisible())
        mountShown();
    const PlanSheetSegment shown = shownSegment();
    across_->setVisible(shown == PlanSheetSegment::all);
    if (subject_)
        subject_->setVisible(subjectName_ && shown == PlanSheetSegment::subject);
}

void PlanSheetView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    mountShown();
}

// mounted_ is a set that is only added to, so showing a segment again changes nothing and hiding
// one does not remove it.
void PlanSheetView::mountShown() { mounted_.insert(shownSegment()); }

// The page is wrapped in a frame with its own bar. The frame's layout takes the page and the stack
// takes the frame, so pop destroys both together. An empty onBack is allowed.
void PlanSheetView::push(QWidget* page, const QString& title, std::function<void()> onBack)
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new SorvelSheetBar({.title = title,
                                    .doneText = PlanSheetCopy::title(),
                                    .doneName = QStringLiteral("plan.sheet.pop"),
                                    .onDone = [this] { pop(); },
                                    .titleFont =
                                        [] {
                                            return Theme::Typography::font(TextStyle::headline, Design::default_, Weight::semibold);
                                        },
                                    .doneLeads = true});
    bar->row()->setContentsMargins(12, 8, 12, 8);
    bar->done()->setSymbol(QStringLiteral("chevron.left"));
    bar->title()->setObjectName(QStringLiteral("plan.sheet.pushedTitle"));
    layout->addWidget(bar);
    layout->addWidget(page, 1);
    // The row that opened the page takes the keyboard back when it goes.
    QWidget* focus = QApplication::focusWidget();
    // Read before the stack switches pages, since hiding the old page would take the focus away
    // from the control in it.
    QWidget* under = navigation_->currentWidget();
    // The opener stays null when the focus is outside the page below, for instance in another
    // window. It is held by a QPointer, so it also becomes null if the control is deleted while
    // the new page is up.
    pushed_.append({focus && under && under->isAncestorOf(focus) ? focus : nullptr, std::move(onBack)});
    // Escape that the page's controls leave unused goes back a page, as its back button does; only
    // on the first page does it go on to close the sheet.
    frame->installEventFilter(this);
    navigation_->addWidget(frame);
    navigation_->setCurrentWidget(frame);
    // Sent last, so a listener finds the page already current and counted in depth().
    emit pushed(page);
}

// A key press that a child ignores travels up its parents and so reaches the frame, where this
// filter sees it. Only the top frame reacts, and Escape with a modifier passes through. Returning
// true stops the key from travelling on to whatever lies above the sheet.
bool PlanSheetView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && navigation_->count() > 1 && watched == navigation_->currentWidget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            pop();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The order matters: note who has the keyboard, switch pages, hand the keyboard over, drop the
// page, then tell the caller. The first page never comes off.
void PlanSheetView::pop()
{
    if (navigation_->count() < 2)
        return;
    QWidget* top = navigation_->widget(navigation_->count() - 1);
    QWidget* under = navigation_->widget(navigation_->count() - 2);
    const Pushed pushed = pushed_.isEmpty() ? Pushed{} : pushed_.takeLast();
    QWidget* focus = QApplication::focusWidget();
    // Tested while the page is still showing, because hiding it would move the focus. If the
    // keyboard was elsewhere, it is left there.
    const bool heldKeyboard = focus && (focus == top || top->isAncestorOf(focus));
    navigation_->setCurrentWidget(under);
    if (heldKeyboard) {
        // Has to follow the page switch, as the opener does not count as visible while its page is
        // hidden. An opener that is gone, hidden or disabled gives way to the page's landing stop.
        QWidget* next = pushed.opener && pushed.opener->isVisible() && pushed.opener->isEnabled() ? pushed.opener.data() : nullptr;
        if (!next)
            next = KeyboardConventions::landingStopIn(under);
        if (next)
            KeyboardConventions::returnKeyboardToOpener(next, KeyboardConventions::lastInputWasAClick());
    }
    // removeWidget does not delete the page. Deletion is deferred because pop can be running
    // inside a click on the page's own back button or a key event delivered to its frame.
    navigation_->removeWidget(top);
    top->deleteLater();
    // Runs from a local copy after the page is off the stack, so the callback sees the reduced
    // depth and may push another page.
    if (pushed.onBack)
        pushed.onBack();
}

// The plan itself is not counted: 0 with nothing pushed, 1 with the book map open.
int PlanSheetView::depth() const { return navigation_->count() - 1; }

// When it returns false, makeBookMap has not been called and `shown` is untouched. On success
// `shown` is not set to true here; it is only set to false on the way back, by button or Escape
// alike. The callback keeps its own copy of the binding.
bool presentBookMap(PlanHomePresentation presentation, PlanSheetView* sheet, Binding<bool> shown,
                    const std::function<QWidget*()>& makeBookMap)
{
    if (presentation == PlanHomePresentation::tab || !sheet || !makeBookMap)
        return false;
    sheet->push(makeBookMap(), bookMapTitle(), [shown] {
        if (shown.set)
            shown.set(false);
    });
    return true;
}

} // namespace sorvel

#include "moc_PlanSheetView.cpp"
