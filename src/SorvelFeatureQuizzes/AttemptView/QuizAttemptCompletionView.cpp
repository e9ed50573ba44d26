#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptCompletionView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Elevation.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureQuizzes/Attempt/NewQuizOnTopics.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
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
#include <QDialog>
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

// One row of the next steps: an icon tile, title and subtitle, a chevron; the recommended one on
// the sheen.
SorvelButton* nextStepRow(const QString& icon, bool brand, const QString& title, const QString& subtitle,
                          bool highlighted, bool disabled)
{
    auto* button = new SorvelButton(QString(), [highlighted, disabled](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.padding = QMarginsF(16, 16, 16, 16);
        look.fullWidth = true;
        look.shape = SorvelShape::roundedRect(0);
        look.rectangularFill = true;
        look.fill = highlighted ? Colors::accentTint().opacity(disabled ? 0.5 : 1.0) : Colors::surface();
        return look;
    });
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
    auto* second = label(subtitle, TextStyle::caption, highlighted ? Colors::accentText() : Colors::textSecondary());
    second->setMaximumLines(2);
    stackOf(texts)->addWidget(second);
    row->addWidget(texts, 1);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"), [] { return Theme::Typography::caption().font(); },
                                   Colors::textTertiary());
    chevron->setFixedSize(14, 14);
    row->addWidget(chevron);
    button->setContent(content);
    button->setAccessibleName(title);
    button->setAccessibleDescription(subtitle);
    button->setEnabled(!disabled);
    if (disabled) {
        auto* faded = new QGraphicsOpacityEffect(button);
        faded->setOpacity(0.5);
        button->setGraphicsEffect(faded);
    }
    return button;
}

// A numbered circle tinted by the question's outcome.
class OutcomeNumber : public QWidget {
public:
    OutcomeNumber(qint64 number, QuizOptionVisualState state, QWidget* parent = nullptr)
        : QWidget(parent), number_(QString::number(number)), state_(state)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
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
        frame_->raise();
    }

private:
    class Frame : public QWidget {
    public:
        explicit Frame(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
            QPainterPath outside;
            outside.addRect(QRectF(rect()));
            painter.fillPath(outside.subtracted(shape), Colors::background().current());
            painter.strokePath(shape, QPen(Colors::border().current(), 1));
        }
    };
    Frame* frame_;
};

} // namespace

QuizAttemptCompletionView::Part::Part(QVBoxLayout* column) : holder_(new QWidget)
{
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    holder_->hide();
    column->addWidget(holder_);
}

void QuizAttemptCompletionView::Part::update(const QVariant& key, const std::function<QWidget*()>& make)
{
    if (key_ == key)
        return;
    key_ = key;
    QWidget* fresh = make();
    if (fresh)
        holder_->setVisible(true);
    KeyboardConventions::replaceKeepingKeyboard(holder_->layout(), std::exchange(content_, fresh), fresh);
    if (!fresh)
        holder_->hide();
}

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

QuizAttemptCompletionView::~QuizAttemptCompletionView() { polling_.cancel(); }

void QuizAttemptCompletionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    lookUpNextTask();
    updateObjectives();
}

void QuizAttemptCompletionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (isVisible())
        return;
    polling_.cancel();
    polling_ = {};
    pollingScope_.clear();
}

void QuizAttemptCompletionView::lookUpNextTask()
{
    if (!model_ || lookedUpFor_ == model_->state().didPersistCompletion)
        return;
    lookedUpFor_ = model_->state().didPersistCompletion;
    const quint64 lookup = ++lookup_;
    const QPointer<QuizAttemptCompletionView> self(this);
    model_->completion().loadNextPlanTask([self, lookup](const std::optional<SubjectPlanTask>& task) {
        if (!self || lookup != self->lookup_)
            return;
        self->nextTask_ = task;
        self->refresh();
    });
}

void QuizAttemptCompletionView::refresh()
{
    if (!model_)
        return;
    if (isVisible())
        lookUpNextTask();
    updateParts();
    updateObjectives();
}

