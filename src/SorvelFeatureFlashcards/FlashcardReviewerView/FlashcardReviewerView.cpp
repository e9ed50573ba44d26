/*
 * Builds the review screen: a header, a line for save errors, a stack of pages for loading,
 * failure and the review phases, and a strip for toasts. Signals from the model, its plan task,
 * its rating queue and the card panel lead to refresh, which reads the model's state anew, sets
 * the header, picks one page and updates the toasts. Buttons call the model, whose signals bring
 * the outcome back to refresh. The session loads on the first show, and leaving waits until the
 * model reports that the session has ended.
 */
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include "SorvelDesignSystem/Support/MenuPlacement.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedSlot.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelCallout.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardBrowseUndoToast.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendDateSheet.h"
#include "SorvelFeatureFlashcards/BrowseActions/FlashcardSuspendPresets.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/ReviewerPanels.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewPlanTask.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"

#include <QPointer>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

} // namespace

const QList<FlashcardReviewRatingOption>& FlashcardReviewerView::ratingOptions()
{
    using Rating = FlashcardReviewRating;
    // Built once, on the first call, so the returned reference stays valid for later callers; the
    // labels are asked for at that moment only.
    static const QList<FlashcardReviewRatingOption> options{
        {Rating::again, FlashcardReviewRules::ratingLabel(Rating::again), QStringLiteral("xmark.circle"),
         Theme::Colors::danger(), Theme::Colors::dangerText()},
        {Rating::hard, FlashcardReviewRules::ratingLabel(Rating::hard), QStringLiteral("exclamationmark.triangle"),
         Theme::Colors::highlight(), Theme::Colors::warningText()},
        {Rating::good, FlashcardReviewRules::ratingLabel(Rating::good), QStringLiteral("checkmark.circle"),
         Theme::Colors::success(), Theme::Colors::successText()},
        {Rating::easy, FlashcardReviewRules::ratingLabel(Rating::easy), QStringLiteral("star.circle"),
         Theme::Colors::info(), Theme::Colors::infoText()},
    };
    return options;
}

QString FlashcardReviewerView::intervalAccessibilityText(double seconds)
{
    using Unit = FlashcardReviewRules::IntervalUnit;
    const auto split = FlashcardReviewRules::splitInterval(seconds);
    const QString count = LocaleText::count(split.count);
    // There is no default case, so a compiler that checks enum switches can report a unit added
    // later. The empty text after the switch covers a value outside the enum.
    switch (split.unit) {
    case Unit::underAMinute: return flashcardsText("less than a minute");
    case Unit::minutes: return flashcardsText("%1 minutes").arg(count);
    case Unit::hours: return flashcardsText("%1 hours").arg(count);
    case Unit::days: return flashcardsText("%1 days").arg(count);
    case Unit::months: return flashcardsText("%1 months").arg(count);
    case Unit::years: return flashcardsText("%1 years").arg(count);
    }
    return {};
}

// Tells how long it is until the clock in `zone` next shows `hour`. With hour 4 and no clock
// change, 02:15 gives "1h 45m"; at 22:30 today's 04:00 has passed, so tomorrow's is taken and the
// text is "5h 30m". Exactly at 04:00 the next day's is meant, too.
QString FlashcardReviewerView::newCardUnlockText(int hour, const QDateTime& now, const QTimeZone& zone)
{
    // The calendar day is the one in `zone`, which can differ from the day `now` has in its own
    // zone.
    const QDateTime local = now.toTimeZone(zone);
    QDateTime unlock(local.date(), QTime(hour, 0, 0), zone);
    // Without a valid moment there is nothing to count down to, so the text stays vague.
    if (!unlock.isValid())
        return flashcardsText("a few hours");
    if (now >= unlock) {
        // One calendar day later at the same wall-clock hour, across daylight-saving changes.
        const QDateTime tomorrow(local.date().addDays(1), QTime(hour, 0, 0), zone);
        if (tomorrow.isValid())
            unlock = tomorrow;
    }
    // Parts of a second and of a minute are dropped: 59 minutes 59 seconds reads "59m". The last
    // minute reads "1m" rather than "0m".
    const qint64 seconds = std::max<qint64>(0, now.msecsTo(unlock) / 1000);
    if (seconds >= 3600)
        return flashcardsText("%1h %2m").arg(QString::number(seconds / 3600), QString::number((seconds % 3600) / 60));
    return flashcardsText("%1m").arg(QString::number(std::max<qint64>(1, seconds / 60)));
}

