/*
 * Shows the results of a finished quiz attempt on two tabs, a summary with score, objectives, sync
 * state and next steps, and a list of answers. The constructor builds the widgets once; after that
 * refresh() copies the model's current state into them, so it has to run again for a change in the
 * model to show. What each tab shows is worked out while that tab is the chosen one, and the other
 * page keeps its old contents until it is chosen. Two pieces of work depend on the view being on
 * screen: the look-up of the next plan task, which decides whether the row for continuing appears,
 * and the polling of objectives, which stops when the view hides and starts afresh when it shows.
 * Callbacks that may arrive late hold weak pointers or are bound to this object, because the view
 * or its model can go first.
 */
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptCompletionView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/NewQuizOnTopics.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptObjectives.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizNewQuizSheet.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsSummary.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "SorvelMarkdown/Views/MarkdownText.h"
#include "moc_QuizAttemptCompletionView.cpp"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
using QuizViews::stackOf;
QString say(const char* source) { return QuizViews::text(source); }

// A numbered circle tinted by the question's outcome.
class OutcomeNumber : public QWidget {
public:
    OutcomeNumber(qint64 number, QuizOptionVisualState state, QWidget* parent = nullptr)
        : QWidget(parent), number_(QString::number(number)), state_(state)
    {
        setFixedSize(28, 28);
    }
    void set(qint64 number, QuizOptionVisualState state)
    {
        number_ = QString::number(number);
        state_ = state;
        // The widget has a fixed size, so a new number or state needs a repaint but no new layout.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colours are looked up during the paint and not stored, so the next repaint takes
        // whatever the theme gives then. At 0.18 opacity the tint stays faint enough for the
        // number, drawn in the primary text colour, to stand out on it.
        painter.setBrush(QuizAttemptLooks::optionStateTint(state_).opacity(0.18).current());
        painter.drawEllipse(QRectF(rect()));
        QFont font = Theme::Typography::caption().font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Colors::textPrimary().current());
        painter.drawText(rect(), Qt::AlignCenter, number_);
    }

private:
    QString number_;
    QuizOptionVisualState state_;
};

// The rounded outline around the rows of the next steps, with the rows clipped to it: drawn over
// them, it paints the page's background outside the rounded rectangle (the rows fill edge to edge,
// so their square corners would otherwise show past the outline).
class RowGroup : public QWidget {
public:
    explicit RowGroup(QWidget* parent = nullptr) : QWidget(parent), frame_(new Frame(this)) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        frame_->setGeometry(rect());
        // The frame is made in the constructor, before the rows, and Qt stacks later siblings
        // above earlier ones. Without this raise the rows would cover the outline and their square
        // corners would show.
        frame_->raise();
    }

private:
    class Frame : public QWidget {
    public:
        // The frame lies over the whole group, so it must let the mouse through; otherwise the
        // rows beneath it would get no clicks.
        explicit Frame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            // A pen one unit wide is centred on its path, so the path is drawn in by half a unit
            // to keep the stroke inside the widget. In a group 300 wide the path runs from 0.5 to
            // 299.5 and the left edge of the stroke covers 0 to 1.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
            QPainterPath outside;
            outside.addRect(QRectF(rect()));
            // The area filled is the full rectangle less the rounded one, which leaves just the
            // four corners and a half-unit rim; the rows stay visible through the middle.
            painter.fillPath(outside.subtracted(shape), Colors::background().current());
            painter.strokePath(shape, QPen(Colors::border().current(), 1));
        }
    };
    Frame* frame_;
};

} // namespace