void QuizAttemptCompletionView::build()
{
    tabs_ = std::make_unique<Part>(column_);
    summaryPage_ = QuizViews::stack(24);
    summaryPage_->setObjectName(QStringLiteral("quiz.completed.summaryTab"));
    column_->addWidget(summaryPage_);
    score_ = std::make_unique<Part>(stackOf(summaryPage_));
    objectivesPart_ = std::make_unique<Part>(stackOf(summaryPage_));
    sync_ = std::make_unique<Part>(stackOf(summaryPage_));
    problem_ = std::make_unique<Part>(stackOf(summaryPage_));
    error_ = std::make_unique<Part>(stackOf(summaryPage_));
    next_ = std::make_unique<Part>(stackOf(summaryPage_));
    answersPage_ = QuizViews::stack(0);
    answersPage_->hide();
    column_->addWidget(answersPage_);
    answers_ = std::make_unique<Part>(stackOf(answersPage_));
    column_->addStretch(1);
}

// Each part is made again only when what it shows changed; the page of the other tab waits until
// it shows.
void QuizAttemptCompletionView::updateParts()
{
    const QPointer<QuizAttemptViewModel> model = model_;
    const qsizetype count = model_->orderedQuestions().size();
    tabs_->update(QVariant::fromValue(count), [this, model, count] {
        auto* tabs = SorvelSegmentedControl::make<QuizCompletionTab>(
            {QuizCompletionTab::summary, QuizCompletionTab::answers},
            [count](const QuizCompletionTab& tab) {
                return tab == QuizCompletionTab::summary
                    ? say("Summary")
                    : QCoreApplication::translate("Quizzes", "Answers (%Ln)", nullptr,
                                                  int(std::min<qsizetype>(count, INT_MAX)));
            },
            Binding<QuizCompletionTab>{[model] {
                                           return model ? model->completion().completionTab()
                                                        : QuizCompletionTab::summary;
                                       },
                                       [model](const QuizCompletionTab& tab) {
                                           // After the control's own click has finished.
                                           QMetaObject::invokeMethod(model.data(), [model, tab] {
                                               if (model)
                                                   model->completion().setCompletionTab(tab);
                                           }, Qt::QueuedConnection);
                                       }},
            SorvelSegmentedControl::Appearance::inset);
        tabs->setObjectName(QStringLiteral("quiz.completed.tabs"));
        tabs->setAccessibleName(say("Results"));
        tabsControl_ = tabs;
        return tabs;
    });
    tabsControl_->refresh();

    const auto& state = model_->state();
    const bool onAnswers = model_->completion().completionTab() == QuizCompletionTab::answers;
    if (onAnswers) {
        QVariantList outcomes;
        for (const auto& question : model_->orderedQuestions())
            outcomes << question.id() << int(model_->answers().questionOutcome(question.id()));
        answers_->update(outcomes, [this] { return answers(); });
    } else {
        const QuizAttemptTimeAndScore shown = model_->completion().timeAndScore();
        const auto optional = [](const auto& value) { return value ? QVariant::fromValue(*value) : QVariant(); };
        score_->update(QVariantList{shown.scorePct, optional(shown.durationMs), shown.correct, shown.partial, shown.wrong}, [this] {
            auto* score = new QuizResultsSummary(QuizResultsScore::of(model_->completion().timeAndScore()));
            score->setObjectName(QStringLiteral("quiz.completed.summary"));
            return score;
        });
        const bool hidesObjectives = model_->objectives().completionObjectivesHidden();
        objectivesPart_->update(hidesObjectives, [this, hidesObjectives]() -> QWidget* {
            objectives_ = nullptr;
            if (hidesObjectives)
                return nullptr;
            objectives_ = new QuizResultsObjectivesPanel({});
            objectives_->setObjectName(QStringLiteral("quiz.completed.objectives"));
            return objectives_;
        });
        const bool warmup = model_->completion().isWarmupQuiz();
        const bool pending = !warmup && state.completionPendingSync;
        const bool recording = !warmup && model_->completion().isRecordingCompletion();
        sync_->update(QVariantList{pending, recording}, [=, this] { return syncBanner(pending, recording); });
        const std::optional<QString> planError = state.planCompletionError;
        const bool recordingAtAll = model_->completion().isRecordingCompletion();
        problem_->update(QVariantList{optional(planError), recordingAtAll}, [=, this]() -> QWidget* {
            return planError ? problem(*planError, recordingAtAll) : nullptr;
        });
        const std::optional<QString> error = state.errorMessage;
        error_->update(optional(error), [error]() -> QWidget* {
            if (!error)
                return nullptr;
            auto* shown = sorvelSurface(label(*error, TextStyle::footnote, Colors::destructive()), 16);
            shown->setObjectName(QStringLiteral("quiz.completed.error"));
            return shown;
        });
        const auto target = model_->completion().completionHandoffReference(nextTask_);
        const QString continuation = target && inputs_.onContinueStudying ? target->reference : QString();
        const bool retest = state.quiz && !text::trimmed(state.quiz->fileHash.value_or(QString())).isEmpty();
        const bool restarting = model_->session().isRestarting();
        next_->update(QVariantList{continuation, retest, restarting},
                      [=, this] { return whatsNext(!continuation.isEmpty(), retest, restarting); });
    }
    summaryPage_->setVisible(!onAnswers);
    answersPage_->setVisible(onAnswers);
}

