/*
 * Lays out a scrolling panel once in build() and fills it from a BuildingPlanState on each
 * rebuild(). setState() replaces the whole state and redraws, as the constructor does for the
 * first one. The upper part comes from makeInfo() and is thrown away each time, while the quick
 * quiz rows are kept by quiz id and the buttons live as long as the view. A stalled stage shows a
 * title and a message there; the other stages show progress, steps, files and notes. Clicks leave
 * through the Actions callbacks, which may be empty.
 */
#include "SorvelFeaturePlan/StatusCards/BuildingPlanStateView.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::counted;
using StatusCardTexts::text;
using StatusCardViews::label;

// Makes one step's row: the state picks the icon, the title's colour and its weight, while note
// and count appear when present. The row has no parent until the caller adds it to a layout that
// has one.
QWidget* stepRow(const PlanBuildStep& step)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("plan.building.step.") + toRaw(step.key));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const auto symbol = [](const QString& name, const ThemeColor& color) {
        return new SymbolView(name, [] { return Typography::font(Typography::TextStyle::subheadline); }, color);
    };
    // Each state needs its own case: the pointer is used right after the switch, so a state added
    // to the enum without a case would leave it null there.
    QWidget* icon = nullptr;
    switch (step.state) {
    case PlanBuildStep::State::done:
        icon = symbol(QStringLiteral("checkmark.circle"), Colors::success());
        break;
    case PlanBuildStep::State::live:
        icon = new ActivityIndicator(ActivityIndicator::Size::small, Colors::textSecondary());
        break;
    case PlanBuildStep::State::background:
        icon = symbol(QStringLiteral("clock"), Colors::textSecondary());
        break;
    case PlanBuildStep::State::blocked:
        icon = symbol(QStringLiteral("exclamationmark.circle"), Colors::warning());
        break;
    case PlanBuildStep::State::queued:
        // The same clock as a background step, at half opacity; the title's secondary colour also
        // sets a queued step apart.
        icon = symbol(QStringLiteral("clock"), Colors::textSecondary().opacity(0.5));
        break;
    }
    icon->setObjectName(QStringLiteral("icon"));
    // One width for the symbols and the spinner keeps the labels of all steps on the same left
    // edge.
    icon->setFixedWidth(20);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = label(step.label, Typography::TextStyle::subheadline,
                        step.state == PlanBuildStep::State::queued ? Colors::textSecondary() : Colors::textPrimary(),
                        step.state == PlanBuildStep::State::live ? Typography::Weight::semibold : Typography::Weight::regular);
    title->setObjectName(QStringLiteral("label"));
    texts->addWidget(title);
    if (step.note)
        texts->addWidget(label(*step.note, Typography::TextStyle::caption, Colors::textSecondary()));
    line->addLayout(texts, 1);
    line->addSpacing(8);
    if (step.count)
        line->addWidget(label(*step.count, Typography::TextStyle::caption, Colors::textSecondary()), 0, Qt::AlignTop);
    row->setAccessibleName(BuildingPlanStateView::stepAccessibleLabel(step));
    return row;
}

} // namespace

BuildingPlanStateView::BuildingPlanStateView(BuildingPlanState state, Actions actions, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    layout_ = new QVBoxLayout(content);
    layout_->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The order matters: rebuild() fills infoSlot_, quizRows_ and retry_, which are null until
    // build() has made them.
    build();
    rebuild();
}

// Nothing is merged with the state before, so a field the caller leaves out falls back to its
// default, such as no files or no elapsed time.
void BuildingPlanStateView::setState(BuildingPlanState state)
{
    state_ = std::move(state);
    rebuild();
}

// The loaded questions win over the stored count, and that over the count asked for in the
// settings. A list that is present but empty gives 0 and does not fall through: no list, a stored
// count of 5 and settings of 10 give 5.
qint64 BuildingPlanStateView::questionCount(const Quiz& quiz)
{
    if (quiz.questions)
        return quiz.questions->size();
    if (quiz.questionCount)
        return *quiz.questionCount;
    return quiz.settings.questionCount;
}

// A step labelled "Read files" with count "2/5" and no note gives "Read files, 2/5"; a missing
// part leaves no stray comma.
QString BuildingPlanStateView::stepAccessibleLabel(const PlanBuildStep& step)
{
    QStringList parts{step.label};
    if (step.count)
        parts.append(*step.count);
    if (step.note)
        parts.append(*step.note);
    return parts.join(QStringLiteral(", "));
}