// One row of the next steps: an icon tile, title and subtitle, a chevron; the recommended one on
// the sheen. Its subtitle and whether it can be pressed change in place.
class QuizAttemptCompletionView::NextStepRow : public SorvelButton {
public:
    // The button gets an empty text of its own and shows the content widget built below. The
    // highlighted flag is captured by value in the look's function, so that function does not
    // touch this row's members, which do not exist yet when it is first asked.
    NextStepRow(const QString& icon, bool brand, const QString& title, const QString& subtitle, bool highlighted)
        // The look is asked for while the button part is made, before this row's members are.
        : SorvelButton(QString(), [highlighted](const SorvelButton& self) {
              ButtonLook look;
              look.setsFont = false;
              look.padding = QMarginsF(16, 16, 16, 16);
              look.fullWidth = true;
              look.shape = SorvelShape::roundedRect(0);
              look.rectangularFill = true;
              // Depends on the enabled state at the moment the look is asked for: a highlighted
              // row has its sheen at full strength when on and at half when off, while a plain row
              // keeps the surface colour in both states.
              look.fill = highlighted ? Colors::accentTint().opacity(self.isEnabled() ? 1.0 : 0.5) : Colors::surface();
              return look;
          })
    {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const ThemeColor tint = brand ? Colors::accentText() : Colors::textSecondary();
        auto* symbol = new SymbolView(icon, [] { return Theme::Typography::body().font(); }, tint);
        symbol->setFixedSize(28, 28);
        row->addWidget(symbol);
        QWidget* texts = QuizViews::stack(2);
        stackOf(texts)->addWidget(label(title, TextStyle::subheadline, Colors::textPrimary(), Weight::semibold));
        subtitle_ = label(QString(), TextStyle::caption, highlighted ? Colors::accentText() : Colors::textSecondary());
        subtitle_->setMaximumLines(2);
        stackOf(texts)->addWidget(subtitle_);
        row->addWidget(texts, 1);
        auto* chevron = new SymbolView(QStringLiteral("chevron.right"), [] { return Theme::Typography::caption().font(); },
                                       Colors::textTertiary());
        chevron->setFixedSize(14, 14);
        row->addWidget(chevron);
        setContent(content);
        // The button's own text is empty, so the title is given to assistive technology here; the
        // subtitle follows as the description in setSubtitle().
        setAccessibleName(title);
        // The effect is installed once and starts disabled, and a disabled effect draws the row
        // unchanged. setOff() then just switches it, with no effect to create or remove each time.
        faded_ = new QGraphicsOpacityEffect(this);
        faded_->setOpacity(0.5);
        faded_->setEnabled(false);
        setGraphicsEffect(faded_);
        // Comes last because setSubtitle() writes to subtitle_, which has to exist by then. Going
        // through it keeps the visible text and the accessible description the same from the
        // start.
        setSubtitle(subtitle);
    }
    void setSubtitle(const QString& subtitle)
    {
        subtitle_->setText(subtitle);
        setAccessibleDescription(subtitle);
    }
    void setOff(bool off)
    {
        // Both switches move together: the first stops presses, the second fades the row to half
        // opacity so that it looks as inactive as it is.
        setEnabled(!off);
        faded_->setEnabled(off);
    }

private:
    ThemedText* subtitle_;
    QGraphicsOpacityEffect* faded_;
};

