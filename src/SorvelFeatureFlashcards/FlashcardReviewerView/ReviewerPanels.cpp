#include "SorvelFeatureFlashcards/FlashcardReviewerView/ReviewerPanels.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/DurationText.h"
#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewPlanTask.h"
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"

#include <utility>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace sorvel {

namespace {

using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

ThemedText::FontSource token(const Theme::Typography::FontToken& (*font)())
{
    return [font] { return font().font(); };
}

// A rounded surface behind its content, as the design system's surface modifier draws it.
QWidget* surface(QWidget* parent, QLayout* content)
{
    auto* frame = new QWidget(parent);
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setObjectName(QStringLiteral("surface"));
    auto apply = [frame] {
        frame->setStyleSheet(QStringLiteral("#surface { background: %1; border-radius: 16px; }")
                                 .arg(Theme::Colors::surface().current().name(QColor::HexArgb)));
    };
    apply();
    onThemeChange(frame, apply);
    content->setContentsMargins(16, 16, 16, 16);
    frame->setLayout(content);
    return frame;
}

} // namespace

// MARK: preparation

ReviewPreparationPanel::ReviewPreparationPanel(FlashcardReviewerViewModel* model, QWidget* parent)
    : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("flashcards.reviewer.preparation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);

    auto* header = new QVBoxLayout();
    header->setSpacing(6);
    header->addWidget(new ThemedText(flashcardsText("Ready to review?"), flashcardsFont(TextStyle::title, Weight::bold),
                                     Theme::Colors::textPrimary(), this));
    header->addWidget(new ThemedText(flashcardsText("Due cards first, then today's new cards."),
                                     token(Theme::Typography::subheadline), Theme::Colors::textSecondary(), this));
    layout->addLayout(header);

    auto* first = new QWidget(this);
    auto* second = new QWidget(this);
    for (QWidget* row : {first, second}) {
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(16);
        layout->addWidget(row);
    }
    tiles_ = {addTile(first, flashcardsText("Due"), false, Theme::Colors::warningText()),
              addTile(first, flashcardsText("New today"), false, Theme::Colors::infoText()),
              addTile(second, flashcardsText("This session"), true, Theme::Colors::textPrimary()),
              addTile(second, flashcardsText("In deck"), true, Theme::Colors::textPrimary())};
    layout->addStretch(1);

    start_ = new SorvelButton(flashcardsText("Start Session"), SorvelPrimaryButtonStyle{}, this);
    start_->setObjectName(QStringLiteral("flashcards.reviewer.start"));
    connect(start_, &SorvelButton::clicked, this, [this] { model_->startReview(); });
    layout->addWidget(start_);
    refresh();
}

ReviewPreparationPanel::Tile ReviewPreparationPanel::addTile(QWidget* row, const QString& label, bool,
                                                            const ThemeColor& color)
{
    auto* content = new QVBoxLayout();
    content->setSpacing(4);
    auto* caption = new ThemedText(QLocale().toUpper(label), flashcardsFont(TextStyle::caption2, Weight::bold),
                                   Theme::Colors::textTertiary());
    caption->setTracking(1);
    auto* value = new ThemedText(QStringLiteral("0"), flashcardsFont(TextStyle::title2, Weight::bold), color);
    content->addWidget(caption);
    content->addWidget(value);
    QWidget* frame = surface(row, content);
    row->layout()->addWidget(frame);
    return {frame, value, label};
}

void ReviewPreparationPanel::refresh()
{
    const qint64 values[] = {model_->dueCardCount(), model_->newCardCount(), model_->sessionCardCount(),
                             model_->snapshotCardCount()};
    for (int i = 0; i < tiles_.size(); ++i) {
        // Plain digits: a count is never grouped.
        const QString number = QString::number(values[i]);
        tiles_[i].value->setText(number);
        tiles_[i].frame->setAccessibleName(flashcardsText("%1, %2").arg(tiles_[i].label, number));
    }
    const bool any = model_->sessionCardCount() != 0;
    start_->setText(any ? flashcardsText("Start Session") : flashcardsText("All caught up"));
    start_->setEnabled(any);
}