QWidget* QuizAttemptCompletionView::syncBanner(bool pending, bool recording)
{
    if (!pending && !recording)
        return nullptr;
    QWidget* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary()));
    QWidget* texts = QuizViews::stack(4);
    if (pending) {
        auto* title = label(say("Finished — syncing"), TextStyle::subheadline, Colors::textPrimary(), Weight::semibold);
        title->setObjectName(QStringLiteral("quiz.completed.sync.title"));
        stackOf(texts)->addWidget(title);
        stackOf(texts)->addWidget(label(say("Your answers are saved on this device. You can continue while they sync."),
                                        TextStyle::footnote, Colors::textSecondary()));
    } else {
        auto* title = label(say("Saving completion..."), TextStyle::footnote, Colors::textSecondary());
        title->setObjectName(QStringLiteral("quiz.completed.sync.title"));
        stackOf(texts)->addWidget(title);
    }
    row->addWidget(texts, 1);
    auto* banner = sorvelSurface(inner, 16);
    banner->setObjectName(QStringLiteral("quiz.completed.sync"));
    return banner;
}

QWidget* QuizAttemptCompletionView::problem(const QString& message, bool recording)
{
    QWidget* inner = QuizViews::stack(10);
    stackOf(inner)->addWidget(label(message, TextStyle::footnote, Colors::warning()));
    if (!recording) {
        auto* retry = new SorvelButton(say("Retry Sync"), SorvelPrimaryButtonStyle{});
        retry->setObjectName(QStringLiteral("quiz.completed.retrySync"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (model_)
                model_->navigation().resumeCompletionIfNeeded();
        });
        stackOf(inner)->addWidget(retry);
    }
    auto* shown = sorvelSurface(inner, 16);
    shown->setObjectName(QStringLiteral("quiz.completed.problem"));
    return shown;
}

QWidget* QuizAttemptCompletionView::whatsNext(bool continuation, bool retest, bool restarting)
{
    QWidget* section = QuizViews::stack(10);
    auto* heading = label(say("WHAT'S NEXT?"), TextStyle::caption2, Colors::textSecondary(), Weight::semibold);
    heading->setTracking(0.6);
    stackOf(section)->addWidget(heading);
    auto* group = new RowGroup;
    auto* rows = new QVBoxLayout(group);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    const auto divider = [] {
        auto* line = new QWidget;
        line->setFixedHeight(1);
        fillWithThemeColor(line, Colors::border());
        return line;
    };
    const auto target = model_->completion().completionHandoffReference(nextTask_);
    if (continuation && target && inputs_.onContinueStudying) {
        auto* next = nextStepRow(QStringLiteral("arrow.right"), true, say("Continue studying"),
                                 say("Next task in your plan"), true, false);
        next->setObjectName(QStringLiteral("quiz.completed.continue"));
        KeyboardConventions::markLanding(next);
        connect(next, &QAbstractButton::clicked, this, [this, target = *target] {
            if (inputs_.onContinueStudying)
                inputs_.onContinueStudying(target.reference, target.progressResetGeneration);
        });
        rows->addWidget(next);
        rows->addWidget(divider());
    }
    if (retest) {
        auto* fork = nextStepRow(QStringLiteral("target"), true, say("Retest"),
                                 say("New quiz on the same pages, emphasis on what you missed"), false, false);
        fork->setObjectName(QStringLiteral("quiz.forkPractice"));
        connect(fork, &QAbstractButton::clicked, this, &QuizAttemptCompletionView::openRetest);
        rows->addWidget(fork);
        rows->addWidget(divider());
    }
    auto* restart = nextStepRow(QStringLiteral("arrow.counterclockwise"), false, say("Restart"),
                                restarting ? say("Restarting…") : say("Same questions, fresh attempt"), false,
                                restarting);
    restart->setObjectName(QStringLiteral("quiz.completed.restart"));
    connect(restart, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->session().restart();
    });
    rows->addWidget(restart);
    stackOf(section)->addWidget(group);
    return section;
}