// The model comes first, because the panels and the connections below are made with it. refresh
// comes last, because it touches the header, the pages and the toasts, which must all exist by
// then.
FlashcardReviewerView::FlashcardReviewerView(FlashcardReviewerInputs inputs, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("flashcards.reviewer"));
    // The environment is read from options_, as the parameter was moved from in the initializer
    // list.
    model_ = new FlashcardReviewerViewModel(std::move(inputs), options_.environment, this);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(16, 24, 16, 24);
    frame->setSpacing(16);

    // Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(10);
    back_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{}, this);
    back_->setSymbol(QStringLiteral("chevron.left"));
    back_->setObjectName(QStringLiteral("flashcards.reviewer.back"));
    KeyboardConventions::markNavigation(back_);
    back_->setAccessibleName(flashcardsText("Back to flashcards"));
    connect(back_, &SorvelButton::clicked, this, [this] { leaveSession(false, std::nullopt); });
    header->addWidget(back_);

    title_ = new ThemedText(options_.title, flashcardsFont(TextStyle::body, Weight::semibold),
                            Theme::Colors::textPrimary(), this);
    title_->setObjectName(QStringLiteral("flashcards.reviewer.title"));
    title_->setWrap(false);
    header->addWidget(title_, 1);

    counterBox_ = new QWidget(this);
    auto* counterLayout = new QVBoxLayout(counterBox_);
    counterLayout->setContentsMargins(0, 0, 0, 0);
    counterLayout->setSpacing(4);
    counter_ = new ThemedText(QString(), flashcardsFont(TextStyle::body, Weight::semibold),
                              Theme::Colors::textPrimary(), counterBox_);
    counter_->setObjectName(QStringLiteral("flashcards.reviewer.counter"));
    counter_->setWrap(false);
    // The design system's bar, its track drawn in either appearance (the platform's all but
    // vanished on the dark background).
    progress_ = new SorvelProgressBar(0, SorvelProgressBar::Tone::brand, counterBox_);
    progress_->setObjectName(QStringLiteral("flashcards.reviewer.progress"));
    progress_->setFixedHeight(4);
    progress_->setTrackColor(Theme::Colors::border());
    // The timeline runs in cards, not in a share of the bar, so a step is divided by the number of
    // cards there are at that moment: 3 of 12 cards sets 0.25. An empty session divides by 1
    // instead of 0.
    progressMotion_ = new MotionTimeline(0, this);
    connect(progressMotion_, &MotionTimeline::valueChanged, progress_,
            [this](double cards) { progress_->setValue(cards / double(std::max<qsizetype>(model_->cards().size(), 1))); });
    counterLayout->addWidget(counter_);
    counterLayout->addWidget(progress_);
    header->addWidget(counterBox_, 1);

    end_ = new SorvelButton(flashcardsText("End"), SorvelTextButtonStyle{}, this);
    end_->setObjectName(QStringLiteral("flashcards.reviewer.end"));
    end_->setMinimumSize(44, 44);
    connect(end_, &SorvelButton::clicked, this, [this] { confirmEnd(); });
    header->addWidget(end_);

    cardActions_ = new SorvelButton(QString(), SorvelSecondaryButtonStyle{}, this);
    cardActions_->setSymbol(QStringLiteral("ellipsis"));
    cardActions_->setObjectName(QStringLiteral("flashcards.reviewer.cardActions"));
    cardActions_->setAccessibleName(flashcardsText("Card actions"));
    connect(cardActions_, &SorvelButton::clicked, this, [this] { openCardActions(); });
    header->addWidget(cardActions_);
    frame->addLayout(header);

    saveError_ = new ThemedText(QString(), [] { return Theme::Typography::footnote().font(); },
                                Theme::Colors::destructive(), this);
    saveError_->setObjectName(QStringLiteral("flashcardReviewSaveError"));
    frame->addWidget(saveError_);

    // Main area.
    main_ = new QStackedWidget(this);
    loading_ = new SorvelLoadState(SorvelLoadState::Phase::loading(flashcardsText("Loading...")),
                                   QStringLiteral("exclamationmark.triangle"), {}, main_);
    loading_->setObjectName(QStringLiteral("flashcards.reviewer.loading"));
    main_->addWidget(loading_);
    failed_ = new SorvelKeyedSlot(main_);
    main_->addWidget(failed_);
    idle_ = new SorvelLoadingView(std::nullopt, main_);
    main_->addWidget(idle_);
    preparation_ = new ReviewPreparationPanel(model_, main_);
    main_->addWidget(preparation_);
    card_ = new ReviewCardPanel(model_, main_);
    main_->addWidget(card_);
    // Both end panels get the same actions. Leaving goes through leaveSession, so a session that
    // could not be ended keeps its screen.
    const ReviewerLeaveActions actions{
        .leave = [this](bool backToPlan, std::optional<SubjectPlanTask> next) { leaveSession(backToPlan, next); },
        .reviewMore = [this] { reviewMore(); }};
    summary_ = new ReviewSummaryPanel(model_, actions, main_);
    main_->addWidget(summary_);
    // The callback holds its own clock and zone and works the text out on each call, so the
    // remaining time is that of the moment it is asked for. Without a zone in the environment, the
    // system's is used.
    caughtUp_ = new ReviewCaughtUpPanel(
        model_, actions,
        [clock = options_.environment.clock, zone = options_.environment.timeZone] {
            return newCardUnlockText(newCardUnlockHour, clock->now(),
                                     zone.value_or(QTimeZone::systemTimeZone()));
        },
        main_);
    main_->addWidget(caughtUp_);
    frame->addWidget(main_, 1);

    // The toasts' own room under the main area: coming and going they cover no control (Show
    // Answer, the summary's buttons) and move nothing.
    toasts_ = new SorvelToastSlot(this);
    toasts_->setObjectName(QStringLiteral("flashcards.reviewer.toasts"));
    // A toast that goes with the keyboard on its Undo, where the control it came from went with
    // the card, hands it to the review's next step, not to whatever Qt finds next in the window
    // (the workspace's tabs, its Back).
    KeyboardConventions::setSuccessor(toasts_, [this] { return nextStep(); });
    frame->addWidget(toasts_);
    // This toast and the saving one are made once and used again; the toast that undoes a rating
    // is made anew in refreshOverlay for each pending undo.
    setAsideToast_ = new FlashcardBrowseUndoToast(options_.environment.clock);
    toasts_->add(setAsideToast_);
    saving_ = new SorvelToast(flashcardsText("Saving rating..."),
                              new ActivityIndicator(ActivityIndicator::Size::small, Theme::Colors::textSecondary()));
    saving_->setObjectName(QStringLiteral("flashcards.reviewer.saving"));
    toasts_->add(saving_);

    // The senders say only that something changed. refresh reads everything it needs from the
    // model, so it must also do no harm when called twice in a row with nothing new.
    connect(model_, &FlashcardReviewerViewModel::changed, this, [this] { refresh(); });
    connect(card_, &ReviewCardPanel::advanced, this, [this] { refresh(); });
    connect(&model_->planTask(), &FlashcardReviewPlanTask::changed, this, [this] { refresh(); });
    connect(&model_->ratings(), &FlashcardRatingQueue::changed, this, [this] { refresh(); });
    // Any state other than active pauses the model, so merely switching to another program does
    // too.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            model_->resumeAfterLifecyclePause();
            model_->reloadSession();
        } else {
            model_->pauseForLifecycle();
        }
    });
    refresh();
}