// MARK: the card

ReviewCardPanel::ReviewCardPanel(FlashcardReviewerViewModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("flashcards.reviewer.cardArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    face_ = new QWidget(this);
    face_->setObjectName(QStringLiteral("flashcards.reviewer.cardFace"));
    face_->setAttribute(Qt::WA_StyledBackground, true);
    auto applyPanel = [this] {
        face_->setStyleSheet(QStringLiteral("#flashcards\\.reviewer\\.cardFace { background: %1; border: 1px solid %2; "
                                            "border-radius: 20px; }")
                                 .arg(Theme::Colors::surface().current().name(QColor::HexArgb),
                                      Theme::Colors::border().current().name(QColor::HexArgb)));
    };
    applyPanel();
    onThemeChange(face_, applyPanel);
    auto* faceLayout = new QVBoxLayout(face_);
    // The page is drawn opaque, on the face's own colour: kept off the face's 20 px rounded
    // corners and its border, which it would square off.
    faceLayout->setContentsMargins(6, 6, 6, 6);
    // The spinner while the page is made lies over the card's top edge: in the layout it would move
    // the card down and back, and the loading view's wordmark showed cut in its strip.
    hydrating_ = new ActivityIndicator(ActivityIndicator::Size::regular, Theme::Colors::textSecondary(), face_);
    hydrating_->setObjectName(QStringLiteral("flashcards.reviewer.hydrating"));
    hydrating_->setAttribute(Qt::WA_TransparentForMouseEvents);
    card_ = new CardHTMLView(face_);
    card_->setObjectName(QStringLiteral("flashcards.reviewer.card"));
    // A stop of Tab's round before Show Answer and the ratings, with or without the web engine.
    card_->setFocusPolicy(Qt::StrongFocus);
    connect(card_, &CardHTMLView::clicked, this, [this] { reveal(); });
    connect(card_, &CardHTMLView::pageShown, this, [this] { refresh(); });
    faceLayout->addWidget(card_, 1);
    face_->installEventFilter(this);
    layout->addWidget(face_, 1);

    // Show Answer's label fills the row; the four ratings share it equally.
    const auto acrossTheRow = [](SorvelButtonStyle style) {
        return SorvelButton::LookSource([style](const SorvelButton& button) {
            ButtonLook look = buttonLook(style, button);
            look.expands = true;
            return look;
        });
    };
    showAnswer_ = new SorvelButton(flashcardsText("Show Answer"), acrossTheRow(SorvelPrimaryButtonStyle{}), this);
    // A review opened from a task's Start begins here, not at its Back.
    KeyboardConventions::markLanding(showAnswer_);
    showAnswer_->setObjectName(QStringLiteral("flashcards.reviewer.showAnswer"));
    connect(showAnswer_, &SorvelButton::clicked, this, [this] { reveal(); });
    // Show Answer and the ratings take turns in one band as tall as the taller of them, so the
    // card keeps its height when one replaces the other.
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("flashcards.reviewer.answerControls"));
    auto* turns = new QStackedLayout(controls);
    turns->setStackingMode(QStackedLayout::StackAll);
    turns->addWidget(showAnswer_);
    turns->itemAt(0)->setAlignment(Qt::AlignVCenter);
    layout->addWidget(controls);

    ratingBar_ = new QWidget(this);
    ratingBar_->setObjectName(QStringLiteral("flashcards.reviewer.ratingBar"));
    ratingLayout_ = new QGridLayout(ratingBar_);
    ratingLayout_->setContentsMargins(0, 0, 0, 0);
    ratingLayout_->setSpacing(10);
    for (const FlashcardReviewRatingOption& option : FlashcardReviewerView::ratingOptions()) {
        auto* button = new SorvelButton(QString(), acrossTheRow(SorvelGradeButtonStyle{option.tint, option.fg}), ratingBar_);
        button->setObjectName(QStringLiteral("flashcards.reviewer.rate.") + toRaw(option.rating));
        auto* content = new QWidget();
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* label = new ThemedText(option.label, flashcardsFont(TextStyle::subheadline, Weight::semibold), option.fg);
        label->setWrap(false);
        label->setMinimumScale(0.75);
        label->setAlignment(Qt::AlignHCenter);
        // Faded by its colour: an effect of its own inside the bar's would leave it unpainted.
        auto* interval = new ThemedText(QString(), flashcardsFont(TextStyle::caption2, Weight::medium), option.fg.opacity(0.8));
        interval->setObjectName(QStringLiteral("flashcards.reviewer.interval.") + toRaw(option.rating));
        interval->setWrap(false);
        interval->setAlignment(Qt::AlignHCenter);
        // Its line is kept while the previews load, so the bar does not grow when they come.
        QSizePolicy keepsItsLine = interval->sizePolicy();
        keepsItsLine.setRetainSizeWhenHidden(true);
        interval->setSizePolicy(keepsItsLine);
        column->addWidget(label);
        column->addWidget(interval);
        button->setContent(content);
        connect(button, &SorvelButton::clicked, this, [this, rating = option.rating] {
            // The rated card goes at once and the next comes in; a rating refused at once keeps it.
            setAdvancing(true);
            model_->rate(rating);
            if (!model_->isRating() && !ratingSeen_)
                setAdvancing(false);
        });
        ratingButtons_.append(button);
        intervalTexts_.append(interval);
    }
    turns->addWidget(ratingBar_);
    turns->itemAt(1)->setAlignment(Qt::AlignVCenter);

    faceFade_ = new MotionTimeline(1, this);
    connect(faceFade_, &MotionTimeline::valueChanged, face_, [this](double opacity) { setDrawnLook(face_, opacity); });
    barReveal_ = new MotionTimeline(1, this);
    barDim_ = new MotionTimeline(1, this);
    connect(barReveal_, &MotionTimeline::valueChanged, this, [this] { applyBarOpacity(); });
    connect(barDim_, &MotionTimeline::valueChanged, this, [this] { applyBarOpacity(); });
    onThemeChange(this, [this] { refresh(); });
    refresh();
}

