#include "SorvelFeatureQuizzes/QuizAttemptView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QScopedValueRollback>
#include <utility>

#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptHelp.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptNavigation.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptCompletionView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptSetupView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizFooterControls.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizHelpDraftSheet.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizPhotoAnswerSheet.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionScreen.h"
#include "SorvelFeatureQuizzes/Support/QuizViews.h"
#include "moc_QuizAttemptView.cpp"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
using Phase = QuizAttemptPhase;
using Theme::Typography::Design;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using QuizViews::label;
QString say(const char* source) { return QuizViews::text(source); }

bool isQuestionPhase(Phase phase) { return phase == Phase::reviewing || phase == Phase::reviewingAnswers; }

// The footer's glass, which falls back to the surface colour on this desktop.
class FooterBar : public QWidget {
public:
    explicit FooterBar(QWidget* parent = nullptr) : QWidget(parent)
    {
        setGraphicsEffect(new ThemedShadowEffect(Theme::Elevation::medium(), this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 26, 26);
        painter.fillPath(shape, Colors::surface().current());
    }
};

} // namespace

QuizAttemptView::QuizAttemptView(QuizAttemptViewInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs))
{
    model_ = new QuizAttemptViewModel(inputs_.model, this);
    setObjectName(QuizAttemptLooks::screenName(model_->planTaskId()));
    setWindowTitle(QString());
    // The toolbar, the question's bar, the answer and the footer, whatever order they were made in.
    KeyboardConventions::keepTabOrder(this);
    // While its load runs the screen holds the keyboard itself (Tab goes on into its controls) for
    // the page the load ends on; it hands it to none of its controls meanwhile.
    KeyboardConventions::markHoldsKeyboard(this);
    fillWithThemeColor(this, Colors::background());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 0);
    bar->setSpacing(10);
    title_ = label(QString(), TextStyle::body, Colors::textPrimary(), Weight::semibold);
    title_->setObjectName(QStringLiteral("quiz.toolbar.title"));
    title_->setWrap(false);
    title_->setMaximumWidth(230);
    if (inputs_.toolbarLeading)
        bar->addWidget(inputs_.toolbarLeading);
    bar->addWidget(title_, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    home_ = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{});
    home_->setSymbol(QStringLiteral("house"));
    home_->setAccessibleName(say("Home"));
    home_->setObjectName(QStringLiteral("quiz.completed.home"));
    connect(home_, &QAbstractButton::clicked, this, [this] {
        if (inputs_.onBackHome)
            inputs_.onBackHome();
        close();
    });
    ask_ = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{});
    ask_->setSymbol(QStringLiteral("sparkles"));
    ask_->setAccessibleName(say("Ask AI about this question"));
    ask_->setObjectName(QStringLiteral("quiz.toolbar.askAI"));
    connect(ask_, &QAbstractButton::clicked, this, &QuizAttemptView::askAI);
    bar->addWidget(home_);
    bar->addWidget(ask_);
    layout->addLayout(bar);
    toolbarDivider_ = new QWidget;
    toolbarDivider_->setObjectName(QStringLiteral("quiz.toolbar.divider"));
    toolbarDivider_->setFixedHeight(1);
    toolbarDivider_->setAutoFillBackground(true);
    QPalette line = toolbarDivider_->palette();
    line.setColor(QPalette::Window, Colors::border().current());
    toolbarDivider_->setPalette(line);
    toolbarDivider_->hide();
    layout->addWidget(toolbarDivider_);

    // One page per phase, each built once; the setup, the results and the question come with
    // the first attempt that reaches them.
    pages_ = new QStackedWidget;
    pages_->setObjectName(QStringLiteral("quiz.pages"));
    layout->addWidget(pages_, 1);

    loadingPage_ = new QWidget;
    loadingPage_->setObjectName(QStringLiteral("quiz.loading"));
    {
        auto* column = new QVBoxLayout(loadingPage_);
        column->addStretch(1);
        column->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, Colors::textSecondary()), 0,
                          Qt::AlignHCenter);
        auto* title = label(say("Loading quiz..."), TextStyle::footnote, Colors::textSecondary());
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title);
        column->addStretch(1);
    }
    pages_->addWidget(loadingPage_);
    errorPage_ = buildErrorPage();
    pages_->addWidget(errorPage_);
    autoStartPage_ = buildAutoStartPage();
    pages_->addWidget(autoStartPage_);

    // The question under its bar, the footer floating at its foot.
    questionPage_ = new QWidget;
    questionPage_->setObjectName(QStringLiteral("quiz.questionPage"));
    auto* questionColumn = new QVBoxLayout(questionPage_);
    questionColumn->setContentsMargins(0, 0, 0, 0);
    questionColumn->setSpacing(0);
    footerBar_ = new FooterBar;
    footerBar_->setObjectName(QStringLiteral("quiz.footerBar"));
    auto* footerColumn = new QVBoxLayout(footerBar_);
    footerColumn->setContentsMargins(16, 10, 16, 10);
    footerColumn->setSpacing(10);
    footerNotice_ = label(QString(), TextStyle::caption, Colors::warning());
    footerNotice_->setObjectName(QStringLiteral("quiz.footer.notice"));
    footerColumn->addWidget(footerNotice_);
    footer_ = new QuizFooterControls(model_);
    // A footer button turned off under the keyboard (Sure while its answer is saved) hands it to
    // what the learner acts on next, not to the button beside it.
    KeyboardConventions::setSuccessor(footer_, [this] { return landingTarget(); });
    footerColumn->addWidget(footer_);
    // The answer review is read over the results: Escape goes back to them, as Done does.
    KeyboardConventions::escapeGoesBack(questionPage_, footer_->findChild<SorvelButton*>(QStringLiteral("quiz.footer.done")));
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(10, 0, 10, 6);
    footerRow->addWidget(footerBar_);
    questionColumn->addLayout(footerRow);
    pages_->addWidget(questionPage_);
    pages_->setCurrentWidget(loadingPage_);
    // A page that does not scroll shows no divider; one that does says so as it shows.
    connect(pages_, &QStackedWidget::currentChanged, toolbarDivider_, &QWidget::hide);

    connect(model_, &QuizAttemptViewModel::changed, this, &QuizAttemptView::render);
    render();
}

