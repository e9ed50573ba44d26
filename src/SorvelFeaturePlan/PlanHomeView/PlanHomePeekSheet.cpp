/*
 * Fills one peek sheet of the plan home and keeps it in step with the model. Model signals lead to
 * rebuild, which first tries to keep the content on screen and otherwise discards it and makes a
 * new one: a PlanTaskSheet for a task, or a SorvelPeekSheet around summaryContent for a tile. What
 * was last shown is remembered in taskSheetInputs_ and summaryShown_, and the next rebuild
 * compares against it. Buttons that act on the plan go through finishWith, which hands over the
 * follow-up and then asks for dismissal.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeekSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeNarration.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCard.h"
#include "SorvelFeaturePlan/StatusCards/PlanGlanceTiles.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/PlanPeekLead.h"
#include "SorvelFeaturePlan/TaskList/PlanTaskSheet.h"
#include "SorvelFeaturePlan/TaskList/TodayPlanCard.h"
#include "SorvelFeaturePlan/TaskList/UpcomingDeadlinesCard.h"
#include "SorvelFeaturePlan/TaskList/WeakTopicsCard.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// Looks the text up in the "Plan" translation context; the comment tells apart equal source texts
// with different meanings.
QString planTr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("Plan", text, comment);
}

// Used both when the today card is made and when it is told a new plan, so both paths show the
// same values.
TodayPlanCard::Glance todayGlance(const PlanGlance& glance)
{
    return {glance.todayMinutesText(), glance.todayProgressLine(), glance.minutesDoneToday(), glance.minutesPlannedToday(),
            glance.snapshot.today};
}

// The layout is a QVBoxLayout by contract: summaryContent casts it back without a check.
QWidget* column(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    return widget;
}

} // namespace

PlanHomePeekSheet::PlanHomePeekSheet(PlanHomePeek peek, PlanHomeViewModel* viewModel, std::shared_ptr<Clock> clock,
                                     DoneTodayFactory doneToday, OpenObjectives openObjectives, Finish finish,
                                     QWidget* parent)
    : QWidget(parent), peek_(std::move(peek)), viewModel_(viewModel), clock_(std::move(clock)),
      doneToday_(std::move(doneToday)), openObjectives_(std::move(openObjectives)), finish_(std::move(finish))
{
    // Reads the member, since the parameter was moved from in the initialiser list.
    setObjectName(QStringLiteral("plan.peek.") + peek_.id());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // Without a model nothing is connected, and the rebuild below leaves the sheet empty.
    if (viewModel_) {
        // The sheet reads the model live: a new plan, a completion in flight, narration progress.
        const auto rebuild = [this] { this->rebuild(); };
        onPartChanged(viewModel, this, [viewModel] { return viewModel->snapshot(); }, rebuild);
        onPartChanged(&viewModel->tasks(), this, [tasks = &viewModel->tasks()] { return tasks->completingTaskIds(); },
                      rebuild);
        connect(&viewModel->narration(), &PlanHomeNarration::changed, this, &PlanHomePeekSheet::rebuild);
        // The objectives are read apart from the plan, often after the sheet is up: their card
        // takes them in place.
        connect(&viewModel->objectives(), &PlanHomeObjectives::changed, this, [this] {
            // The card exists only in the mastery peek, and is absent while there is no snapshot;
            // the next build reads the objectives itself.
            if (objectivesCard_)
                objectivesCard_->setModel(viewModel_->objectives().learningObjectivesCard());
        });
    }
    rebuild();
}

// Gives nothing while no snapshot is loaded, which rebuild takes as the order to clear the sheet.
std::optional<PlanGlance> PlanHomePeekSheet::glanceOf(const PlanHomeViewModel& viewModel)
{
    if (!viewModel.snapshot())
        return std::nullopt;
    return PlanGlance{*viewModel.snapshot(), viewModel.tasks().budgetPausedSubjects(), viewModel.build().outOfPlanNoticeCount()};
}

// Hidden means the task cannot be narrated: it is not a section to read, or has no file. A task
// that can be narrated but has no recorded status counts as idle.
PlanRowNarrationStatus PlanHomePeekSheet::narrationStatus(const SubjectPlanTask& task,
                                                          const QHash<QString, PlanRowNarrationStatus>& statuses)
{
    if (task.kind.value != PlanTaskKindCase::read_section)
        return PlanRowNarrationStatus::hidden;
    const std::optional<QString> file = task.primaryFileHash();
    if (!file || file->isEmpty())
        return PlanRowNarrationStatus::hidden;
    return statuses.value(task.id, PlanRowNarrationStatus::idle);
}

void PlanHomePeekSheet::finishWith(const PlanHomePeekFollowUp& followUp)
{
    // The follow-up first: the dismissal runs it.
    if (finish_)
        finish_(followUp);
    emit dismissRequested();
}

// Safe to call for any model news, because the two checks at the top return early when the shown
// content can stay. Past them everything is made anew, so state the learner would miss has to be
// carried over by hand.
void PlanHomePeekSheet::rebuild()
{
    bool confirmingSkip = false;
    // The glance is part of the test so that a lost snapshot falls through and clears the sheet
    // instead of keeping it.
    if (taskSheet_ && viewModel_ && peek_.kind() == PlanHomePeek::Kind::task && glanceOf(*viewModel_)) {
        // A peek of kind task can only come from PlanHomePeek::task, which sets the task, so the
        // dereference holds.
        const SubjectPlanTask& task = *peek_.planTask();
        const TaskSheetInputs inputs{viewModel_->tasks().completingTaskIds().contains(task.id),
                                     narrationStatus(task, viewModel_->narration().narrationStatusByTaskId())};
        // Only the completing flag and the narration status are compared: the task itself is fixed
        // in the peek, so a new plan alone does not remake the sheet.
        if (inputs == taskSheetInputs_)
            return;
        // Read before the old sheet is discarded, and given to the new one below; otherwise a
        // narration update would close an open skip confirmation.
        confirmingSkip = taskSheet_->isConfirmingSkip();
    }
    // A summary sheet is made again only when what it shows changed: news of another part of the
    // plan leaves it, and the keyboard and its ring in it, as they were.
    if (peekSheet_ && viewModel_ && peek_.kind() != PlanHomePeek::Kind::task) {
        if (const std::optional<PlanGlance> glance = glanceOf(*viewModel_)) {
            // The today card takes each new glance in place, so its done-today list is not asked
            // for again.
            if (todayCard_) {
                todayCard_->setGlance(todayGlance(*glance));
                return;
            }
            if (summaryShows(*glance) == summaryShown_)
                return;
        }
    }
    if (content_)
        discardWidget(content_);
    // These all point to the discarded content or to parts of it. They must be cleared before the
    // early return below, as the checks above and the objectives handler take a set pointer for a
    // live widget.
    content_ = nullptr;
    todayCard_ = nullptr;
    peekSheet_ = nullptr;
    taskSheet_ = nullptr;
    setDate_ = nullptr;
    objectivesCard_ = nullptr;
    const std::optional<PlanGlance> glance = viewModel_ ? glanceOf(*viewModel_) : std::nullopt;
    if (!glance)
        return;

    if (peek_.kind() == PlanHomePeek::Kind::task) {
        // A copy, because the callbacks below capture the task and run long after this call.
        const SubjectPlanTask task = *peek_.planTask();
        // Guarded, because the callback may run after the narration object is gone.
        QPointer<PlanHomeNarration> narration = &viewModel_->narration();
        // Remembered as the base for the comparison in the next rebuild, and passed to the sheet
        // so that both agree.
        taskSheetInputs_ = {viewModel_->tasks().completingTaskIds().contains(task.id),
                            narrationStatus(task, viewModel_->narration().narrationStatusByTaskId())};
        // Stays empty when the task may start. Otherwise the sheet gets the reason and a button
        // that leads to the quizzes instead.
        std::optional<PlanTaskSheet::StartRefusal> refusal;
        if (const std::optional<QString> sentence = viewModel_->tasks().startRefusal(task))
            refusal = PlanTaskSheet::StartRefusal{.sentence = *sentence,
                                                  .insteadTitle = planTr("Open the Quiz tab"),
                                                  .onInstead = [this] { finishWith(PlanHomePeekFollowUp::openQuizzes()); }};
        taskSheet_ = new PlanTaskSheet(
            task, taskSheetInputs_.isCompleting, taskSheetInputs_.narration,
            [narration, task] {
                if (narration)
                    narration->prepareNarration(task);
            },
            [this, task] { finishWith(PlanHomePeekFollowUp::complete(task)); },
            [this, task] { finishWith(PlanHomePeekFollowUp::skip(task)); },
            [this, task] { finishWith(PlanHomePeekFollowUp::start(task)); }, std::move(refusal), this);
        if (const auto& plans = viewModel_->dependencies().subjectPlanRepository)
            if (const std::optional<QString> why = plans->narrationRefusal())
                taskSheet_->refuseNarration(*why);
        content_ = taskSheet_;
        if (confirmingSkip)
            taskSheet_->setConfirmingSkip(true);
        if (SorvelPeekSheet* sheet = taskSheet_->peekSheet())
            connect(sheet, &SorvelPeekSheet::dismissRequested, this, &PlanHomePeekSheet::dismissRequested);
    } else {
        // Set by summaryContent only for an exam without a date; the other tiles have no footer.
        QWidget* footer = nullptr;
        QWidget* body = summaryContent(*glance, footer);
        QString title;
        switch (peek_.kind()) {
        case PlanHomePeek::Kind::today: title = planTr("Today"); break;
        case PlanHomePeek::Kind::exam: title = planTr("Exam"); break;
        case PlanHomePeek::Kind::mastery: title = planTr("Mastery"); break;
        case PlanHomePeek::Kind::focus: title = planTr("Focus areas"); break;
        case PlanHomePeek::Kind::task: break;
        }
        peekSheet_ = new SorvelPeekSheet(title, std::nullopt, body, footer, this);
        connect(peekSheet_, &SorvelPeekSheet::dismissRequested, this, &PlanHomePeekSheet::dismissRequested);
        content_ = peekSheet_;
    }
    layout_->addWidget(content_);
    // Shown now: given to a layout on screen it would show at the next turn, and the sheet drawn
    // anew at a poll would be blank for a paint.
    if (isVisible())
        content_->show();
}

// Lists as text what a summary sheet shows, so that rebuild can tell by comparing two lists
// whether it would look different. A value added to summaryContent has to be added here too, or
// its changes will not reach an open sheet, unless it is updated in place as the objectives card
// is.
QStringList PlanHomePeekSheet::summaryShows(const PlanGlance& glance) const
{
    const SubjectPlanSnapshot& snapshot = glance.snapshot;
    QStringList shown;
    switch (peek_.kind()) {
    case PlanHomePeek::Kind::exam:
        // The last entry is "1" with an exam date and "0" without, which is what decides whether
        // the set-date button is there. The texts depend on the clock as well, so an unchanged
        // plan can still give a new list later.
        shown << PlanGlanceTiles::examTileValue(glance, clock_->now()) << PlanGlanceTiles::phaseLabel(glance).value_or(QString())
              << QString::number(snapshot.milestones && snapshot.milestones->examDate);
        for (const UpcomingDeadlineItem& item : upcomingDeadlineItems(snapshot, clock_->now()))
            shown << item.id << item.title << item.kind << item.date;
        break;
    case PlanHomePeek::Kind::mastery:
        // The -1 stands for mastery not yet measured and keeps it apart from a measured 0.
        shown << QString::number(snapshot.mastery.overallMastery.value_or(-1)) << PlanGlanceTiles::unitsCoveredText(glance).value_or(QString());
        break;
    case PlanHomePeek::Kind::focus:
        // Topics go in by their order, so a mere change of order also remakes the sheet.
        for (const SubjectPlanWeakTopic& topic : snapshot.weakTopics)
            shown << topic.topicId << topic.title << QString::number(topic.mastery.value_or(-1));
        break;
    // Left empty because rebuild does not rely on the list for these: the today card is updated in
    // place and a task sheet compares its own inputs.
    case PlanHomePeek::Kind::today:
    case PlanHomePeek::Kind::task: break;
    }
    return shown;
}

// Builds the body for a tile and, through the reference, an optional footer. Both are made without
// a parent and handed to the SorvelPeekSheet that rebuild creates.
QWidget* PlanHomePeekSheet::summaryContent(const PlanGlance& glance, QWidget*& footer)
{
    // Recorded together with the build, so the next rebuild compares with what is really on
    // screen.
    summaryShown_ = summaryShows(glance);
    QWidget* body = column(nullptr);
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    const SubjectPlanSnapshot& snapshot = glance.snapshot;
    // One reading of the clock serves the lead and the deadlines, so they cannot fall on different
    // sides of midnight.
    const QDateTime now = clock_->now();
    switch (peek_.kind()) {
    case PlanHomePeek::Kind::today: {
        // The factory runs once for each card made; without one the card gets no done-today list.
        todayCard_ = new TodayPlanCard(todayGlance(glance), doneToday_ ? doneToday_() : nullptr);
        layout->addWidget(todayCard_);
        break;
    }
    case PlanHomePeek::Kind::exam: {
        layout->addWidget(new PlanPeekLead(PlanGlanceTiles::examTileValue(glance, now), PlanGlanceTiles::phaseLabel(glance),
                                           nullptr));
        const QList<UpcomingDeadlineItem> deadlines = upcomingDeadlineItems(snapshot, now);
        if (!deadlines.isEmpty())
            layout->addWidget(new UpcomingDeadlinesCard(deadlines, now));
        // The same condition as the "0" or "1" in summaryShows, so choosing a date remakes the
        // sheet without the button.
        if (!snapshot.milestones || !snapshot.milestones->examDate) {
            setDate_ = new SorvelButton(planTr("Set date"), SorvelPrimaryButtonStyle{});
            setDate_->setObjectName(QStringLiteral("plan.peek.setDate"));
            setDate_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            connect(setDate_, &SorvelButton::clicked, this,
                    [this] { finishWith(PlanHomePeekFollowUp::chooseExamDate()); });
            footer = setDate_;
        }
        break;
    }
    case PlanHomePeek::Kind::mastery: {
        const std::optional<double> mastery = snapshot.mastery.overallMastery;
        const QString title = mastery ? formatPercent(*mastery)
                                      : planTr("Not yet", "Mastery tile before any quiz has measured mastery");
        // A measured mastery of 0 still gets a bar; only a missing value leaves it out and shows
        // the "Not yet" title.
        auto* progress = mastery ? new SorvelProgressBar(*mastery, SorvelProgressBar::Tone::mastery) : nullptr;
        layout->addWidget(new PlanPeekLead(title, PlanGlanceTiles::unitsCoveredText(glance), progress));
        // Kept in a member so that objectives arriving later can be set on this card without a
        // rebuild.
        objectivesCard_ = new LearningObjectivesCard(viewModel_->objectives().learningObjectivesCard(), openObjectives_);
        layout->addWidget(objectivesCard_);
        break;
    }
    case PlanHomePeek::Kind::focus: {
        const std::optional<SubjectPlanWeakTopic> weakest = glance.weakestTopic();
        // The percentage needs a weakest topic that has a mastery value. A topic without one still
        // gives its name to the line passed along with the title.
        const QString title = weakest && weakest->mastery ? formatPercent(*weakest->mastery)
                                                          : planTr("None yet", "Focus areas tile with no weak spots");
        layout->addWidget(new PlanPeekLead(title, weakest ? std::optional(weakest->title) : std::nullopt, nullptr));
        if (!snapshot.weakTopics.isEmpty())
            layout->addWidget(new WeakTopicsCard(snapshot.weakTopics));
        break;
    }
    case PlanHomePeek::Kind::task: break;
    }
    // Takes up the spare height, so the cards stay together at the top.
    layout->addStretch();
    return body;
}

} // namespace sorvel

#include "moc_PlanHomePeekSheet.cpp"