void ReviewCardPanel::applyBarOpacity() { setDrawnLook(ratingBar_, barDim_->value() * barReveal_->value()); }

void ReviewCardPanel::layOutRatingBar(bool twoRows)
{
    if (twoRows_ == twoRows)
        return;
    twoRows_ = twoRows;
    for (SorvelButton* button : ratingButtons_)
        ratingLayout_->removeWidget(button);
    for (int i = 0; i < ratingButtons_.size(); ++i) {
        if (twoRows)
            ratingLayout_->addWidget(ratingButtons_[i], i / 2, i % 2);
        else
            ratingLayout_->addWidget(ratingButtons_[i], 0, i);
    }
}

void ReviewCardPanel::setAdvancing(bool advancing)
{
    if (advancing_ == advancing)
        return;
    advancing_ = advancing;
    ratingSeen_ = false;
    refresh();
    if (!advancing_)
        emit advanced();
}

void ReviewCardPanel::reveal()
{
    if (model_->showingAnswer())
        return;
    model_->showAnswer();
}

bool ReviewCardPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == face_ && event->type() == QEvent::MouseButtonRelease)
        reveal();
    if (watched == face_ && event->type() == QEvent::Resize) {
        const QSize size = hydrating_->sizeHint();
        hydrating_->setGeometry(QRect(QPoint((face_->width() - size.width()) / 2, 16), size));
        hydrating_->raise();
    }
    return QWidget::eventFilter(watched, event);
}