QuizAttemptView::~QuizAttemptView()
{
    importSleep_.cancel();
    retrySleep_.cancel();
}

void QuizAttemptView::close()
{
    photoSheet_.dismiss();
    if (inputs_.dismiss)
        inputs_.dismiss();
}

void QuizAttemptView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        // The screen opens: the keyboard waits on it (Tab goes on into its controls) and lands on
        // the main control of the phase the load ends on, unless it moved meanwhile.
        if (!std::exchange(landed_, true))
            KeyboardConventions::landIn(this, this);
        const QPointer<QuizAttemptView> self(this);
        model_->loading().load([self] {
            if (self)
                self->afterLoad();
        });
    }
    model_->clocks().resumeTiming();
    if (std::exchange(renderPending_, false))
        render();
    restartImportPolling();
    restartCompletionRetry();
}

void QuizAttemptView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (isVisible())
        return;
    // The pause changes nothing the learner sees, and a hide may come from the window's teardown,
    // whose half-deleted widgets a render would reparent focus among: drawn again when shown.
    {
        const QScopedValueRollback holding(renderHeld_, true);
        model_->clocks().pauseTiming();
    }
    ++importGeneration_;
    importSleep_.cancel();
    ++retryGeneration_;
    retrySleep_.cancel();
}

void QuizAttemptView::setApplicationActive(bool active)
{
    if (!active) {
        model_->clocks().pauseTiming();
        return;
    }
    model_->clocks().resumeTiming();
    if (model_->state().completionPendingSync)
        model_->navigation().resumeCompletionIfNeeded();
}

void QuizAttemptView::askAI()
{
    const std::optional<QuizQuestionHelpRequest> request = QuizAttemptHelp::request(*model_);
    if (!request)
        return;
    if (inputs_.onAskAI) {
        inputs_.onAskAI(*request);
        return;
    }
    if (helpSheet_)
        return;
    helpSheet_ = presentTitledSheet(this, QStringLiteral("quiz.helpDraftSheet"), say("Ask AI draft"),
                                    new QuizHelpDraftSheet(*request, inputs_.model.dependencies.clipboard, [this] { helpSheet_.dismiss(); }));
}