// A question of the Answers tab: its number tinted by its outcome, its text and the outcome's word.
class QuizAttemptCompletionView::AnswerRow : public SorvelButton {
public:
    AnswerRow()
        : SorvelButton(QString(), [](const SorvelButton&) {
              ButtonLook look;
              look.setsFont = false;
              look.padding = QMarginsF(10, 10, 10, 10);
              look.fullWidth = true;
              look.shape = SorvelShape::roundedRect(14);
              look.fill = Colors::surface();
              return look;
          })
    {
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        // The number 0 and the normal state are placeholders. updateAnswers() calls set() on a new
        // row before handing it over, so they are replaced before the row can be seen.
        number_ = new OutcomeNumber(0, QuizOptionVisualState::normal);
        line->addWidget(number_);
        text_ = new MarkdownText(QString(), TextStyle::footnote, Weight::regular, Colors::textPrimary(), MarkdownTheme::fromTokens());
        // Limits a long question to about two lines, with 2 pixels to spare. With a line spacing
        // of 16 the limit is 16 * 2 + 2 = 34 pixels.
        text_->setMaximumHeight(QFontMetrics(Theme::Typography::footnote().font()).lineSpacing() * 2 + 2);
        line->addWidget(text_, 1);
        word_ = label(QString(), TextStyle::caption, Colors::textSecondary(), Weight::bold);
        // The outcome stays on one line, and the question text, which has the stretch in this
        // layout, gives up the width for it.
        word_->setWrap(false);
        word_->setObjectName(QStringLiteral("quiz.completed.answer.outcome"));
        line->addWidget(word_);
        setContent(content);
    }
    void set(qint64 number, const QString& question, QuizQuestionOutcome outcome)
    {
        const auto badge = QuizAttemptLooks::outcomeBadge(outcome);
        number_->set(number, QuizAttemptLooks::outcomeState(outcome));
        // The Markdown text is set again just when the question has changed, since refreshes are
        // frequent and most of them alter at most the number or the outcome. Those two are cheap
        // and are written each time.
        if (question != question_) {
            question_ = question;
            text_->setText(question);
            setAccessibleName(question);
        }
        word_->setText(badge.label);
        word_->setColor(badge.textColor);
        setAccessibleDescription(badge.label);
    }

private:
    OutcomeNumber* number_;
    MarkdownText* text_;
    ThemedText* word_;
    QString question_;
};

// model_ is taken from the stored inputs_, since the parameter has been moved from by then.
// build() must come before refresh(), because updateParts() uses the widgets without checking
// them. With no model, refresh() returns at once and the view stays as built.
QuizAttemptCompletionView::QuizAttemptCompletionView(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), model_(inputs_.model)
{
    setObjectName(QStringLiteral("quiz.completed"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(24, 24, 24, 24);
    column_->setSpacing(24);
    build();
    refresh();
}

QuizAttemptCompletionView::~QuizAttemptCompletionView()
{
    polling_.cancel();
    // A bar the screen laid out goes with this view all the same.
    delete tabsBar_.data();
}

void QuizAttemptCompletionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // While the view is hidden, refresh() skips the look-up and updateObjectives() keeps the
    // polling stopped, so both are caught up here. By the time Qt sends this event isVisible() is
    // already true, which updateObjectives() needs in order to start the poll.
    lookUpNextTask();
    updateObjectives();
}

void QuizAttemptCompletionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Qt also sends a hide event when the window system hides the window, for example on
    // minimising, and isVisible() stays true then. Polling goes on in that case and stops when the
    // view itself is hidden.
    if (isVisible())
        return;
    polling_.cancel();
    polling_ = {};
    // Clearing the scope makes the next showing look like a change of scope, which is what starts
    // the poll again in updateObjectives(). If it were kept, the view would come back with no
    // polling.
    pollingScope_.clear();
}

void QuizAttemptCompletionView::lookUpNextTask()
{
    // The look-up runs once for each value of the persisted flag. Results that open before the
    // completion is recorded look once with false and once more when it turns true, as the
    // recording may change which task comes next; other refreshes stop here.
    if (!model_ || lookedUpFor_ == model_->state().didPersistCompletion)
        return;
    // Stored before the load begins, because its callback calls refresh(), which leads back to
    // this method. With the flag already noted that inner call stops at the check above and does
    // not start another load.
    lookedUpFor_ = model_->state().didPersistCompletion;
    // Each load gets its own number and its reply counts just while that number is the latest. If
    // load 1 is still out when the flag changes and load 2 starts, a late reply to load 1 finds
    // lookup_ at 2 and is dropped, so it cannot overwrite the newer task.
    const quint64 lookup = ++lookup_;
    const QPointer<QuizAttemptCompletionView> self(this);
    model_->completion().loadNextPlanTask([self, lookup](const std::optional<SubjectPlanTask>& task) {
        if (!self || lookup != self->lookup_)
            return;
        // May be empty. The refresh that follows passes it to the model's hand-off reference,
        // which decides whether the row for continuing shows.
        self->nextTask_ = task;
        self->refresh();
        // The next step the results opened waiting for is known once the completion is recorded
        // too (it hands off only a recorded one): one found later by news shows where the
        // keyboard stays.
        if (self->model_ && self->model_->state().didPersistCompletion && !self->model_->completion().isRecordingCompletion())
            KeyboardConventions::endLandingIn(self);
    });
}