bool ReviewCardPanel::focusNextPrevChild(bool next)
{
    // The card, then Show Answer or the ratings in their order, whatever order they were made in
    // (the card's web page comes last).
    QList<QWidget*> order{card_, showAnswer_};
    for (SorvelButton* rating : std::as_const(ratingButtons_))
        order << rating;
    order.removeIf([](const QWidget* stop) { return !stop->isVisible() || !stop->isEnabled(); });
    const QWidget* focus = QApplication::focusWidget();
    // Show Answer hiding as the answer comes: the keyboard goes on to the ratings.
    if (focus && !focus->isVisible() && isAncestorOf(focus) && isVisible()) {
        focusNextStep();
        return true;
    }
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size() && at < 0; ++i)
        if (focus && (order[i] == focus || order[i]->isAncestorOf(focus)))
            at = i;
    const qsizetype to = at + (next ? 1 : -1);
    if (at >= 0 && to >= 0 && to < order.size()) {
        order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

QWidget* ReviewCardPanel::nextStep() const
{
    // The question: Show Answer. The answer: Good, the rating of an answer recalled, so a second
    // Space after the one that revealed it rates the card as most are rated, never Again (Shift+Tab
    // goes back to Hard and Again); the card while the ratings are held.
    if (!showAnswer_->isHidden() && showAnswer_->isEnabled())
        return showAnswer_;
    if (!ratingBar_->isHidden() && ratingBar_->isEnabled() && !ratingButtons_.isEmpty()) {
        const auto& options = FlashcardReviewerView::ratingOptions();
        for (qsizetype i = 0; i < options.size() && i < ratingButtons_.size(); ++i)
            if (options[i].rating == FlashcardReviewRating::good)
                return ratingButtons_[i];
        return ratingButtons_.first();
    }
    if (card_->isVisible() && (card_->focusPolicy() & Qt::TabFocus))
        return card_;
    return nullptr;
}

void ReviewCardPanel::focusNextStep()
{
    if (QWidget* next = nextStep())
        next->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void ReviewCardPanel::refresh()
{
    // Hiding or disabling the focused control hands the keyboard to the next one in the window's
    // chain, the sidebar's start: the keyboard stays here, on what the next step needs.
    // The window's own focus, whether or not the window is active now.
    const QWidget* focused = window()->focusWidget();
    const bool focusHere = focused && (focused == this || isAncestorOf(focused));
    const auto keepFocus = qScopeGuard([this, focusHere] {
        if (focusHere)
            focusNextStep();
    });
    const bool hydrating = model_->isHydrating();
    card_->setReduceMotion(ThemeEnvironment::shared().reduceMotion());
    card_->setHtml(model_->renderedHTML());
    // The next card is ready once its page is in the card, not only made: until then the card
    // still shows the page before it (the answer just rated).
    const bool preparing = hydrating || card_->isLoadingPage();
    if (advancing_ && model_->isRating())
        ratingSeen_ = true;
    // The rating has ended (taken or refused) and what the card shows now is in.
    const bool cameIn = advancing_ && ratingSeen_ && !preparing && !model_->isRating();
    if (cameIn)
        advancing_ = false;
    const MotionTransition spinner{.curve = Theme::Motion::brief()};
    if (shownHydrating_ && *shownHydrating_ != hydrating) {
        if (hydrating)
            enterWithMotion(hydrating_, spinner);
        else
            drawLeaving(hydrating_, spinner);
    }
    shownHydrating_ = hydrating;
    hydrating_->setVisible(hydrating);
    // After a rating the old card is gone at once; the next one fades in once it is ready.
    if (advancing_)
        faceFade_->jumpTo(0);
    else if (faceFade_->target() != 1)
        faceFade_->animateTo(1, Theme::Motion::brief());

    const bool answer = model_->showingAnswer();
    if (shownAnswer_ && *shownAnswer_ != answer) {
        const MotionTransition swap{.curve = Theme::Motion::standard()};
        drawLeaving(answer ? static_cast<QWidget*>(showAnswer_) : ratingBar_, swap);
        if (answer) {
            barReveal_->jumpTo(0);
            barReveal_->animateTo(1, swap.curve);
        } else {
            enterWithMotion(showAnswer_, swap);
        }
    }
    shownAnswer_ = answer;
    showAnswer_->setVisible(!answer);
    ratingBar_->setVisible(answer);
    layOutRatingBar(ThemeEnvironment::shared().isAccessibilitySize());
    const bool busy = hydrating || model_->isRating();
    ratingBar_->setEnabled(!busy && !model_->isChangingSession());
    if (const double dim = busy ? 0.5 : 1; barDim_->target() != dim)
        barDim_->animateTo(dim, Theme::Motion::quick());
    applyBarOpacity();

    const auto& previews = model_->intervalPreviews();
    const auto& options = FlashcardReviewerView::ratingOptions();
    for (int i = 0; i < options.size(); ++i) {
        const auto preview = previews.constFind(options[i].rating);
        if (preview != previews.constEnd()) {
            intervalTexts_[i]->setText(FlashcardReviewRules::intervalPreviewText(*preview));
            intervalTexts_[i]->show();
            ratingButtons_[i]->setAccessibleName(
                flashcardsText("%1, next in %2").arg(options[i].label, FlashcardReviewerView::intervalAccessibilityText(*preview)));
        } else {
            intervalTexts_[i]->hide();
            ratingButtons_[i]->setAccessibleName(options[i].label);
        }
    }
    if (cameIn)
        emit advanced();
}

// MARK: the end screens

namespace {

// A next-step button whose label fills its width, as wide as the column.
SorvelButton* leaveButton(const QString& title, SorvelButtonStyle style, QWidget* parent)
{
    return new SorvelButton(
        title,
        [style](const SorvelButton& button) {
            ButtonLook look = buttonLook(style, button);
            look.expands = true;
            return look;
        },
        parent);
}

} // namespace

ReviewLeaveButtons::ReviewLeaveButtons(const FlashcardReviewerViewModel& model, ReviewerLeaveActions actions,
                                       bool withReviewMore, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)), withReviewMore_(withReviewMore)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // A label that fills its button, primary or secondary as the buttons around it say.
    const auto button = [this](const QString& title) {
        auto* made = new SorvelButton(
            title,
            [](const SorvelButton& shown) {
                ButtonLook look = shown.property("sorvel.primary").toBool() ? buttonLook(SorvelPrimaryButtonStyle{}, shown)
                                                                            : buttonLook(SorvelSecondaryButtonStyle{}, shown);
                look.expands = true;
                return look;
            },
            this);
        return made;
    };
    next_ = button(flashcardsText("Next task"));
    next_->setObjectName(QStringLiteral("flashcards.reviewer.nextTask"));
    next_->setProperty("sorvel.primary", true);
    connect(next_, &SorvelButton::clicked, this, [this] {
        if (const std::optional<SubjectPlanTask> task = model_.planTask().nextTask())
            actions_.leave(false, task);
    });
    layout->addWidget(next_);
    if (withReviewMore_) {
        reviewMore_ = button(flashcardsText("Review more"));
        reviewMore_->setObjectName(QStringLiteral("flashcards.reviewer.reviewMore"));
        connect(reviewMore_, &SorvelButton::clicked, this, [this] { actions_.reviewMore(); });
        layout->addWidget(reviewMore_);
    }
    KeyboardConventions::markHoldsKeyboard(this);
    const bool fromPlan = model_.planTask().planTaskId().has_value();
    leave_ = button(fromPlan ? flashcardsText("Plan") : flashcardsText("Done"));
    // The summary's "Done" carries no name; the caught-up screen's does.
    if (fromPlan)
        leave_->setObjectName(QStringLiteral("flashcards.reviewer.backToPlan"));
    else if (!withReviewMore_)
        leave_->setObjectName(QStringLiteral("flashcards.reviewer.done"));
    connect(leave_, &SorvelButton::clicked, this, [this, fromPlan] { actions_.leave(fromPlan, std::nullopt); });
    layout->addWidget(leave_);
    // A review for a plan task learns its next task after the screen shows: its room is kept, so
    // the buttons do not move when it comes.
    if (fromPlan) {
        QSizePolicy keepsItsRoom = next_->sizePolicy();
        keepsItsRoom.setRetainSizeWhenHidden(true);
        next_->setSizePolicy(keepsItsRoom);
    }
    refresh();
}