FlashcardReviewerView::~FlashcardReviewerView()
{
    // The model is a child and goes after this view's own parts; what it tells as it ends its
    // session (the last rating written, the plan's task submitted) is for no screen any more.
    disconnect(model_, nullptr, this, nullptr);
    // The plan task and the rating queue are senders of their own, so disconnecting the model does
    // not silence them. A signal from either would otherwise run refresh while this view is being
    // taken apart.
    disconnect(&model_->planTask(), nullptr, this, nullptr);
    disconnect(&model_->ratings(), nullptr, this, nullptr);
}

void FlashcardReviewerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Opened by a control that went with the screen it sat on: the keyboard comes here.
    QTimer::singleShot(0, this, [this] {
        // The zero timer lets the show event finish before focus is judged. A visible widget that
        // holds the focus keeps it, even one outside this view.
        const QWidget* focused = window()->focusWidget();
        if (!focused || !focused->isVisible())
            returnFocus();
    });
    // Showing the view again does not load again, so a review in progress is not started over.
    if (didAppear_)
        return;
    didAppear_ = true;
    model_->loadSession([this](bool) {
        // The result flag is ignored, as the phase says enough: only a load that ended in
        // preparation can be started. didAutoStart_ keeps a later call of this callback from
        // starting a second time.
        if (options_.autoStartFromPlan && !didAutoStart_ && model_->phase() == FlashcardReviewPhase::preparation) {
            didAutoStart_ = true;
            model_->startReview();
        }
    });
}

void FlashcardReviewerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    model_->pauseForLifecycle();
    // Once the view is hidden the learner can no longer reach Undo here, so a rating still queued
    // is committed now.
    model_->commitQueuedRating(true);
}

void FlashcardReviewerView::returnFocus()
{
    // A visible, enabled widget inside this view keeps the keyboard. The view itself does not
    // count as a place for it, nor does a widget that was hidden or disabled since. Otherwise the
    // next step takes it or, if there is none to name, the page decides where it lands.
    const QWidget* focused = window()->focusWidget();
    if (focused && focused != this && isAncestorOf(focused) && focused->isVisible() && focused->isEnabled())
        return;
    // The program puts it there: the ring shows where.
    if (QWidget* next = nextStep())
        KeyboardConventions::giveKeyboardWithRing(next);
    else
        KeyboardConventions::landIn(main_->currentWidget());
    landOnTheEndScreen();
}

void FlashcardReviewerView::landOnTheEndScreen()
{
    // An end screen whose next step the plan has yet to answer holds the keyboard on none of its
    // buttons until it has.
    QWidget* page = main_->currentWidget();
    // Only the two end panels have such buttons. On any other page this does nothing, so callers
    // need not check which one is shown.
    if (page == summary_)
        summary_->buttons()->landed(page);
    else if (page == caughtUp_)
        caughtUp_->buttons()->landed(page);
}

QWidget* FlashcardReviewerView::nextStep() const
{
    // On a card, what its next step needs; on an end screen, its first button.
    if (main_->currentWidget() == card_)
        return card_->nextStep();
    return KeyboardConventions::landingIn(main_->currentWidget());
}