void QuizAttemptView::afterLoad()
{
    checkSourceFile();
    if (didPresentInitialPhotoAnswer_ || !inputs_.photoAnswerQuestionId)
        return;
    const QString id = text::trimmed(*inputs_.photoAnswerQuestionId);
    if (id.isEmpty())
        return;
    didPresentInitialPhotoAnswer_ = true;
    openPhotoAnswer(id);
}

void QuizAttemptView::openPhotoAnswer(const QString& questionId)
{
    const std::optional<QuizQuestion::LongAnswer> question = model_->navigation().openPhotoAnswer(questionId);
    if (!question || photoSheet_)
        return;
    QString folder = inputs_.photoAnswerFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/photo-answers");
    photoSheet_ = presentTitledSheet(this, QStringLiteral("quiz.photoAnswerSheet"), say("Photo answer"),
                                     new QuizPhotoAnswerSheet({.model = model_,
                                                               .questionText = question->question,
                                                               .folder = folder,
                                                               .random = inputs_.model.random,
                                                               .close = [this] { photoSheet_.dismiss(); }}));
}

void QuizAttemptView::checkSourceFile()
{
    const auto& quiz = model_->state().quiz;
    const std::optional<QString> hash = model_->isImportedQuiz() && quiz ? quiz->fileHash : std::nullopt;
    if (hash == checkedFileHash_)
        return;
    checkedFileHash_ = hash;
    if (!hash || hash->isEmpty() || !inputs_.sourceFileExists)
        return;
    const QPointer<QuizAttemptView> self(this);
    inputs_.sourceFileExists(*hash, [self, hash](bool exists) {
        if (!self || self->checkedFileHash_ != hash)
            return;
        self->sourceFileRemoved_ = !exists;
        self->render();
    });
}

namespace {

// The controls under `root` that Tab stops at, in the order they were made (which is the order
// they are shown in); a scroll area is no stop of its own, a text box is.
QList<QWidget*> tabStops(QWidget* root)
{
    QList<QWidget*> stops;
    if (!root)
        return stops;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // A run's buttons all stand in the chain, in order: Tab stops only on the one it holds.
        if (!((widget->focusPolicy() & Qt::TabFocus) || KeyboardConventions::rowsOneTabStopOf(widget)) || widget->focusProxy())
            continue;
        if (widget->inherits("QAbstractScrollArea") && !widget->inherits("QPlainTextEdit") && !widget->inherits("QTextEdit"))
            continue;
        stops << widget;
    }
    return stops;
}

// A control that can take the keyboard now or once shown: a control just made is shown on the next
// turn of the event loop, and Qt hands it a focus given before then as it shows.
bool takesFocus(const QWidget* widget)
{
    if (!widget || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (up->isHidden() && (up->testAttribute(Qt::WA_WState_ExplicitShowHide) || up->isWindow()))
            return false;
        if (up->isWindow())
            break;
    }
    return true;
}

} // namespace

