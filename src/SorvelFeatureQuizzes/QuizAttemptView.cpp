#include "SorvelFeatureQuizzes/QuizAttemptView.h"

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
#include <QDialog>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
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

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_, 1);

    footerBar_ = new FooterBar;
    footerBar_->setObjectName(QStringLiteral("quiz.footerBar"));
    auto* footerColumn = new QVBoxLayout(footerBar_);
    footerColumn->setContentsMargins(16, 10, 16, 10);
    footerColumn->setSpacing(10);
    footerNotice_ = label(QString(), TextStyle::caption, Colors::warning());
    footerNotice_->setObjectName(QStringLiteral("quiz.footer.notice"));
    footerColumn->addWidget(footerNotice_);
    footer_ = new QuizFooterControls(model_);
    footerColumn->addWidget(footer_);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(10, 0, 10, 6);
    footerRow->addWidget(footerBar_);
    layout->addLayout(footerRow);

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
    if (auto* sheet = qobject_cast<QDialog*>(photoSheet_.data()))
        sheet->reject();
    if (inputs_.dismiss)
        inputs_.dismiss();
}

void QuizAttemptView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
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
    helpSheet_ = QuizViews::openSheet(this, QStringLiteral("quiz.helpDraftSheet"), say("Ask AI draft"), QSize(520, 480),
                                      [&](std::function<void()> close) {
                                          return new QuizHelpDraftSheet(*request, inputs_.model.dependencies.clipboard,
                                                                        std::move(close));
                                      });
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
    photoSheet_ = QuizViews::openSheet(this, QStringLiteral("quiz.photoAnswerSheet"), say("Photo answer"),
                                       QSize(560, 520), [&](std::function<void()> close) {
                                           return new QuizPhotoAnswerSheet({.model = model_,
                                                                            .questionText = question->question,
                                                                            .folder = folder,
                                                                            .random = inputs_.model.random,
                                                                            .close = std::move(close)});
                                       });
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
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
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
    QWidget* focused = QApplication::focusWidget();
    const bool focusInside = focused && isAncestorOf(focused);
    const QString focusedName = focusInside ? focused->objectName() : QString();
    const QPointer<QWidget> focusedWidget = focusInside ? focused : nullptr;
    renderPhase();
    renderChrome();
    arrangeKeyboard();
    const auto& state = model_->state();
    const Landing landing{.phase = state.phase == Phase::reviewingAnswers ? Phase::reviewing : state.phase,
                          .questionId = isQuestionPhase(state.phase) ? state.currentQuestionId : std::nullopt,
                          .revealed = isQuestionPhase(state.phase) && model_->navigation().isAnswerLocked(state.currentQuestionId)};
    // Where the learner has taken the keyboard on the screen it last landed on.
    if (landed_ && landed_ == keyboardLanded_ && !focusedName.isEmpty())
        learnersPlace_ = focusedName;
    // That screen shown again (the finished attempt read once more): the keyboard stays where the
    // learner took it, or goes back to that control, rather than land again.
    const bool shownAgain = landed_ != landing && landing == keyboardLanded_;
    const bool moved = landed_ != landing && !shownAgain;
    landed_ = landing;
    if (moved)
        landingTries_ = 0;
    if (shownAgain)
        landingPending_ = false;
    // Once the new controls are shown: a widget takes the focus only then.
    postCall(this, [self = QPointer(this), focusedName, focusedWidget, moved, shownAgain] {
        if (!self)
            return;
        // Only a control the redraw took away gives its focus back; one still there lost it to the learner.
        const bool takenAway = !focusedName.isEmpty() && (!focusedWidget || !takesFocus(focusedWidget));
        QWidget* now = QApplication::focusWidget();
        if (shownAgain && !(now && now->isVisible()))
            self->keepKeyboard(self->learnersPlace_, false);
        else
            self->keepKeyboard(takenAway ? focusedName : QString(), moved);
    });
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
    if (question_) {
        add(tabStops(question_->header()));
        add(tabStops(question_));
        add(footer_->keyboardOrder());
    } else {
        add(tabStops(phaseWidget_));
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QWidget* QuizAttemptView::landingTarget() const
{
    const auto first = [this](std::initializer_list<const char*> names) -> QWidget* {
        for (const char* name : names)
            for (QWidget* widget : findChildren<QWidget*>(QString::fromLatin1(name)))
                if (takesFocus(widget))
                    return widget;
        return nullptr;
    };
    switch (model_->state().phase) {
    case Phase::loading:
        return nullptr;
    case Phase::error:
        return first({"quiz.error.retry", "quiz.error.back"});
    case Phase::preparation:
        return first({"quiz.setup.start"});
    case Phase::autoStarting:
        return first({"quiz.autoStart.cancel"});
    case Phase::reviewing:
    case Phase::reviewingAnswers:
        if (question_ && takesFocus(question_->answerControl()))
            return question_->answerControl();
        return takesFocus(footer_->mainButton()) ? footer_->mainButton() : nullptr;
    case Phase::completed:
        return first({"quiz.completed.continue", "quiz.completed.restart", "quiz.completed.tabs"});
    }
    return nullptr;
}

void QuizAttemptView::keepKeyboard(const QString& focusedName, bool moved)
{
    if (!isVisible())
        return;
    const QWidget* focused = QApplication::focusWidget();
    if (!moved && !landingPending_) {
        // Nothing taken away: nothing to mend. Taken away by a rebuild (Qt then hands the focus to
        // the next control, anywhere): the control of that name again, else the landing control.
        if (focusedName.isEmpty())
            return;
        for (QWidget* again : findChildren<QWidget*>(focusedName))
            if (takesFocus(again)) {
                again->setFocus(Qt::OtherFocusReason);
                return;
            }
    }
    if (QWidget* target = landingTarget()) {
        landingPending_ = false;
        keyboardLanded_ = landed_;
        // The results' next step may come later, once the plan's next task is known: it takes the
        // keyboard then, unless the learner moved it meanwhile.
        if (model_->state().phase == Phase::completed && completion_)
            KeyboardConventions::landIn(completion_, target);
        else
            target->setFocus(Qt::OtherFocusReason);
        return;
    }
    // What it lands on may not be shown yet (a results screen fills in as it learns the next
    // step): it is tried again for a few turns of the event loop, and at the next redraw.
    landingPending_ = true;
    if (landingTries_++ < 20)
        postCall(this, [self = QPointer(this)] {
            if (self && self->landingPending_)
                self->keepKeyboard(QString(), true);
        });
}

void QuizAttemptView::renderChrome()
{
    const auto& state = model_->state();
    title_->setText(QuizAttemptLooks::quizTitle(*model_));
    title_->setAccessibleName(QuizAttemptLooks::quizTitle(*model_));
    home_->setVisible(state.phase == Phase::completed);
    const bool asking = isQuestionPhase(state.phase);
    ask_->setVisible(asking);
    footerBar_->setVisible(asking);
    if (asking) {
        footerNotice_->setVisible(state.planCompletionError.has_value());
        footerNotice_->setText(state.planCompletionError.value_or(QString()));
        footer_->refresh();
    }
}

void QuizAttemptView::renderPhase()
{
    const auto& state = model_->state();
    // The two question phases share one screen.
    const Phase shown = state.phase == Phase::reviewingAnswers ? Phase::reviewing : state.phase;
    if (renderedPhase_ == shown && phaseWidget_) {
        if (question_)
            question_->refresh(sourceFileRemoved_);
        if (setup_)
            setup_->refresh();
        if (completion_)
            completion_->refresh();
        if (shown == Phase::error || shown == Phase::autoStarting) {
            // Small, with nothing to keep: drawn again.
        } else {
            return;
        }
    }
    renderedPhase_ = shown;
    toolbarDivider_->hide();
    question_ = nullptr;
    setup_ = nullptr;
    completion_ = nullptr;
    QuizViews::clear(content_);
    switch (shown) {
    case Phase::loading: {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("quiz.loading"));
        auto* column = new QVBoxLayout(box);
        column->addStretch(1);
        column->addWidget(new ActivityIndicator(ActivityIndicator::Size::regular, Colors::textSecondary()), 0,
                          Qt::AlignHCenter);
        auto* title = label(say("Loading quiz..."), TextStyle::footnote, Colors::textSecondary());
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title);
        column->addStretch(1);
        phaseWidget_ = box;
        break;
    }
    case Phase::error: {
        auto* outer = new QWidget;
        auto* column = new QVBoxLayout(outer);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(errorPanel());
        column->addStretch(1);
        phaseWidget_ = outer;
        break;
    }
    case Phase::preparation: {
        setup_ = new QuizAttemptSetupView(model_);
        QScrollArea* scroll = QuizViews::scrolling(setup_);
        scroll->setObjectName(QStringLiteral("quiz.setupScroll"));
        // Its bar lies over the setup's margin: the setup keeps its width when the timer row
        // makes it scroll.
        overlayScrollBar(scroll, QStringLiteral("quiz.setupScroll.bar"));
        dividesWhenScrolled(scroll);
        // Start under the scrolling setup, in view whatever the setup shows.
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(scroll, 1);
        column->addWidget(setup_->startBar());
        phaseWidget_ = page;
        break;
    }
    case Phase::autoStarting: {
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
        auto* seconds
            = label(QCoreApplication::translate(
                        "Quizzes", "Starting in %Lns", nullptr,
                        int(std::clamp<qint64>(model_->loading().autoStartSecondsRemaining(), INT_MIN, INT_MAX))),
                    TextStyle::caption, Colors::accentText(), Weight::semibold);
        seconds->setObjectName(QStringLiteral("quiz.autoStart.seconds"));
        titles->addWidget(seconds);
        auto* title
            = label(QuizAttemptLooks::quizTitle(*model_), TextStyle::title3, Colors::textPrimary(), Weight::semibold);
        title->setMaximumLines(2);
        titles->addWidget(title);
        top->addLayout(titles, 1);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(24);
        auto* block = new QVBoxLayout;
        block->setSpacing(10);
        block->addWidget(header);
        block->addWidget(
            label(QCoreApplication::translate("Quizzes", "%Ln questions", nullptr,
                                              int(std::min<qsizetype>(model_->orderedQuestions().size(), INT_MAX))),
                  TextStyle::subheadline, Colors::textSecondary()));
        column->addLayout(block);
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("quiz.autoStart.progress"));
        bar->setRange(0, 1000);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setValue(int(
            std::lround(QuizAttemptLooks::autoStartFraction(model_->loading().autoStartSecondsRemaining()) * 1000)));
        column->addWidget(bar);
        auto* cancel = new SorvelButton(say("Cancel to change settings"), SorvelSecondaryButtonStyle{});
        cancel->setObjectName(QStringLiteral("quiz.autoStart.cancel"));
        connect(cancel, &QAbstractButton::clicked, this, [this] { model_->loading().cancelAutoStart(); });
        column->addWidget(cancel);
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("quiz.autoStart"));
        auto* outer = new QVBoxLayout(card);
        outer->setContentsMargins(24, 24, 24, 24);
        outer->addStretch(1);
        outer->addWidget(sorvelPanel(body, 24));
        outer->addStretch(1);
        phaseWidget_ = card;
        break;
    }
    case Phase::reviewing:
    case Phase::reviewingAnswers: {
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
        question_->refresh(sourceFileRemoved_);
        phaseWidget_ = question_;
        model_->logLaunchMilestone(QStringLiteral("quiz.launch.question_visible"));
        break;
    }
    case Phase::completed: {
        completion_ = new QuizAttemptCompletionView({.model = model_,
                                                     .onContinueStudying = inputs_.onContinueStudying,
                                                     .onCreatedQuiz = [self = QPointer(this)] {
                                                         if (self)
                                                             self->close();
                                                     },
                                                     .pendingStore = inputs_.pendingStore});
        QScrollArea* scroll = QuizViews::scrolling(completion_);
        scroll->setObjectName(QStringLiteral("quiz.completedScroll"));
        dividesWhenScrolled(scroll);
        phaseWidget_ = scroll;
        break;
    }
    }
    content_->addWidget(phaseWidget_);
}