void QuizAttemptCompletionView::refresh()
{
    if (!model_)
        return;
    if (isVisible())
        lookUpNextTask();
    // updateParts() has to run first: it decides whether the objectives panel is hidden, and
    // updateObjectives() reads that to start or stop the polling and to choose whether to fill the
    // panel.
    updateParts();
    updateObjectives();
}

void QuizAttemptCompletionView::build()
{
    // The control's functions hold a weak pointer to the model and not this view, so they can
    // still be called after the model has gone; the getter then falls back to the summary tab.
    const QPointer<QuizAttemptViewModel> model = model_;
    tabsControl_ = SorvelSegmentedControl::make<QuizCompletionTab>(
        {QuizCompletionTab::summary, QuizCompletionTab::answers},
        [](const QuizCompletionTab& tab) { return tab == QuizCompletionTab::summary ? say("Summary") : say("Answers"); },
        Binding<QuizCompletionTab>{[model] {
                                       return model ? model->completion().completionTab() : QuizCompletionTab::summary;
                                   },
                                   [model](const QuizCompletionTab& tab) {
                                       // After the control's own click has finished.
                                       QMetaObject::invokeMethod(model.data(), [model, tab] {
                                           if (model)
                                               model->completion().setCompletionTab(tab);
                                       }, Qt::QueuedConnection);
                                   }},
        SorvelSegmentedControl::Appearance::inset);
    tabsControl_->setObjectName(QStringLiteral("quiz.completed.tabs"));
    tabsControl_->setAccessibleName(say("Results"));
    // Made here, so it is never a window of its own; the screen lays it over the scrolling results,
    // so it stands whole under the screen's top bar however far the results are scrolled.
    tabsControl_->setParent(this);
    // Adding the control to the bar's layout makes the bar its parent, so moving or deleting the
    // bar takes the tabs with it.
    tabsBar_ = new QWidget(this);
    tabsBar_->setObjectName(QStringLiteral("quiz.completed.tabsBar"));
    auto* bar = new QVBoxLayout(tabsBar_);
    bar->setContentsMargins(24, 16, 24, 0);
    bar->addWidget(tabsControl_);

    summaryPage_ = QuizViews::stack(24);
    summaryPage_->setObjectName(QStringLiteral("quiz.completed.summaryTab"));
    column_->addWidget(summaryPage_);
    QWidget* scoreBlock = QuizViews::stack(10);
    score_ = new QuizResultsSummary({});
    score_->setObjectName(QStringLiteral("quiz.completed.summary"));
    stackOf(scoreBlock)->addWidget(score_);
    timeUp_ = label(QString(), TextStyle::footnote, Colors::textSecondary());
    timeUp_->setObjectName(QStringLiteral("quiz.completed.timeUp"));
    timeUp_->hide();
    stackOf(scoreBlock)->addWidget(timeUp_);
    stackOf(summaryPage_)->addWidget(scoreBlock);
    objectives_ = new QuizResultsObjectivesPanel({});
    objectives_->setObjectName(QStringLiteral("quiz.completed.objectives"));
    stackOf(summaryPage_)->addWidget(objectives_);
    stackOf(summaryPage_)->addWidget(buildSync());
    stackOf(summaryPage_)->addWidget(buildProblem());
    errorText_ = label(QString(), TextStyle::footnote, Colors::destructive());
    error_ = sorvelSurface(errorText_, 16);
    error_->setObjectName(QStringLiteral("quiz.completed.error"));
    error_->hide();
    stackOf(summaryPage_)->addWidget(error_);
    stackOf(summaryPage_)->addWidget(buildWhatsNext());

    answersPage_ = QuizViews::stack(0);
    answersPage_->hide();
    column_->addWidget(answersPage_);
    // With no question left, the keyboard on the last row goes to the tabs.
    answerRows_ = new SorvelKeyedBox;
    answerRows_->setSpacing(10);
    answerRows_->setEmptyStop(tabsControl_);
    answersPanel_ = sorvelPanel(answerRows_, 16);
    answersPanel_->setObjectName(QStringLiteral("quiz.completed.answers"));
    stackOf(answersPage_)->addWidget(answersPanel_);
    // Takes up the spare height, so that a short page stays at the top of the view.
    column_->addStretch(1);
}