void QuizAttemptView::render()
{
    if (renderHeld_) {
        renderPending_ = true;
        return;
    }
    // A change the drawing itself brings about (the results asking for the next task) is drawn
    // once this drawing is done, with the keyboard as the learner left it.
    if (rendering_) {
        renderAgain_ = true;
        return;
    }
    const QScopedValueRollback rendering(rendering_, true);
    QWidget* focused = QApplication::focusWidget();
    const bool inPages = focused && pages_->isAncestorOf(focused);
    do {
        renderAgain_ = false;
        QWidget* page = renderPhase();
        renderChrome();
        // The results open at their top, the score in view, wherever the keyboard lands on them
        // (their next step may lie below the fold of a short window); back from an answer they
        // keep their place, at the answer the learner opened.
        if (page == completionPage_ && pages_->currentWidget() != completionPage_ && !reviewOpener_)
            KeyboardConventions::holdTopAsItOpens(completedScroll_);
        KeyboardConventions::showPage(pages_, page);
        arrangeKeyboard();
    } while (renderAgain_);
    const auto& state = model_->state();
    if (state.phase != Phase::loading || pages_->currentWidget() == loadingPage_)
        shownPhase_ = state.phase == Phase::reviewingAnswers ? Phase::reviewing : state.phase;
    const Step step{.phase = shownPhase_,
                    .questionId = isQuestionPhase(state.phase) ? state.currentQuestionId : std::nullopt,
                    .revealed = isQuestionPhase(state.phase) && model_->navigation().isAnswerLocked(state.currentQuestionId)};
    const bool moved = step_ && *step_ != step;
    const Step previous = step_.value_or(step);
    step_ = step;
    // The learner moved the attempt on from inside it (Start, Sure, Next, Done, an answer of the
    // results, the time running out under them): the keyboard goes to what they act on next. A
    // keyboard elsewhere (the toolbar, another screen) stays where it is.
    // The program moves it, so the ring shows where it went, whatever the learner's last input.
    const auto give = [](QWidget* target) { KeyboardConventions::giveKeyboardWithRing(target); };
    if (moved && inPages && isVisible()) {
        // The answer review goes back to the answer it was opened from.
        if (step_->phase == Phase::reviewing && previous.phase == Phase::completed && completionPage_
            && completionPage_->isAncestorOf(focused))
            reviewOpener_ = focused;
        if (step.phase == Phase::completed && reviewOpener_ && reviewOpener_->isVisible() && reviewOpener_->isEnabled()) {
            give(std::exchange(reviewOpener_, nullptr));
        } else if (step.phase == Phase::completed && completion_) {
            // The results' next step may come later, once the plan's next task is known: it takes
            // the keyboard then, unless the learner moved it meanwhile.
            if (QWidget* next = KeyboardConventions::landingIn(completionPage_))
                give(next);
            else {
                KeyboardConventions::landIn(completionPage_, completion_->restartRow());
                give(completion_->restartRow());
            }
        } else if (QWidget* target = landingTarget()) {
            give(target);
        }
    }
    // The screen still holds the keyboard it took as it opened (nobody moved it since): the load
    // has ended on a page, whose main control takes it now; the results' next step may come later
    // and take it then.
    if (QApplication::focusWidget() == this && pages_->currentWidget() != loadingPage_) {
        if (step.phase == Phase::completed && completion_ && !KeyboardConventions::landingIn(completionPage_))
            KeyboardConventions::landIn(completionPage_, completion_->restartRow());
        else if (QWidget* target = landingTarget())
            target->setFocus(Qt::OtherFocusReason);
    }
    // A control of the attempt that went off or away with the keyboard (Sure while its answer is
    // saved) hands it to what the learner acts on next, else to the footer that holds it meanwhile:
    // Qt would pass it on to the toolbar.
    if (QWidget* now = QApplication::focusWidget(); inPages && isVisible() && !(now && pages_->isAncestorOf(now))) {
        if (QWidget* target = landingTarget())
            give(target);
        else if (pages_->currentWidget() == questionPage_)
            footer_->setFocus(Qt::OtherFocusReason);
    }
    checkSourceFile();
    const QString key = model_->imports().importRequestId().value_or(QString()) + QLatin1Char(':') +
                        (model_->imports().importRetryPosting() ? QStringLiteral("true") : QStringLiteral("false"));
    if (key != importKey_) {
        importKey_ = key;
        if (isVisible())
            restartImportPolling();
    }
    if (retryKey_ != model_->state().completionPendingSync) {
        retryKey_ = model_->state().completionPendingSync;
        if (isVisible())
            restartCompletionRetry();
    }
}