// Brings the whole screen in line with the model. Focus is looked at first, because hiding and
// disabling widgets further down can move it. Loading and an error come before the phase, so a
// failed load shows its message whatever phase the model is in. The toasts come last.
void FlashcardReviewerView::refresh()
{
    // The window's own focus, whether or not the window is active now; a focus nobody visible holds
    // comes here too.
    const QWidget* focused = window()->focusWidget();
    const bool focusHere = !focused || !focused->isVisible() || focused == this || isAncestorOf(focused);
    // Runs when refresh returns, after the page and the buttons have their new state, so the next
    // step is looked up among what is shown now. Focus that was visibly held outside this view is
    // not taken.
    const auto keepFocus = qScopeGuard([this, focusHere] {
        if (focusHere && isVisible())
            returnFocus();
    });
    const FlashcardReviewPhase phase = model_->phase();
    const bool reviewing = phase == FlashcardReviewPhase::reviewing;
    // The counter below is not written while the card panel is advancing. An advance left on after
    // the review has ended would hold the old text when reviewing starts again.
    if (shownPhase_ && *shownPhase_ != phase && !reviewing)
        card_->setAdvancing(false);
    // Compared before shownPhase_ is overwritten. On the first refresh shownPhase_ is empty, which
    // counts as a change.
    const bool phaseChanged = shownPhase_ != phase;
    shownPhase_ = phase;

    back_->setEnabled(!model_->isChangingSession());
    title_->setVisible(!reviewing);
    counterBox_->setVisible(reviewing);
    end_->setVisible(reviewing);
    cardActions_->setVisible(reviewing);
    cardActions_->setEnabled(!model_->isChangingSession() && !model_->isRating());
    const qsizetype count = model_->cards().size();
    // The counter names the card drawn: after a rating it turns when the next card comes in.
    if (!card_->isAdvancing())
        counter_->setText(flashcardsText("Card %1 / %2").arg(LocaleText::count(model_->currentIndex() + 1), LocaleText::count(count)));
    // The index is held to the number of cards, so with 12 cards an index of 12 fills the bar and
    // nothing goes past it. Only a new target starts the motion; the many refreshes in between
    // leave a running one alone.
    if (const double at = double(std::min<qsizetype>(model_->currentIndex(), std::max<qsizetype>(count, 1)));
        at != progressMotion_->target())
        progressMotion_->animateTo(at, Theme::Motion::progress());
    // A changed number of cards alters the share even while the timeline stands still: at 6 cards
    // done, going from 12 to 10 in all takes the bar from 0.5 to 0.6.
    progress_->setValue(progressMotion_->value() / double(std::max<qsizetype>(count, 1)));

    saveError_->setVisible(model_->reviewSaveError().has_value());
    saveError_->setText(model_->reviewSaveError().value_or(QString()));

    if (model_->isLoading()) {
        showPage(loading_);
    } else if (const auto& message = model_->errorMessage()) {
        // Keyed by its message: another failure's page stands in its place.
        failed_->setPart(std::optional(*message), [](const QString& shown) { return shown; }, [this](const QString& shown) {
            auto* failed = new SorvelLoadState(SorvelLoadState::Phase::failed(shown), QStringLiteral("exclamationmark.triangle"),
                                               [this] { model_->loadSession(); });
            failed->setObjectName(QStringLiteral("flashcards.reviewer.failed"));
            return failed;
        });
        showPage(failed_);
    } else {
        // Each panel is refreshed before its page is shown, so the page enters with its current
        // content and the keyboard lands on buttons that are up to date.
        switch (phase) {
        case FlashcardReviewPhase::idle: showPage(idle_); break;
        case FlashcardReviewPhase::preparation:
            preparation_->refresh();
            showPage(preparation_);
            break;
        case FlashcardReviewPhase::reviewing:
            card_->refresh();
            showPage(card_);
            break;
        case FlashcardReviewPhase::completed:
            summary_->refresh();
            showPage(summary_);
            break;
        case FlashcardReviewPhase::sessionEnded:
            caughtUp_->refresh(phaseChanged);
            showPage(caughtUp_);
            break;
        }
    }
    refreshOverlay();
}

// Switches the stack and settles the keyboard on the new page. The early return matters, as
// refresh calls this each time: without it the entrance would play again at every signal.
void FlashcardReviewerView::showPage(QWidget* page)
{
    if (main_->currentWidget() == page)
        return;
    KeyboardConventions::showPage(main_, page);
    landOnTheEndScreen();
    // The first refresh runs in the constructor, before the view is on screen, where an entrance
    // would have nobody to see it.
    if (isVisible())
        enterWithMotion(page, {.curve = Theme::Motion::phase()});
}