QWidget* QuizAttemptCompletionView::buildSync()
{
    QWidget* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    QWidget* texts = QuizViews::stack(4);
    syncTitlePending_ = label(say("Finished — syncing"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold);
    syncTitlePending_->setObjectName(QStringLiteral("quiz.completed.sync.title"));
    stackOf(texts)->addWidget(syncTitlePending_);
    syncBody_ = label(say("Your answers are saved on this device. You can continue while they sync."), TextStyle::footnote,
                      Colors::textSecondary());
    stackOf(texts)->addWidget(syncBody_);
    // The alternative to the pending title and body above. updateParts() shows either that pair or
    // this single line, so the two titles can share an object name without both being visible.
    syncTitle_ = label(say("Saving completion..."), TextStyle::footnote, Colors::textSecondary());
    syncTitle_->setObjectName(QStringLiteral("quiz.completed.sync.title"));
    stackOf(texts)->addWidget(syncTitle_);
    row->addWidget(texts, 1);
    sync_ = sorvelSurface(inner, 16);
    sync_->setObjectName(QStringLiteral("quiz.completed.sync"));
    sync_->hide();
    return sync_;
}

QWidget* QuizAttemptCompletionView::buildProblem()
{
    QWidget* inner = QuizViews::stack(10);
    problemText_ = label(QString(), TextStyle::footnote, Colors::warning());
    stackOf(inner)->addWidget(problemText_);
    auto* retry = new SorvelButton(say("Retry Sync"), SorvelPrimaryButtonStyle{});
    retry->setObjectName(QStringLiteral("quiz.completed.retrySync"));
    connect(retry, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->navigation().resumeCompletionIfNeeded();
    });
    stackOf(inner)->addWidget(retry);
    problemRetry_ = retry;
    problem_ = sorvelSurface(inner, 16);
    problem_->setObjectName(QStringLiteral("quiz.completed.problem"));
    problem_->hide();
    return problem_;
}