void QuizAttemptView::arrangeKeyboard()
{
    QList<QWidget*> order;
    const auto add = [&order](const QList<QWidget*>& more) {
        for (QWidget* widget : more)
            if (widget && !order.contains(widget))
                order << widget;
    };
    add({inputs_.toolbarLeading, home_, ask_});
    if (question_ && pages_->currentWidget() == questionPage_) {
        add(tabStops(question_->header()));
        add(tabStops(question_));
        add(footer_->keyboardOrder());
    } else {
        add(tabStops(pages_->currentWidget()));
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget* QuizAttemptView::landingTarget() const
{
    const auto usable = [](QWidget* widget) { return widget && widget->isVisible() && widget->isEnabled() ? widget : nullptr; };
    switch (model_->state().phase) {
    case Phase::loading:
        return nullptr;
    case Phase::error:
        return usable(errorRetry_) ? errorRetry_ : usable(errorBack_);
    case Phase::preparation:
        return setup_ ? usable(setup_->startButton()) : nullptr;
    case Phase::autoStarting:
        return usable(autoStartCancel_);
    case Phase::reviewing:
    case Phase::reviewingAnswers:
        if (question_ && usable(question_->answerControl()))
            return question_->answerControl();
        return usable(footer_->mainButton());
    case Phase::completed:
        return completionPage_ ? KeyboardConventions::landingIn(completionPage_) : nullptr;
    }
    return nullptr;
}

void QuizAttemptView::renderChrome()
{
    const auto& state = model_->state();
    title_->setText(QuizAttemptLooks::quizTitle(*model_));
    title_->setAccessibleName(QuizAttemptLooks::quizTitle(*model_));
    // A read again keeps the chrome of the page that stays meanwhile.
    const Phase shown = state.phase == Phase::loading && pages_->currentWidget() != loadingPage_ ? shownPhase_ : state.phase;
    home_->setVisible(shown == Phase::completed);
    const bool asking = isQuestionPhase(shown);
    ask_->setVisible(asking);
    footerBar_->setVisible(asking);
    if (asking) {
        footerNotice_->setVisible(state.planCompletionError.has_value());
        footerNotice_->setText(state.planCompletionError.value_or(QString()));
        footer_->refresh();
    }
}

QWidget* QuizAttemptView::renderPhase()
{
    const auto& state = model_->state();
    switch (state.phase) {
    case Phase::loading:
        // Read again (a link to it followed, Try again): what shows stays until the read ends.
        return pages_->currentWidget();
    case Phase::error:
        updateErrorPage();
        return errorPage_;
    case Phase::preparation:
        if (!setup_)
            buildSetupPage();
        setup_->refresh();
        return setupPage_;
    case Phase::autoStarting:
        updateAutoStartPage();
        return autoStartPage_;
    case Phase::reviewing:
    case Phase::reviewingAnswers: {
        if (!question_) {
            const QPointer<QuizAttemptView> self(this);
            QuizQuestionHeaderBar::Actions header{
                .exit = [self] {
                    if (self)
                        self->close();
                },
                .openSource = {},
                .askAI = [self] {
                    if (self)
                        self->askAI();
                },
            };
            if (inputs_.onOpenPdfSource)
                header.openSource = [self](const QuizPdfSourceRequest& request) {
                    if (self && self->inputs_.onOpenPdfSource)
                        self->inputs_.onOpenPdfSource(request);
                };
            question_ = new QuizQuestionScreen({.model = model_, .imageSource = inputs_.imageSource, .header = header});
            static_cast<QVBoxLayout*>(questionPage_->layout())->insertWidget(0, question_, 1);
        }
        question_->refresh(sourceFileRemoved_);
        if (pages_->currentWidget() != questionPage_)
            model_->logLaunchMilestone(QStringLiteral("quiz.launch.question_visible"));
        return questionPage_;
    }
    case Phase::completed:
        if (!completion_)
            buildCompletionPage();
        completion_->refresh();
        return completionPage_;
    }
    return loadingPage_;
}

void QuizAttemptView::buildSetupPage()
{
    setup_ = new QuizAttemptSetupView(model_);
    QScrollArea* scroll = QuizViews::scrolling(setup_);
    scroll->setObjectName(QStringLiteral("quiz.setupScroll"));
    // Its bar lies over the setup's margin: the setup keeps its width when the timer row
    // makes it scroll.
    overlayScrollBar(scroll, QStringLiteral("quiz.setupScroll.bar"));
    dividesWhenScrolled(scroll);
    // Start under the scrolling setup, in view whatever the setup shows.
    setupPage_ = new QWidget;
    auto* column = new QVBoxLayout(setupPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(setup_->startBar());
    KeyboardConventions::markLanding(setup_->startButton());
    pages_->addWidget(setupPage_);
}

void QuizAttemptView::buildCompletionPage()
{
    completion_ = new QuizAttemptCompletionView({.model = model_,
                                                 .onContinueStudying = inputs_.onContinueStudying,
                                                 .onCreatedQuiz = [self = QPointer(this)] {
                                                     if (self)
                                                         self->close();
                                                 },
                                                 .pendingStore = inputs_.pendingStore});
    QScrollArea* scroll = QuizViews::scrolling(completion_);
    scroll->setObjectName(QStringLiteral("quiz.completedScroll"));
    completedScroll_ = scroll;
    dividesWhenScrolled(scroll);
    // The tabs over the scrolling results: never cut under the top bar.
    completionPage_ = new QWidget;
    auto* column = new QVBoxLayout(completionPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(completion_->tabsBar());
    column->addWidget(scroll, 1);
    pages_->addWidget(completionPage_);
}

void QuizAttemptView::dividesWhenScrolled(QScrollArea* scroll)
{
    // Only the page shown divides: another page's scroll position says nothing of it.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, toolbarDivider_, [this, scroll](int value) {
        if (pages_->currentWidget() && (pages_->currentWidget() == scroll || pages_->currentWidget()->isAncestorOf(scroll)))
            toolbarDivider_->setVisible(value > 0);
    });
    connect(pages_, &QStackedWidget::currentChanged, scroll, [this, scroll] {
        if (pages_->currentWidget() && (pages_->currentWidget() == scroll || pages_->currentWidget()->isAncestorOf(scroll)))
            toolbarDivider_->setVisible(scroll->verticalScrollBar()->value() > 0);
    });
}

QWidget* QuizAttemptView::buildErrorPage()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(label(say("Couldn’t open this quiz"), TextStyle::title2, Colors::textPrimary(), Weight::bold));
    errorMessage_ = label(QString(), TextStyle::footnote, Colors::destructive());
    errorMessage_->setObjectName(QStringLiteral("quiz.error.message"));
    column->addWidget(errorMessage_);
    errorRetry_ = new SorvelButton(say("Try again"), SorvelPrimaryButtonStyle{});
    errorRetry_->setObjectName(QStringLiteral("quiz.error.retry"));
    connect(errorRetry_, &QAbstractButton::clicked, this, [this] { model_->loading().load(); });
    column->addWidget(errorRetry_);
    errorBack_ = new SorvelButton(say("Back to quizzes"), SorvelSecondaryButtonStyle{});
    errorBack_->setObjectName(QStringLiteral("quiz.error.back"));
    connect(errorBack_, &QAbstractButton::clicked, this, &QuizAttemptView::close);
    column->addWidget(errorBack_);
    KeyboardConventions::markLanding(errorRetry_);
    KeyboardConventions::markLanding(errorBack_);
    auto* panel = sorvelPanel(body, 24);
    panel->setObjectName(QStringLiteral("quiz.error"));
    auto* outer = new QWidget;
    auto* outerColumn = new QVBoxLayout(outer);
    outerColumn->setContentsMargins(24, 24, 24, 24);
    outerColumn->addWidget(panel);
    outerColumn->addStretch(1);
    return outer;
}

void QuizAttemptView::updateErrorPage()
{
    errorMessage_->setText(model_->state().errorMessage.value_or(say("The app could not load the quiz.")));
    errorRetry_->setVisible(model_->loading().canRetryLoad());
}

QWidget* QuizAttemptView::buildAutoStartPage()
{
    auto* header = new QWidget;
    auto* top = new QHBoxLayout(header);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(10);
    auto* icon = new SymbolView(QStringLiteral("book.closed"), [] {
        return Theme::Typography::font(TextStyle::title2, Design::default_, Weight::semibold);
    }, Colors::accentText());
    icon->setFixedSize(44, 44);
    top->addWidget(icon);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    autoStartSeconds_ = label(QString(), TextStyle::caption, Colors::accentText(), Weight::semibold);
    autoStartSeconds_->setObjectName(QStringLiteral("quiz.autoStart.seconds"));
    titles->addWidget(autoStartSeconds_);
    autoStartTitle_ = label(QString(), TextStyle::title3, Colors::textPrimary(), Weight::semibold);
    autoStartTitle_->setMaximumLines(2);
    titles->addWidget(autoStartTitle_);
    top->addLayout(titles, 1);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    auto* block = new QVBoxLayout;
    block->setSpacing(10);
    block->addWidget(header);
    autoStartCount_ = label(QString(), TextStyle::subheadline, Colors::textSecondary());
    block->addWidget(autoStartCount_);
    column->addLayout(block);
    autoStartProgress_ = new QProgressBar;
    autoStartProgress_->setObjectName(QStringLiteral("quiz.autoStart.progress"));
    autoStartProgress_->setRange(0, 1000);
    autoStartProgress_->setTextVisible(false);
    autoStartProgress_->setFixedHeight(6);
    column->addWidget(autoStartProgress_);
    autoStartCancel_ = new SorvelButton(say("Cancel to change settings"), SorvelSecondaryButtonStyle{});
    autoStartCancel_->setObjectName(QStringLiteral("quiz.autoStart.cancel"));
    connect(autoStartCancel_, &QAbstractButton::clicked, this, [this] { model_->loading().cancelAutoStart(); });
    KeyboardConventions::markLanding(autoStartCancel_);
    column->addWidget(autoStartCancel_);
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("quiz.autoStart"));
    auto* outer = new QVBoxLayout(card);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    outer->addWidget(sorvelPanel(body, 24));
    outer->addStretch(1);
    return card;
}