bool ReviewLeaveButtons::waitsForThePlan() const
{
    return model_.planTask().planTaskId().has_value() && !model_.planTask().answered();
}

void ReviewLeaveButtons::landed(QWidget* page)
{
    const QWidget* focus = QApplication::focusWidget();
    if (waitsForThePlan() && focus && (focus == page || page->isAncestorOf(focus)))
        KeyboardConventions::landIn(this, this);
}

void ReviewLeaveButtons::refresh()
{
    const bool next = model_.planTask().nextTask().has_value();
    const bool waiting = waitsForThePlan();
    // Until then the buttons as a whole are where the keyboard lands, or goes when what held it
    // went (they hold it on purpose, on none of them).
    KeyboardConventions::markLanding(this, waiting);
    // "Next task" lands the keyboard the moment it shows; the others only once the plan has
    // answered without one.
    KeyboardConventions::markLanding(next_);
    if (reviewMore_)
        KeyboardConventions::markLanding(reviewMore_, !next && !waiting);
    KeyboardConventions::markLanding(leave_, !withReviewMore_ && !next && !waiting);
    next_->setVisible(next);
    const auto setPrimary = [](SorvelButton* button, bool primary) {
        if (button->property("sorvel.primary").toBool() == primary)
            return;
        button->setProperty("sorvel.primary", primary);
        button->updateGeometry();
        button->update();
    };
    if (reviewMore_) {
        setPrimary(reviewMore_, !next && !waiting);
        reviewMore_->setEnabled(!model_.isChangingSession());
    }
    // The caught-up screen's only primary button is "Plan"/"Done" when no task follows.
    setPrimary(leave_, !withReviewMore_ && !next && !waiting);
    // The answer came: a keyboard still waiting on the buttons lands on the main one.
    if (std::exchange(waited_, waiting) && !waiting && hasFocus())
        KeyboardConventions::landIn(this);
}