void FlashcardReviewerView::refreshOverlay()
{
    const FlashcardReviewPhase phase = model_->phase();
    // The toast stays in the completed phase too, so a card set aside just before the summary can
    // still be brought back. In the other phases it goes.
    if (setAside_ && phase != FlashcardReviewPhase::reviewing && phase != FlashcardReviewPhase::completed)
        setAsideToast_->dismiss();

    const auto& pending = model_->ratings().pendingUndo();
    const MotionTransition toastMotion{.curve = Theme::Motion::standard(), .edge = MotionEdge::bottom};
    // The toast is exchanged only when the pending undo differs from the one shown, so a refresh
    // for another reason does not take it away from under the keyboard. The pointer is cleared
    // before a new toast is made, so the old one can still be moving out while the new one comes
    // in.
    if (pending != shownUndo_) {
        leaveWithMotion(undoToast_, toastMotion);
        undoToast_ = nullptr;
        shownUndo_ = pending;
        if (pending) {
            auto* undo = new SorvelButton(flashcardsText("Undo"), SorvelTextButtonStyle{});
            undo->setObjectName(QStringLiteral("flashcards.reviewer.undoRating"));
            connect(undo, &SorvelButton::clicked, this, [this] { model_->undoLastRating(); });
            undoToast_ = new SorvelToast(pending->labelText, undo);
            undoToast_->setObjectName(QStringLiteral("flashcards.reviewer.ratingUndoToast"));
            // A learner who brought the keyboard to Undo gets to press it: the rating waits for them.
            KeyboardConventions::holdWhileReached(undoToast_, [model = QPointer(model_)](bool held) {
                // This callback and the next hold the model through a QPointer, so a call that
                // comes after the model is gone does nothing.
                if (model)
                    model->ratings().holdUndoWindow(held);
            });
            KeyboardConventions::whenOnScreen(undoToast_, [model = QPointer(model_)] {
                if (model)
                    model->ratings().undoShown();
            });
            toasts_->add(undoToast_);
            enterWithMotion(undoToast_, toastMotion);
        }
    }
    // Undo goes first: while a rating can still be taken back, the saving toast stays hidden even
    // if the queue is committing one.
    saving_->setVisible(!pending && model_->ratings().isCommittingRating());
}

void FlashcardReviewerView::showSetAside(const std::optional<FlashcardReviewerSetAside>& record)
{
    // No record means there is nothing to undo; a toast already shown for an earlier card is left
    // as it is.
    if (!record)
        return;
    setAside_ = record;
    // Both callbacks keep this copy, because setAside_ may hold a later card's record by the time
    // they run.
    const FlashcardReviewerSetAside shown = *record;
    setAsideToast_->show(
        shown.undo,
        [this, shown] {
            // The record is cleared and the toast dismissed before the model is asked, so a
            // refresh set off by the undo finds no record and does not dismiss the toast again.
            setAside_.reset();
            setAsideToast_->dismiss();
            model_->undoSetAside(shown);
        },
        [this, shown] {
            // Only the record this toast was shown for is cleared. If another card was set aside
            // in the meantime, its record stays.
            if (setAside_ == shown)
                setAside_.reset();
        });
    refreshOverlay();
}

void FlashcardReviewerView::setAside(const FlashcardStateChange& change)
{
    // The toast waits for the model's answer, so it is offered only for a change the model has
    // made a record of.
    model_->removeCurrentCard(change,
                              [this](std::optional<FlashcardReviewerSetAside> record) { showSetAside(record); });
}