void QuizAttemptView::dividesWhenScrolled(QScrollArea* scroll)
{
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, toolbarDivider_,
            [divider = toolbarDivider_](int value) { divider->setVisible(value > 0); });
}

QWidget* QuizAttemptView::errorPanel()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(label(say("Couldn’t open this quiz"), TextStyle::title2, Colors::textPrimary(), Weight::bold));
    auto* message = label(model_->state().errorMessage.value_or(say("The app could not load the quiz.")),
                          TextStyle::footnote, Colors::destructive());
    message->setObjectName(QStringLiteral("quiz.error.message"));
    column->addWidget(message);
    if (model_->loading().canRetryLoad()) {
        auto* retry = new SorvelButton(say("Try again"), SorvelPrimaryButtonStyle{});
        retry->setObjectName(QStringLiteral("quiz.error.retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] { model_->loading().load(); });
        column->addWidget(retry);
    }
    auto* back = new SorvelButton(say("Back to quizzes"), SorvelSecondaryButtonStyle{});
    back->setObjectName(QStringLiteral("quiz.error.back"));
    connect(back, &QAbstractButton::clicked, this, &QuizAttemptView::close);
    column->addWidget(back);
    auto* panel = sorvelPanel(body, 24);
    panel->setObjectName(QStringLiteral("quiz.error"));
    return panel;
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