QWidget* QuizAttemptCompletionView::buildWhatsNext()
{
    QWidget* section = QuizViews::stack(10);
    auto* heading = label(say("WHAT'S NEXT?"), TextStyle::caption2, Colors::textSecondary(), Weight::semibold);
    heading->setTracking(0.6);
    stackOf(section)->addWidget(heading);
    auto* group = new RowGroup;
    auto* rows = new QVBoxLayout(group);
    // Leaves one pixel on each side for the group's outline, which would otherwise be drawn over
    // the edges of the rows.
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    // Each optional row has its divider below it, and the two are shown and hidden together. The
    // restart row is last and stays visible, so whichever rows are hidden there is one line
    // between neighbours and none at the bottom.
    const auto divider = [] {
        auto* line = new QWidget;
        line->setFixedHeight(1);
        fillWithThemeColor(line, Colors::border());
        return line;
    };
    continue_ = new NextStepRow(QStringLiteral("arrow.right"), true, say("Continue studying"), say("Next task in your plan"), true);
    continue_->setObjectName(QStringLiteral("quiz.completed.continue"));
    KeyboardConventions::markLanding(continue_);
    connect(continue_, &QAbstractButton::clicked, this, [this] {
        if (!model_ || !inputs_.onContinueStudying)
            return;
        // The target is worked out again at the press and not kept from the last refresh, so the
        // hand-off uses the model's present state. With no target the press does nothing.
        if (const auto target = model_->completion().completionHandoffReference(nextTask_))
            inputs_.onContinueStudying(target->reference, target->progressResetGeneration);
    });
    continueDivider_ = divider();
    rows->addWidget(continue_);
    rows->addWidget(continueDivider_);
    retest_ = new NextStepRow(QStringLiteral("target"), true, say("Retest"),
                              say("New quiz on the same pages, emphasis on what you missed"), false);
    retest_->setObjectName(QStringLiteral("quiz.forkPractice"));
    connect(retest_, &QAbstractButton::clicked, this, &QuizAttemptCompletionView::openRetest);
    retestDivider_ = divider();
    rows->addWidget(retest_);
    rows->addWidget(retestDivider_);
    restart_ = new NextStepRow(QStringLiteral("arrow.counterclockwise"), false, say("Restart"),
                               say("Same questions, fresh attempt"), false);
    restart_->setObjectName(QStringLiteral("quiz.completed.restart"));
    // Off while the fresh attempt is made: the results hold the keyboard meanwhile, so the setup
    // that replaces them lands it on its main control (Qt would drop it, the sidebar's first next).
    KeyboardConventions::keepKeyboardWhileOff(restart_);
    connect(restart_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->session().restart();
    });
    rows->addWidget(restart_);
    stackOf(section)->addWidget(group);
    return section;
}

QWidget* QuizAttemptCompletionView::restartRow() const { return restart_; }