ReviewSummaryPanel::ReviewSummaryPanel(FlashcardReviewerViewModel* model, ReviewerLeaveActions actions,
                                       QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("flashcards.reviewer.summary"));
    // In a short window what leads up to the buttons scrolls above them, rather than being
    // squeezed into the room left (rows cut through, counts a few pixels high); the buttons stay
    // in view. Its bar lies over a margin kept for it, so nothing narrows when it shows.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(24);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("flashcards.reviewer.summaryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    sorvelListBackground(scroll);
    const int barRoom = overlayScrollBar(scroll, QStringLiteral("flashcards.reviewer.summaryScroll.bar"))->sizeHint().width() + 4;
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(barRoom, 0, barRoom, 0);
    layout->setSpacing(24);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);
    auto* seal = new SymbolView(QStringLiteral("checkmark.seal.fill"), [] { return Theme::Typography::display48().font(); },
                                Theme::Colors::success(), this);
    seal->setObjectName(QStringLiteral("flashcards.reviewer.seal"));
    layout->addWidget(seal, 0, Qt::AlignHCenter);
    sealSpring_ = new MotionTimeline(0, this);
    connect(sealSpring_, &MotionTimeline::valueChanged, seal, [seal](double progress) {
        setDrawnLook(seal, 1, 0.85 + 0.15 * progress);
    });
    setDrawnLook(seal, 1, 0.85);
    countUp_ = new MotionTimeline(0, this);
    connect(countUp_, &MotionTimeline::valueChanged, this, [this] { showCounts(); });
    auto* title = new ThemedText(flashcardsText("Review complete"), flashcardsFont(TextStyle::title2, Weight::bold),
                                 Theme::Colors::textPrimary(), this);
    title->setObjectName(QStringLiteral("flashcards.reviewer.summaryTitle"));
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);

    auto* stats = new QVBoxLayout();
    stats->setSpacing(10);
    auto addRow = [this, stats](const QString& label, const QString& name) {
        auto* row = new QWidget();
        row->setObjectName(name);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new ThemedText(label, token(Theme::Typography::subheadline), Theme::Colors::textSecondary()));
        rowLayout->addStretch(1);
        auto* valueText = new ThemedText(QString(), flashcardsFont(TextStyle::subheadline, Weight::semibold), Theme::Colors::textPrimary());
        valueText->setObjectName(name + QStringLiteral(".value"));
        valueText->setWrap(false);
        rowLayout->addWidget(valueText);
        stats->addWidget(row);
        return std::pair{row, valueText};
    };
    totalTime_ = addRow(flashcardsText("Total time"), QStringLiteral("flashcards.reviewer.totalTime"));
    averageTime_ = addRow(flashcardsText("Avg per card"), QStringLiteral("flashcards.reviewer.averageTime"));
    const auto reviewed = addRow(flashcardsText("Cards reviewed"), QStringLiteral("flashcards.reviewer.cardsReviewed"));
    reviewedRow_ = reviewed.first;
    counts_.append({reviewed.second, 0});
    layout->addWidget(surface(this, stats));

    planError_ = new QWidget(this);
    auto* errorLayout = new QVBoxLayout(planError_);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(10);
    planErrorText_ = new ThemedText(QString(), token(Theme::Typography::footnote), Theme::Colors::warning(), planError_);
    planErrorText_->setObjectName(QStringLiteral("flashcards.reviewer.planCompletionError"));
    errorLayout->addWidget(planErrorText_);
    auto* retry = new SorvelButton(flashcardsText("Retry"), SorvelSecondaryButtonStyle{}, planError_);
    retry->setObjectName(QStringLiteral("flashcards.reviewer.retryPlanTask"));
    connect(retry, &SorvelButton::clicked, this, [this] { model_->completePlanTask(); });
    errorLayout->addWidget(retry);
    layout->addWidget(planError_);

    auto* tiles = new QWidget(this);
    auto* tileLayout = new QHBoxLayout(tiles);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->setSpacing(10);
    for (const FlashcardReviewRatingOption& option : FlashcardReviewerView::ratingOptions()) {
        auto* column = new QVBoxLayout();
        column->setSpacing(4);
        column->setContentsMargins(0, 10, 0, 10);
        column->addWidget(new SymbolView(option.icon, flashcardsFont(TextStyle::footnote, Weight::semibold), option.fg),
                          0, Qt::AlignHCenter);
        auto* count = new ThemedText(QStringLiteral("0"), flashcardsFont(TextStyle::title2, Weight::bold), option.fg);
        count->setAlignment(Qt::AlignHCenter);
        column->addWidget(count);
        counts_.append({count, 0});
        auto* label = new ThemedText(option.label, flashcardsFont(TextStyle::caption2, Weight::medium), Theme::Colors::textSecondary());
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
        auto* tile = new QWidget(tiles);
        tile->setObjectName(QStringLiteral("flashcards.reviewer.tile.") + toRaw(option.rating));
        tile->setAttribute(Qt::WA_StyledBackground, true);
        const auto fill = [tile, tint = option.tint] {
            const bool dark = ThemeEnvironment::shared().colorScheme() == Theme::ColorScheme::dark;
            QColor color = tint.current();
            color.setAlphaF(float(color.alphaF() * (dark ? 0.16 : 0.12)));
            tile->setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; border-radius: 10px; }")
                                    .arg(QString(tile->objectName()).replace(QLatin1Char('.'), QLatin1String("\\.")),
                                         color.name(QColor::HexArgb)));
        };
        fill();
        onThemeChange(tile, fill);
        tile->setLayout(column);
        tileLayout->addWidget(tile);
        tileViews_.append(tile);
    }
    layout->addWidget(tiles);
    layout->addStretch(1);
    leaveButtons_ = new ReviewLeaveButtons(*model_, actions_, true, this);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(barRoom, 0, barRoom, 0);
    buttons->addWidget(leaveButtons_);
    outer->addLayout(buttons);
    refresh();
}