void FlashcardReviewerView::openCardActions()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("flashcards.reviewer.cardActionsMenu"));
    // The menu deletes itself when it closes, so a new one is built for each opening, with its
    // presets reckoned from the clock's time at that moment.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* bury = menu->addMenu(flashcardsText("Bury until…"));
    const auto& environment = options_.environment;
    const QTimeZone zone = environment.timeZone.value_or(QTimeZone::systemTimeZone());
    FlashcardSuspendPresets presets;
    presets.onSuspend = [this](const QDateTime& until) { setAside(FlashcardStateChange::suspend(until)); };
    // The clock and the zone are captured by value, as this runs from the menu after
    // openCardActions has returned and its locals are gone.
    presets.onPickDate = [this, clock = environment.clock, zone] {
        SorvelSheetHost* sheet = FlashcardSuspendDateSheet::present(
            this, {.onSuspend = [this](const QDateTime& until) { setAside(FlashcardStateChange::suspend(until)); },
                   .clock = clock,
                   .zone = zone,
                   .startingDay = std::nullopt,
                   .dismiss = {}});
        // The menu's closing has already sent the keyboard back once; the date sheet opened from
        // it needs its own return when it is dismissed. The zero timer puts that after the
        // dismissal has run its course.
        if (sheet)
            connect(sheet, &SorvelSheetHost::dismissed, this, [this] { QTimer::singleShot(0, this, [this] { returnFocus(); }); });
    };
    presets.addTo(bury, environment.clock->now(), zone);
    QAction* suspend = menu->addAction(flashcardsText("Suspend"));
    connect(suspend, &QAction::triggered, this, [this] { setAside(FlashcardStateChange::bury()); });
    // A chosen entry acts first (queued); then the keyboard comes back to the card.
    connect(menu, &QMenu::aboutToHide, this, [this] { QTimer::singleShot(0, this, [this] { returnFocus(); }); });
    // The menu is asked for at the button's lower left corner, in screen coordinates.
    popupInsideWindow(menu, cardActions_, cardActions_->mapToGlobal(QPoint(0, cardActions_->height())));
}

void FlashcardReviewerView::confirmEnd()
{
    // A second press of End while the question is open does nothing, so there is one question at a
    // time.
    if (endConfirm_)
        return;
    const auto returnFocusLater = [this] { QTimer::singleShot(0, this, [this] { returnFocus(); }); };
    // With no card rated yet there is no rating for End to save.
    const bool rated = model_->stats().total() > 0;
    endConfirm_ = askToConfirm(this,
                               SorvelConfirmation{.objectName = QStringLiteral("flashcards.reviewer.endConfirm"),
                                                  .title = flashcardsText("End review?"),
                                                  .message = rated ? flashcardsText("End saves your last rating. The remaining cards stay available for review.")
                                                                   : flashcardsText("Nothing is rated yet. The cards stay available for review."),
                                                  .action = flashcardsText("End"),
                                                  .cancel = flashcardsText("Cancel")},
                               [this, returnFocusLater] {
                                   model_->loadSession();
                                   returnFocusLater();
                               },
                               returnFocusLater);
    // The pointer is cleared on every dismissal, whichever button caused it. Left set, it would
    // make the check at the top turn away each later press of End.
    connect(endConfirm_.get(), &SorvelSheetHost::dismissed, this, [this] { endConfirm_ = nullptr; });
}

// Ends the session and only then leaves; when the model reports that it did not end, the screen
// stays. Going back to the plan takes precedence and ignores `nextTask`. If no onBackHome is set,
// that request falls through to the ordinary dismissal, after which a next task is opened if there
// is one and a handler for it.
void FlashcardReviewerView::leaveSession(bool backToPlan, std::optional<SubjectPlanTask> nextTask)
{
    model_->endSession([this, backToPlan, nextTask](bool ended) {
        if (!ended)
            return;
        if (backToPlan && options_.onBackHome) {
            options_.onBackHome();
            return;
        }
        // Copies: dismissing may delete this screen.
        const auto openNext = options_.onOpenNextTask;
        if (options_.dismiss)
            options_.dismiss();
        // The timer belongs to qApp, as this view may be gone when it fires: with the view as its
        // context the call would be dropped along with it. The task is copied into the callback
        // for the same reason.
        if (nextTask && openNext)
            QTimer::singleShot(0, qApp, [openNext, task = *nextTask] { openNext(task); });
    });
}

// Loads a fresh session and starts it at once, without waiting on the preparation page for the
// learner. After a load that did not succeed nothing is started, and refresh shows what the model
// reports.
void FlashcardReviewerView::reviewMore()
{
    model_->loadSession([this](bool loaded) {
        if (loaded)
            model_->startReview();
    });
}

} // namespace sorvel