// Each part takes what it shows now; the page of the other tab waits until it shows.
void QuizAttemptCompletionView::updateParts()
{
    // Relies on model_ being set, which refresh() checks before calling.
    const qsizetype count = model_->orderedQuestions().size();
    // Index 1 is the Answers segment by the order given in build(). value() returns null when
    // there is no such segment, so the label is then left alone. With 12 questions it reads
    // "Answers (12)".
    if (QAbstractButton* answers = tabsControl_->segments().value(1))
        answers->setText(QCoreApplication::translate("Quizzes", "Answers (%Ln)", nullptr, pluralCount(count)));
    tabsControl_->refresh();

    const auto& state = model_->state();
    const bool onAnswers = model_->completion().completionTab() == QuizCompletionTab::answers;
    if (onAnswers) {
        updateAnswers();
    } else {
        score_->setScore(QuizResultsScore::of(model_->completion().timeAndScore()));
        // The questions left unanswered earned nothing but are no wrong answers: the card says so
        // beside the figures it explains (in the test's words when its timer ran out), as the
        // Answers tab lists them.
        const std::optional<qint64>& remaining = model_->clocks().timerRemainingSeconds();
        // An attempt counts as run out when it is in test mode and has a timer that is at zero or
        // below. With 45 seconds left, or with no timer at all, this is false, and a note then
        // appears just for unanswered questions.
        const bool ranOut = state.selectedMode == QuizReviewMode::test && remaining && *remaining <= 0;
        qsizetype unanswered = 0;
        for (const auto& question : model_->orderedQuestions())
            if (model_->answers().questionOutcome(question.id()) == QuizQuestionOutcome::unanswered)
                ++unanswered;
        // There are four cases. Timer out with 3 unanswered gives the counted timer sentence;
        // timer out with none unanswered says that all given answers count; 3 unanswered without
        // the timer gives the plain unanswered text; neither hides the note, whose old text then
        // does not matter.
        timeUp_->setVisible(ranOut || unanswered > 0);
        if (ranOut)
            timeUp_->setText(unanswered > 0
                                 ? countedText("Quizzes",
                                               "The timer ran out with %Ln question unanswered: the test score counts it as 0.",
                                               "The timer ran out with %Ln questions unanswered: the test score counts them as 0.",
                                               unanswered)
                                 : say("The timer ran out: the test score counts every answer given."));
        else if (unanswered > 0)
            timeUp_->setText(QuizResultsSummary::unansweredText(unanswered));
        objectives_->setVisible(!model_->objectives().completionObjectivesHidden());
        const bool warmup = model_->completion().isWarmupQuiz();
        // A warm-up quiz shows no sync card whatever its state. Otherwise pending wins over
        // recording: if both are true the card says the answers are saved and syncing, and if just
        // the recording is running it shows the line about saving.
        const bool pending = !warmup && state.completionPendingSync;
        const bool recording = !warmup && model_->completion().isRecordingCompletion();
        sync_->setVisible(pending || recording);
        syncTitlePending_->setVisible(pending);
        syncBody_->setVisible(pending);
        syncTitle_->setVisible(!pending);
        const std::optional<QString>& planError = state.planCompletionError;
        // Separate from the sync card, so both can show at once. While a recording is running the
        // message stays but the retry button is hidden, so a second attempt cannot be asked for
        // from here.
        problem_->setVisible(planError.has_value());
        problemText_->setText(planError.value_or(QString()));
        problemRetry_->setVisible(!model_->completion().isRecordingCompletion());
        error_->setVisible(state.errorMessage.has_value());
        errorText_->setText(state.errorMessage.value_or(QString()));
        const auto target = model_->completion().completionHandoffReference(nextTask_);
        // The row needs both somewhere to go and a handler to take the user there; if either is
        // missing, the row and its divider are hidden.
        const bool continuation = target && inputs_.onContinueStudying;
        continue_->setVisible(continuation);
        continueDivider_->setVisible(continuation);
        // A retest is offered just for a quiz with a file hash. A missing hash is treated as empty
        // and one made of spaces is trimmed to empty, so both hide the row.
        const bool retest = state.quiz && !text::trimmed(state.quiz->fileHash.value_or(QString())).isEmpty();
        retest_->setVisible(retest);
        retestDivider_->setVisible(retest);
        const bool restarting = model_->session().isRestarting();
        // Both texts are set from the state each time, so a restart that ends without replacing
        // this view puts the usual subtitle back and turns the row on again.
        restart_->setSubtitle(restarting ? say("Restarting…") : say("Same questions, fresh attempt"));
        restart_->setOff(restarting);
    }
    // The pages are switched after the chosen one has been filled, so it does not appear with
    // contents from an earlier refresh.
    summaryPage_->setVisible(!onAnswers);
    answersPage_->setVisible(onAnswers);
}

void QuizAttemptCompletionView::updateAnswers()
{
    // A question's row is kept while the question stays and takes its number and outcome in place.
    // Each question with its number.
    struct Answered {
        qsizetype number;
        QuizQuestion question;
    };
    QList<Answered> answered;
    // The number is the list's size before the append plus one, so the first question is 1 and the
    // numbers follow the model's order.
    for (const QuizQuestion& question : model_->orderedQuestions())
        answered.append({answered.size() + 1, question});
    // Used for new rows and for kept ones, so both are filled in the same way.
    const auto update = [this](AnswerRow& row, const Answered& each) {
        row.set(each.number, each.question.question(), model_->answers().questionOutcome(each.question.id()));
    };
    // Rows are matched by question id and not by position. If a question moves from place 3 to
    // place 2, its row is kept and update gives it the new number.
    answerRows_->setRows(
        answered, [](const Answered& each) { return each.question.id(); },
        [this, update](const Answered& each) {
            const QString id = each.question.id();
            auto* row = new AnswerRow;
            row->setObjectName(QStringLiteral("quiz.completed.answer.") + id);
            // The click captures the id, which stays true for the row's whole life, whereas its
            // number can change while the row is kept.
            connect(row, &QAbstractButton::clicked, this, [this, id] {
                if (model_)
                    model_->answers().startAnswerReview(id);
            });
            update(*row, each);
            return row;
        },
        update);
}