// Runs once, from the constructor. It connects the documents and retry buttons, so a second run
// would add another panel and leave the members pointing at the new widgets.
void BuildingPlanStateView::build()
{
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    infoSlot_ = new QVBoxLayout;
    infoSlot_->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(infoSlot_);
    quizzes_ = new QWidget;
    auto* quizzes = new QVBoxLayout(quizzes_);
    quizzes->setContentsMargins(0, 0, 0, 0);
    quizzes->setSpacing(16);
    quizzes->addWidget(label(text("Ready now"), Typography::TextStyle::headline, Colors::textPrimary()));
    quizzes->addWidget(label(text("A short quiz from what we have read so far. Your plan keeps building while you take it."),
                             Typography::TextStyle::footnote, Colors::textSecondary()));
    quizRows_ = new SorvelKeyedBox(Qt::Vertical, quizzes_);
    quizRows_->setSpacing(16);
    quizzes->addWidget(quizRows_);
    stack->addWidget(quizzes_);

    documents_ = new SorvelButton(text("Review your documents"), SorvelSecondaryButtonStyle{});
    documents_->setObjectName(QStringLiteral("plan.building.documents"));
    // The callback is looked up at the click and skipped when empty, so a view made without it has
    // a button that does nothing.
    connect(documents_, &QAbstractButton::clicked, this, [this] {
        if (actions_.openTab)
            actions_.openTab(QStringLiteral("documents"), std::nullopt);
    });
    stack->addWidget(documents_);
    // The last quick quiz that goes leaves the keyboard on the documents.
    quizRows_->setEmptyStop(documents_);
    retry_ = new SorvelButton(text("Try again"), SorvelSecondaryButtonStyle{});
    retry_->setObjectName(QStringLiteral("plan.building.retry"));
    // Off while the plan is read again: the panel holds the keyboard for it meanwhile.
    KeyboardConventions::keepKeyboardWhileOff(retry_);
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        if (actions_.loadPlan)
            actions_.loadPlan();
    });
    stack->addWidget(retry_);
    layout_->addWidget(sorvelPanel(column, 16));
    // The stretch takes the spare height, which keeps a short panel at the top of the page.
    layout_->addStretch(0);
}

// isHidden() tells whether the button itself was hidden, not whether it is on screen. The retry is
// therefore reported as offered even before the view around it is shown, where isVisible() would
// say no.
SorvelButton* BuildingPlanStateView::retryButton() const { return retry_->isHidden() ? nullptr : retry_; }

// Makes the upper part from state_ and also updates announcedLine_, announcing a changed line on
// the way. Call it once per redraw: a second call for the same state would find the line already
// recorded.
QWidget* BuildingPlanStateView::makeInfo()
{
    // What the build tells (its steps, files and notes) holds no control: it is drawn anew.
    auto* info = new QWidget;
    auto* stack = new QVBoxLayout(info);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    // An absent list and an empty one look alike from here on, except to noMaterialMessage()
    // below, which gets the optional itself.
    const QList<SetFile> files = state_.studyBuildFiles.value_or(QList<SetFile>{});
    if (state_.stage == PlanBuildStage::stalled) {
        // Forgetting the line makes a build that starts again after a stall count as a first
        // display, which is not announced.
        announcedLine_.reset();
        auto* title = label(text("Let's get your plan started"), Typography::TextStyle::headline, Colors::textPrimary());
        title->setObjectName(QStringLiteral("plan.building.stalledTitle"));
        stack->addWidget(title);
        auto* message = label(PlanBuildSteps::noMaterialMessage(state_.studyBuildFiles), Typography::TextStyle::body,
                              Colors::textPrimary());
        message->setObjectName(QStringLiteral("plan.building.message"));
        stack->addWidget(message);
        return info;
    }
    const QString statusLine = PlanBuildSteps::waitingNote(state_.steps);
    auto* progress = new ActivityIndicator(ActivityIndicator::Size::regular, Colors::textSecondary());
    progress->setObjectName(QStringLiteral("plan.building"));
    progress->setAccessibleDescription(statusLine);
    stack->addWidget(progress, 0, Qt::AlignLeading);
    // The indicator is new on each redraw, so the last line has to be remembered in the view.
    // Lines "A", "A", "B" over three redraws announce once, at "B": the first finds nothing
    // remembered and the second finds no change.
    if (announcedLine_ && *announcedLine_ != statusLine)
        Announcer::shared().announce(statusLine);
    announcedLine_ = statusLine;

    stack->addWidget(label(text("Making your plan…"), Typography::TextStyle::headline, Colors::textPrimary()));
    if (state_.buildMetadata && state_.buildMetadata->name)
        stack->addWidget(label(*state_.buildMetadata->name, Typography::TextStyle::body, Colors::textPrimary()));
    // as_const keeps the loop from detaching the list, which would copy it if it is shared.
    for (const PlanBuildStep& step : std::as_const(state_.steps))
        stack->addWidget(stepRow(step));

    if (PlanBuildSteps::showsFileList(files, state_.buildIngest)) {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("plan.building.files"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const SetFile& file : files) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* name = label(file.fileName, Typography::TextStyle::body, Colors::textPrimary());
            name->setMaximumLines(2);
            row->addWidget(name, 1);
            // The lookup asks contains() first because value() gives a default entry for an
            // unknown id. Passing nullopt keeps "nothing known of this file" apart from a real
            // entry.
            const auto ingest = state_.buildIngest.contains(file.id) ? std::optional(state_.buildIngest.value(file.id)) : std::nullopt;
            row->addWidget(label(PlanBuildSteps::fileStatusLabel(file, ingest), Typography::TextStyle::caption, Colors::textSecondary()));
            rows->addLayout(row);
        }
        stack->addWidget(list);
    }
    if (state_.buildTimeNote)
        stack->addWidget(label(*state_.buildTimeNote, Typography::TextStyle::subheadline, Colors::textPrimary()));
    const bool corpus = state_.buildMetadata && state_.buildMetadata->hasCorpusBinding();
    if (const auto note = PlanBuildSteps::largeUploadNote(state_.isBuildActive, corpus, state_.buildElapsedSeconds))
        stack->addWidget(label(*note, Typography::TextStyle::footnote, Colors::textSecondary()));
    return info;
}