void QuizAttemptView::updateAutoStartPage()
{
    const qint64 seconds = model_->loading().autoStartSecondsRemaining();
    autoStartSeconds_->setText(
        QCoreApplication::translate("Quizzes", "Starting in %Lns", nullptr, pluralCount(seconds)));
    autoStartTitle_->setText(QuizAttemptLooks::quizTitle(*model_));
    autoStartCount_->setText(QCoreApplication::translate(
        "Quizzes", "%Ln questions", nullptr, pluralCount(model_->orderedQuestions().size())));
    autoStartProgress_->setValue(int(std::lround(QuizAttemptLooks::autoStartFraction(seconds) * 1000)));
}

void QuizAttemptView::restartImportPolling()
{
    importSleep_.cancel();
    pollImport(++importGeneration_);
}

void QuizAttemptView::pollImport(quint64 generation)
{
    if (generation != importGeneration_ || !isVisible() || model_->imports().importRetryPosting()
        || !model_->imports().importRequestId())
        return;
    const QPointer<QuizAttemptView> self(this);
    model_->imports().checkImportRetryStatus([self, generation] {
        if (!self || generation != self->importGeneration_)
            return;
        self->importSleep_ = runTask(
            self.data(), [clock = self->inputs_.model.clock] { clock->sleep(std::chrono::seconds(2)); },
            [self, generation] {
                if (self)
                    self->pollImport(generation);
            },
            "quiz.import.poll");
    });
}

void QuizAttemptView::restartCompletionRetry()
{
    retrySleep_.cancel();
    retryCompletion(++retryGeneration_);
}

void QuizAttemptView::retryCompletion(quint64 generation)
{
    if (generation != retryGeneration_ || !isVisible() || !model_->state().completionPendingSync)
        return;
    const QPointer<QuizAttemptView> self(this);
    retrySleep_ = runTask(
        this, [clock = inputs_.model.clock] { clock->sleep(std::chrono::seconds(5)); },
        [self, generation] {
            if (!self || generation != self->retryGeneration_)
                return;
            // Only on the completion screen and only when no recording runs (the model checks).
            self->model_->navigation().resumeCompletionIfNeeded();
            self->retryCompletion(generation);
        },
        "quiz.completion.retry.wait");
}

} // namespace sorvel