void ReviewSummaryPanel::refresh()
{
    const FlashcardReviewStats& stats = model_->stats();
    // The times come with the summary; a row without its time takes no room.
    const std::optional<qint64>& duration = model_->sessionDurationMs();
    totalTime_.first->setVisible(duration.has_value());
    totalTime_.second->setText(duration ? reviewDurationText(*duration) : QString());
    const std::optional<qint64>& average = model_->avgMsPerCard();
    averageTime_.first->setVisible(average.has_value());
    averageTime_.second->setText(average ? reviewDurationText(*average) : QString());
    const QString reviewed = QString::number(stats.total());
    reviewedRow_->setAccessibleName(flashcardsText("%1, %2").arg(flashcardsText("Cards reviewed"), reviewed));

    planError_->setVisible(model_->planTask().planCompletionError().has_value());
    planErrorText_->setText(model_->planTask().planCompletionError().value_or(QString()));

    const qint64 counts[] = {stats.againCount, stats.hardCount, stats.goodCount, stats.easyCount};
    const auto& options = FlashcardReviewerView::ratingOptions();
    counts_[0].second = stats.total();
    for (int i = 0; i < options.size(); ++i) {
        counts_[i + 1].second = counts[i];
        tileViews_[i]->setAccessibleName(flashcardsText("%1, %2").arg(options[i].label, QString::number(counts[i])));
    }
    leaveButtons_->refresh();
    showCounts();
}