// One quick quiz ready while the plan builds: its name, its questions, its Start.
class BuildingQuizRow final : public QWidget {
public:
    // Name, detail and button text start empty: showQuiz() fills them right after the row is made
    // and again at each update. The members are public for that reason.
    explicit BuildingQuizRow(const QString& quizId)
    {
        setObjectName(QStringLiteral("plan.building.quiz.") + quizId);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        name = label({}, Typography::TextStyle::body, Colors::textPrimary());
        name->setObjectName(QStringLiteral("name"));
        name->setMaximumLines(2);
        texts->addWidget(name);
        detail = label({}, Typography::TextStyle::caption, Colors::textSecondary());
        detail->setObjectName(QStringLiteral("detail"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        start = new SorvelButton(QString(), SorvelPrimaryButtonStyle{});
        start->setObjectName(QStringLiteral("readyNow.start"));
        line->addWidget(start);
    }

    ThemedText* name;
    ThemedText* detail;
    SorvelButton* start;
};

// The click is connected here and not in showQuiz(), which runs again at each update and would
// connect it once more each time. The id is copied because the quiz belongs to a list that later
// states replace; it stays right for the row, since rows are keyed by that id.
BuildingQuizRow* BuildingPlanStateView::makeQuizRow(const Quiz& quiz)
{
    auto* row = new BuildingQuizRow(quiz.id);
    connect(row->start, &QAbstractButton::clicked, this, [this, id = quiz.id] {
        if (actions_.openTab)
            actions_.openTab(QStringLiteral("quizzes"), id);
    });
    showQuiz(*row, quiz);
    return row;
}

// Used for new and kept rows alike, so it sets each text whatever was there before. A quiz of 5
// questions reads "5 questions" with "Start quick quiz"; once its id is in warmupOpenedIds it
// reads "5 questions, opened before" with "Open quick quiz".
void BuildingPlanStateView::showQuiz(BuildingQuizRow& shown, const Quiz& quiz) const
{
    const bool opened = state_.warmupOpenedIds.contains(quiz.id);
    shown.name->setText(quiz.name.value_or(text("Quick quiz")));
    const qint64 count = questionCount(quiz);
    shown.detail->setText(opened ? counted("%Ln question, opened before", "%Ln questions, opened before", count)
                                  : counted("%Ln question", "%Ln questions", count));
    shown.start->setText(opened ? text("Open quick quiz") : text("Start quick quiz"));
}

void BuildingPlanStateView::rebuild()
{
    // Polled while the plan builds: the values change where they stand, the quick quizzes are rows
    // keyed by quiz, and the controls the learner may be on are never made again.
    QWidget* info = makeInfo();
    // The old part goes before the new one is added, so the slot holds one at a time. On the first
    // run there is none to discard.
    if (info_)
        discardWidget(info_);
    info_ = info;
    infoSlot_->addWidget(info_);
    // A widget added to a layout on screen is otherwise shown only when the event loop comes
    // round, which would leave a gap at each poll. While the view is hidden, the part is shown
    // along with it.
    if (isVisible())
        info_->show();

    // A stalled build offers no quick quizzes, even if the state still lists some: the empty list
    // takes their rows away.
    const bool building = state_.stage != PlanBuildStage::stalled;
    const QList<Quiz> quizzes = building ? state_.readyWarmupQuizzes : QList<Quiz>{};
    quizRows_->setRows(
        quizzes, [](const Quiz& quiz) { return quiz.id; }, [this](const Quiz& quiz) { return makeQuizRow(quiz); },
        [this](BuildingQuizRow& row, const Quiz& quiz) { showQuiz(row, quiz); });
    // Hidden after the rows have changed, not before: hiding a widget that holds the keyboard
    // makes Qt pass the focus on by itself, ahead of the box's own rule for its last row. The
    // heading and its explanation go along with the rows.
    quizzes_->setVisible(!quizzes.isEmpty());
    // A stall offers the retry at once; otherwise it waits for the limit, so it is hidden at 599
    // seconds and shown at 600.
    retry_->setVisible(state_.stage == PlanBuildStage::stalled || state_.buildElapsedSeconds >= retryAfterSeconds);
    retry_->setEnabled(!state_.isLoading);
}

} // namespace sorvel

#include "moc_BuildingPlanStateView.cpp"