void QuizAttemptCompletionView::openRetest()
{
    // A press while the sheet is already open does nothing, so its model is not deleted below
    // while in use. The quiz must exist because it is dereferenced when the new model is made.
    if (!model_ || retestSheet_ || !model_->state().quiz)
        return;
    const auto& context = model_->plannedQuizContext();
    const auto& epoch = model_->state().currentAttemptResetEpoch;
    const auto& generation = model_->sessionProgressResetGeneration();
    // A missing epoch or one below 1 becomes 0, while 3 stays 3. The generation keeps the
    // difference between missing and zero: missing stays empty, and a negative value such as -2 is
    // raised to 0.
    const QuizAttemptAuthorityContext authority(
        epoch && *epoch >= 1 ? *epoch : 0,
        generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt);
    // The model from an earlier sheet outlives that sheet and is removed here, when the next one
    // is about to be made. The new model has this view as its parent, so the last one goes with
    // the view.
    delete retestModel_;
    retestModel_ = new NewQuizOnTopicsViewModel(model_->dependencies(), model_->setId(), *model_->state().quiz,
                                                context ? context->planTaskPageIndices : std::nullopt, authority,
                                                inputs_.pendingStore, this);
    // Cleared before the sheet opens. onCreated sets it, and the closing handler reads it, so
    // closing the sheet without creating a quiz reports nothing.
    retestCreated_ = false;
    // Told once the sheet has gone, whatever closed it.
    retestSheet_ = presentTitledSheet(
        this, QStringLiteral("quiz.forkPracticeSheet"), say("New quiz on these topics"),
        new QuizNewQuizSheet({.model = retestModel_, .onCreated = [this] { retestCreated_ = true; }, .close = [this] { retestSheet_.dismiss(); }}),
        [this] {
            // Reads the flag and resets it in one step, so one created quiz is reported at most
            // once.
            if (!std::exchange(retestCreated_, false))
                return;
            // Queued so that the sheet's closing has finished before onCreatedQuiz runs, as that
            // callback may replace this view. Qt drops the queued call if the view is destroyed
            // first.
            QMetaObject::invokeMethod(this, [this] {
                if (inputs_.onCreatedQuiz)
                    inputs_.onCreatedQuiz();
            }, Qt::QueuedConnection);
        });
}

void QuizAttemptCompletionView::updateObjectives()
{
    if (!model_)
        return;
    const auto scoped = model_->objectives().currentCompletionObjectivesState();
    const QString scope = model_->objectives().completionObjectivesScope();
    // isHidden() tells whether the panel itself was hidden, not whether it can be seen: on the
    // Answers tab its page is hidden while the panel may not be. That is why the view's visibility
    // and the chosen tab are checked as well.
    const bool shows = objectives_ && !objectives_->isHidden() && isVisible()
                       && model_->completion().completionTab() == QuizCompletionTab::summary;
    if (!shows) {
        polling_.cancel();
        polling_ = {};
        pollingScope_.clear();
    } else if (pollingScope_ != scope) {
        // Once per scope while the panel shows; the poll's first change comes back here at once.
        polling_.cancel();
        // Noted before the poll starts, since its first change calls back into this method. That
        // inner call finds the scope already matching and goes on to fill the panel; otherwise it
        // would start a second poll.
        pollingScope_ = scope;
        polling_ = model_->objectives().pollCompletionObjectives();
    }
    if (!objectives_ || objectives_->isHidden())
        return;
    const qint64 now = model_->nowMilliseconds();
    // With no state yet for the current scope the panel shows as loading with no objectives. Once
    // there is a state, loading follows its polling flag, so a poll that has ended without
    // objectives stops the loading display.
    objectives_->update({
        .objectives = scoped ? scoped->objectives : std::nullopt,
        .loading = !scoped || scoped->polling,
        .onRetry = {},
        .note = model_->objectives().completionObjectivesNotice(now),
        .noteToCome = model_->objectives().completionObjectivesNoticeToCome(),
    });
}

} // namespace sorvel