void ReviewSummaryPanel::showCounts()
{
    const double progress = countUp_->value();
    for (const auto& [text, value] : counts_)
        text->setText(LocaleText::count(std::llround(double(value) * progress)));
}

void ReviewSummaryPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sealSpring_->animateTo(1, Theme::Motion::sealSpring());
    countUp_->animateTo(1, Theme::Motion::countUp());
}

void ReviewSummaryPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    sealSpring_->jumpTo(0);
    countUp_->jumpTo(0);
}

ReviewCaughtUpPanel::ReviewCaughtUpPanel(FlashcardReviewerViewModel* model, ReviewerLeaveActions actions,
                                         std::function<QString()> countdown, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)), countdown_(std::move(countdown))
{
    setObjectName(QStringLiteral("flashcards.reviewer.caughtUp"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch(1);
    layout->addWidget(new SymbolView(QStringLiteral("moon.stars.fill"), [] { return Theme::Typography::display48().font(); },
                                     Theme::Colors::info(), this),
                      0, Qt::AlignHCenter);
    auto* title = new ThemedText(flashcardsText("All caught up"), flashcardsFont(TextStyle::title2, Weight::bold),
                                 Theme::Colors::textPrimary(), this);
    title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(title);
    sentence_ = new ThemedText(QString(), token(Theme::Typography::subheadline), Theme::Colors::textSecondary(), this);
    sentence_->setObjectName(QStringLiteral("flashcards.reviewer.unlockCountdown"));
    sentence_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(sentence_);
    buttons_ = new ReviewLeaveButtons(*model_, actions_, false, this);
    layout->addWidget(buttons_);
    layout->addStretch(1);
    refresh(true);
}

void ReviewCaughtUpPanel::refresh(bool rebuild)
{
    buttons_->refresh();
    const QString key = model_->planTask().nextTask() ? model_->planTask().nextTask()->id : QStringLiteral("-");
    if (!rebuild && shownKey_ == key)
        return;
    shownKey_ = key;
    sentence_->setText(flashcardsText("New cards unlock in %1. Future reviews appear when FSRS schedules them.").arg(countdown_()));
}

} // namespace sorvel