QWidget* QuizAttemptCompletionView::answers()
{
    QWidget* list = QuizViews::stack(10);
    const QList<QuizQuestion> questions = model_->orderedQuestions();
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const QString id = questions[i].id();
        const QuizQuestionOutcome outcome = model_->answers().questionOutcome(id);
        auto* row = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.setsFont = false;
            look.padding = QMarginsF(10, 10, 10, 10);
            look.fullWidth = true;
            look.shape = SorvelShape::roundedRect(14);
            look.fill = Colors::surface();
            return look;
        });
        auto* content = new QWidget;
        auto* line = new QHBoxLayout(content);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new OutcomeNumber(i + 1, QuizAttemptLooks::outcomeState(outcome)));
        auto* text = new MarkdownText(questions[i].question(), TextStyle::footnote, Weight::regular,
                                      Colors::textPrimary(), MarkdownTheme::fromTokens());
        text->setMaximumHeight(QFontMetrics(Theme::Typography::footnote().font()).lineSpacing() * 2 + 2);
        line->addWidget(text, 1);
        const auto badge = QuizAttemptLooks::outcomeBadge(outcome);
        auto* word = label(badge.label, TextStyle::caption, badge.textColor, Weight::bold);
        word->setWrap(false);
        word->setObjectName(QStringLiteral("quiz.completed.answer.outcome"));
        line->addWidget(word);
        row->setContent(content);
        row->setObjectName(QStringLiteral("quiz.completed.answer.") + id);
        row->setAccessibleName(questions[i].question());
        row->setAccessibleDescription(badge.label);
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            if (model_)
                model_->answers().startAnswerReview(id);
        });
        stackOf(list)->addWidget(row);
    }
    auto* panel = sorvelPanel(list, 16);
    panel->setObjectName(QStringLiteral("quiz.completed.answers"));
    return panel;
}

void QuizAttemptCompletionView::openRetest()
{
    if (!model_ || retestSheet_ || !model_->state().quiz)
        return;
    const auto& context = model_->plannedQuizContext();
    const auto& epoch = model_->state().currentAttemptResetEpoch;
    const auto& generation = model_->sessionProgressResetGeneration();
    const QuizAttemptAuthorityContext authority(
        epoch && *epoch >= 1 ? *epoch : 0,
        generation ? std::optional<qint64>(std::max<qint64>(0, *generation)) : std::nullopt);
    delete retestModel_;
    retestModel_ = new NewQuizOnTopicsViewModel(model_->dependencies(), model_->setId(), *model_->state().quiz,
                                                context ? context->planTaskPageIndices : std::nullopt, authority,
                                                inputs_.pendingStore, this);
    retestCreated_ = false;
    QDialog* dialog = QuizViews::openSheet(
        this, QStringLiteral("quiz.forkPracticeSheet"), say("New quiz on these topics"), QSize(520, 560),
        [this](std::function<void()> close) {
            return new QuizNewQuizSheet(
                {.model = retestModel_, .onCreated = [this] { retestCreated_ = true; }, .close = std::move(close)});
        });
    retestSheet_ = dialog;
    // Told once the sheet has gone, whatever closed it.
    connect(dialog, &QDialog::finished, this, [this] {
        if (!std::exchange(retestCreated_, false))
            return;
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
    const bool shows = objectives_ && isVisible() && model_->completion().completionTab() == QuizCompletionTab::summary;
    if (!shows) {
        polling_.cancel();
        polling_ = {};
        pollingScope_.clear();
    } else if (pollingScope_ != scope) {
        // Once per scope while the panel shows; the poll's first change comes back here at once.
        polling_.cancel();
        pollingScope_ = scope;
        polling_ = model_->objectives().pollCompletionObjectives();
    }
    if (!objectives_)
        return;
    const qint64 now = model_->nowMilliseconds();
    objectives_->update({
        .objectives = scoped ? scoped->objectives : std::nullopt,
        .loading = !scoped || scoped->polling,
        .onRetry = {},
        .note = model_->objectives().completionObjectivesNotice(now),
        .noteToCome = model_->objectives().completionObjectivesNoticeToCome(),
    });
}

} // namespace sorvel

