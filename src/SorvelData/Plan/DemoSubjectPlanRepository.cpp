/*
 * Answers the demo subject's study plan from fixed tasks plus what the learner did in this
 * session. A read first takes the current time stamp, which also turns the session to the current
 * study day, then lays the session's skips, completions, settings and read sections over the
 * fixtures. Writes go into the shared session or focus store, so the plan, the planner home and
 * today read one state. Outcomes last one study day, while settings, section rows and read
 * sections outlive the day's turn. The stores lock their own mutex on each call, so nothing that
 * runs inside such a call may call the same store again.
 */
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"

#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/MasteryRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlannerTime.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QScopeGuard>

namespace sorvel {

namespace {

// Stands in title() when the environment has no name lookup, or the lookup knows no name for the
// subject.
const QString demoTitle = QStringLiteral("Biology 101");
// One hash ties the reading task, its launcher, the section schedules, the focus sources and the
// coverage file together; they have to stay equal to mean the same document.
const QString demoFileHash = QStringLiteral("demo-file-hash");
// Coverage units are matched to focus members by this source id and the unit's first page, so the
// id served in the focus sources has to be the one tested there.
const QString demoSourceId = QStringLiteral("demo-source");
// With this launch argument the snapshot also carries a weekly review schedule and units due for
// review.
const QString reviewDayArgument = QStringLiteral("-ui-testing-review-day");

// E is named by the caller and cannot be deduced, while the return type is whatever E's
// fromRawText gives, so the fixture table can hold plain text and still be constexpr.
template <class E>
auto raw(const char* text)
{
    return E::fromRawText(QString::fromLatin1(text));
}

// The demo's study day, which the subject's plan, the planner home and today across subjects all
// tell: the same tasks with the same titles and minutes, none of them done yet.
struct DemoDayTask {
    // The key under which the session keeps the task's outcome and credited minutes; "task-1" is
    // also compared literally where the reading gets its pages.
    const char* id;
    const char* title;
    const char* kind;
    const char* lane;
    const char* level;
    // Minutes and effort are counted apart: the flashcards task has 10 minutes but 15 effort
    // points. A saved daily time rescales the minutes and leaves the effort as it is.
    qint64 minutes;
    qint64 effort;
};

// The order matters: demoSnapshot() pairs entries 0, 1 and 2 with their sources and launchers by
// position, and the first open entry is what the home offers next. A new entry also needs its own
// line in demoSnapshot(), which does not loop over the table.
constexpr DemoDayTask demoDay[] = {
    {"task-1", "Read Chapter 3: Cell Biology", "read_section", "new", "knowledge", 20, 20},
    {"task-2", "Quiz: Cell Organelles", "quiz", "new", "understanding", 15, 15},
    {"task-3", "Review Flashcards", "review_flashcards", "review", "knowledge", 10, 15},
};

// Sums over several tasks; starting from zero lets a day whose tasks were all skipped total
// nothing.
struct DemoDayTotals {
    qint64 minutes = 0;
    qint64 effort = 0;
};

// Gives 20 + 15 + 10 = 45 minutes and 20 + 15 + 15 = 50 effort points for the table above. Being
// constexpr, it follows the table when a task is changed.
constexpr DemoDayTotals demoDayTotals()
{
    DemoDayTotals totals;
    for (const DemoDayTask& task : demoDay) {
        totals.minutes += task.minutes;
        totals.effort += task.effort;
    }
    return totals;
}

// The demo's day as the learner's actions in this session left it: every figure the demo answers
// (the subject's plan, the planner home, today across subjects, done today) is read from here, so
// they all tell the same day. The day's tasks share the learner's daily time, as the server plans
// the day to it: a daily time saved in the settings is the day's target wherever it is shown. A
// skipped task leaves the day with its share, and a finished one counts as done for the minutes it
// was credited with; neither changes what the other tasks were given, as nothing told the learner
// it would. A task's minutes are the time planned for it, finished or not, so the tasks the day
// lists add up to the day's planned minutes; the time a finished task took is told as time done.
struct DemoDayState {
    // A task id is in at most one of these two lists, because the session's settle() takes it out
    // of the other one before adding it.
    QStringList skipped;
    QStringList completed;
    // Covers the tasks that were not skipped, finished ones included, so finishing a task does not
    // lower it.
    DemoDayTotals planned;
    // Effort here is part of the planned effort, but the minutes are those credited and may be
    // more or fewer than planned.
    DemoDayTotals done;
    qint64 doneCount = 0;
    qint64 todoCount = 0;
    // Each task's planned minutes today, by id.
    QHash<QString, qint64> minutes;

    // The fewest minutes a task is given.
    static constexpr qint64 leastTaskMinutes = 5;

    // Each of the day's tasks' share of `daily` minutes, in the fixtures' proportions; a task whose
    // share falls below the least takes the least, and the others share the rest.
    static QHash<QString, qint64> shares(qint64 daily)
    {
        // Works in two passes: first the tasks too small for their proportion are set to the
        // least, then the remaining minutes are split by the fixtures' minutes among those left.
        QHash<QString, qint64> shared;
        QList<const DemoDayTask*> sharing;
        for (const DemoDayTask& task : demoDay)
            sharing.append(&task);
        // A daily time too short for the least minutes of every task is raised: with three tasks
        // and a least of 5, a daily time of 8 is shared as 15. This also keeps the last remaining
        // task at 5 or more, so the list never runs empty.
        const qint64 left = std::max<qint64>(daily, leastTaskMinutes * sharing.size());
        qint64 sharedMinutes = left;
        // Repeats until a round sets no task to the least, as each one set shrinks what the others
        // share. With 20 minutes, the flashcards' share is 10 * 20 / 45 = 4.4, so they take 5; the
        // other two then share 15 and get about 8.6 and 6.4, which ends the loop.
        for (bool clamped = true; clamped && !sharing.isEmpty();) {
            clamped = false;
            // Summed anew in each round, because the proportions are those among the tasks still
            // sharing.
            qint64 fixture = 0;
            for (const DemoDayTask* task : sharing)
                fixture += task->minutes;
            // Only the first task below the least is taken out per round. The test for a zero sum
            // comes first, so the division is not reached with it.
            for (qsizetype i = 0; i < sharing.size(); ++i)
                if (fixture <= 0 || double(sharing.at(i)->minutes) * sharedMinutes / fixture < leastTaskMinutes) {
                    shared.insert(QString::fromLatin1(sharing.at(i)->id), leastTaskMinutes);
                    sharedMinutes -= leastTaskMinutes;
                    sharing.removeAt(i);
                    clamped = true;
                    // The removal shifts the list and outdates both the sum and the minutes left,
                    // so the scan starts over instead of going on with old figures.
                    break;
                }
        }
        // The tasks set to the least are out of the list by now, so the last split is measured
        // against this smaller sum.
        qint64 fixture = 0;
        for (const DemoDayTask* task : sharing)
            fixture += task->minutes;
        // Counts what was handed out so far, from which the last task's minutes follow.
        qint64 given = 0;
        // With 60 minutes and all three sharing, the first gets 26.7 rounded to 27, the second 20,
        // and the last 60 - 47 = 13. Rounding each on its own could leave the sum a minute off the
        // daily time.
        for (qsizetype i = 0; i < sharing.size(); ++i) {
            const DemoDayTask& task = *sharing.at(i);
            // The last takes what rounding left, so the day adds up to the daily time.
            const qint64 minutes =
                i + 1 == sharing.size() ? sharedMinutes - given : qRound64(double(task.minutes) * sharedMinutes / fixture);
            shared.insert(QString::fromLatin1(task.id), minutes);
            given += minutes;
        }
        return shared;
    }

    // Reads outcomes as they stand and does not turn the day itself, so a caller takes a stamp()
    // first; otherwise yesterday's outcomes could still count.
    static DemoDayState of(const DemoPlanSession& session, const QString& setId)
    {
        // The braces fill the members in their declared order, so a member added or moved in the
        // struct needs the same change here.
        DemoDayState day{session.skipped(setId), session.completed(setId), {}, {}, 0, 0, {}};
        const std::optional<qint64> daily = session.dailyMinutes();
        const QHash<QString, qint64> share = shares(daily.value_or(demoDayTotals().minutes));
        for (const DemoDayTask& task : demoDay) {
            const QString id = QString::fromLatin1(task.id);
            // A skipped task enters neither the totals, the counts nor the minutes table, and the
            // other tasks keep the shares already worked out with it included.
            if (day.skipped.contains(id))
                continue;
            day.planned.effort += task.effort;
            // Without a daily time the tasks keep the fixtures' minutes.
            const qint64 planned = daily ? share.value(id) : task.minutes;
            // The day's target is what was planned: a task done quicker than planned takes nothing off it.
            day.planned.minutes += planned;
            day.minutes.insert(id, planned);
            if (day.completed.contains(id)) {
                ++day.doneCount;
                // With 15 minutes planned and 9 credited, the day still plans 15 and tells 9 as
                // done; without credited minutes the planned ones count as taken.
                day.done.minutes += session.creditedMinutes(setId, id).value_or(planned);
                day.done.effort += task.effort;
            } else {
                ++day.todoCount;
            }
        }
        return day;
    }

    // A skipped task has no entry, so it is shown with the fallback, for which the callers pass
    // the fixture's minutes.
    qint64 minutesOf(const QString& taskId, qint64 fallback) const { return minutes.value(taskId, fallback); }
};

// Builds the task as the fixtures have it, open and with unscaled minutes; snapshotFor() later
// puts the day's minutes and outcomes on it. Only the quiz is given an admission offer.
SubjectPlanTask snapshotTask(const DemoDayTask& day, PlanTaskSourceRef source, SubjectPlanTaskLauncher launcher,
                             std::optional<PlannerActivityOffer> admission = std::nullopt)
{
    SubjectPlanTask task;
    task.admission = std::move(admission);
    task.id = QString::fromLatin1(day.id);
    // The plan's own id for the subject, where the planner home and today name the same subject by
    // homeSubjectId.
    task.subjectId = DemoSubjectPlanRepository::setId;
    // A fixed day, whatever today is.
    task.planDate = QStringLiteral("2026-04-08");
    task.title = QString::fromLatin1(day.title);
    task.kind = raw<PlanTaskKind>(day.kind);
    task.cognitiveLevel = raw<CognitiveLevel>(day.level);
    task.recommendedMinutes = day.minutes;
    task.effortPoints = day.effort;
    task.status = raw<PlanTaskStatus>("todo");
    // One source is enough for the demo; readingCovered() and fetchDoneToday() look only at the
    // first.
    task.sourceRefs = {std::move(source)};
    task.launcher = std::move(launcher);
    return task;
}

// Page numbers given here count from 1, while the coverage units count from 0; readingCovered()
// converts between them.
PlanTaskSourceRef sourceRef(const char* kind, std::optional<QString> title = std::nullopt,
                            std::optional<qint64> pageStart = std::nullopt, std::optional<qint64> pageEnd = std::nullopt)
{
    PlanTaskSourceRef ref;
    ref.kind = QString::fromLatin1(kind);
    ref.sourceTitle = std::move(title);
    ref.pageStart = pageStart;
    ref.pageEnd = pageEnd;
    return ref;
}

// Arguments left out stay unset in the launcher, which is how the quiz and flashcards tasks name
// no file and no page.
SubjectPlanTaskLauncher launcher(const char* kind, std::optional<QString> fileHash = std::nullopt,
                                 std::optional<qint64> page = std::nullopt)
{
    SubjectPlanTaskLauncher launcher;
    launcher.kind = QString::fromLatin1(kind);
    launcher.fileHash = std::move(fileHash);
    launcher.page = page;
    return launcher;
}

// The minutes set here are the fixture's; demoPlannerHome() replaces them with the day's share and
// adds the source and pages to the reading.
PlannerHomeTaskSummary homeTask(const DemoDayTask& day)
{
    PlannerHomeTaskSummary task;
    task.id = QString::fromLatin1(day.id);
    task.title = QString::fromLatin1(day.title);
    task.kind = raw<PlanTaskKind>(day.kind);
    task.status = raw<PlanTaskStatus>("todo");
    task.recommendedMinutes = day.minutes;
    task.effortPoints = day.effort;
    return task;
}

// Pages count from 0 and include the end page, so 44 to 49 is what a task would call pages 45 to
// 50. The same pair of pages is the key that section rows are matched by.
CoverageUnit coverageUnit(const char* id, CoverageUnitKind kind, const char* title, qint64 pageStart, qint64 pageEnd,
                          double minutes, CoverageUnitStatus status, CoverageMapState mapState)
{
    CoverageUnit unit;
    unit.id = QString::fromLatin1(id);
    unit.kind = kind;
    unit.title = QString::fromUtf8(title);
    unit.pageStart = pageStart;
    unit.pageEnd = pageEnd;
    unit.estimatedMinutes = minutes;
    unit.status = status;
    unit.mapState = mapState;
    return unit;
}

// Wraps the rows under the same source id and file hash as the focus store's source, so both
// answers speak of one document.
SectionScheduleSource demoSectionSource(QList<SectionScheduleRow> rows)
{
    SectionScheduleSource source;
    source.id = demoSourceId;
    source.fileHash = demoFileHash;
    source.sectionSchedule = PlanServedValue<QList<SectionScheduleRow>>::make(true, std::move(rows));
    return source;
}

// Without a quiz id the response tells only a status, which is all the narration answer needs.
PlanTaskArtifactResponse artifact(const QString& artifactId, PlanTaskArtifactStatusCase status,
                                  std::optional<QString> quizId = std::nullopt)
{
    PlanTaskArtifactResponse response;
    response.artifactId = artifactId;
    response.status = PlanTaskArtifactStatus::of(status);
    response.quizId = std::move(quizId);
    return response;
}

// Makes a stream that gives at most one element and then ends; a later change of the plan does not
// appear in it, so a reader who wants it has to open a new stream. When the builder returns none,
// the stream ends without an element.
template <class T>
Channel<T> onceThenFinished(std::function<std::optional<T>()> build)
{
    Channel<T> stream;
    // The builder and the sender are captured by value, as the detached work may still run after
    // this function has returned.
    runDetached([sender = stream.sender(), build = std::move(build)] {
        // Declared before the building starts, so the stream is closed on leaving the work whether
        // or not an element was sent. A reader waiting for the end would otherwise wait on.
        const auto finished = qScopeGuard([&] { sender.close(); });
        bestEffort("plan.demo.stream", [&] {
            if (std::optional<T> element = build())
                sender.send(std::move(*element));
        });
    });
    return stream;
}

// The value kept under `key`; none when nothing is.
template <class T>
std::optional<T> valueIn(const QHash<QString, T>& values, const QString& key)
{
    // Copies the value out, so a session method can look up under its lock and return something
    // that stays valid once the lock is gone.
    const auto found = values.constFind(key);
    return found == values.cend() ? std::nullopt : std::optional<T>(*found);
}

// The demo builds no plan: only Biology 101 has one, named as the learner last named it.
QString noNewPlans(const QString& plannedSubject)
{
    // The subject's current title is passed in, as this helper has no access to the environment's
    // name lookup.
    return QCoreApplication::translate("Plan", "The demo doesn't build new plans. %1 has the demo's plan.").arg(plannedSubject);
}

// Used where the learner asks for something that would need a plan on a subject without one: a
// recompute, a section schedule or focuses. Plain reads answer none or empty instead.
[[noreturn]] void refuseAPlan(const QString& plannedSubject)
{
    throw SorvelError::validation(noNewPlans(plannedSubject));
}

} // namespace

// ---- focus store ----

StudyFocuses DemoStudyFocusStore::snapshotLocked() const
{
    // Takes no lock, so the caller holds the mutex already. That lets save() change the list and
    // read it back as one step.
    StudyFocusSource source;
    source.id = demoSourceId;
    source.fileHash = demoFileHash;
    return StudyFocuses{
        .focuses = focuses_,
        .digest = QStringLiteral("demo-%1").arg(revision_),
        .available = true,
        .sources = {source},
    };
}

// The lock is held while the list and the revision are copied, so the digest belongs to the
// focuses returned with it.
StudyFocuses DemoStudyFocusStore::snapshot() const
{
    std::lock_guard lock(mutex_);
    return snapshotLocked();
}

// The inputs replace the whole list: a focus missing from them is gone, and an empty list removes
// all focuses.
StudyFocuses DemoStudyFocusStore::save(const QList<StudyFocusInput>& inputs)
{
    std::lock_guard lock(mutex_);
    // Raised before the ids are made, so new ids and the digest carry the same number. At revision
    // 3, a second input without an id becomes demo-focus-3-1 and the digest is demo-3.
    ++revision_;
    QList<StudyFocus> focuses;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const StudyFocusInput& input = inputs[i];
        StudyFocus focus;
        // An input with an id keeps it, so an edited focus stays the same focus. The revision in a
        // made-up id keeps it apart from those made at the same position by earlier saves.
        focus.id = input.id.value_or(QStringLiteral("demo-focus-%1-%2").arg(revision_).arg(i));
        focus.title = input.title;
        focus.finishBy = input.finishBy;
        focus.order = input.order;
        focus.members = input.members;
        focus.origin = StudyFocusOrigin::user;
        focus.createdAt = QString();
        focuses.append(std::move(focus));
    }
    focuses_ = std::move(focuses);
    return snapshotLocked();
}

// ---- fixtures ----

// 3.4 Cell division starts suspended; the daily time is the whole demo day.
DemoPlanSession::DemoPlanSession(Start start)
    : sections_{SectionScheduleRow{.start = 62, .end = 68, .suspended = true}},
      dailyMinutes_(start.hasDailyTime ? std::optional<qint64>(demoDayTotals().minutes) : std::nullopt)
{
}

// None means that no daily time was set; the day's tasks then keep the fixtures' minutes and today
// tells no cap.
std::optional<qint64> DemoPlanSession::dailyMinutes() const
{
    const std::lock_guard lock(mutex_);
    return dailyMinutes_;
}

// Takes effect at the next read, since the shares are worked out on each read and not stored;
// minutes already credited to finished tasks stay as they are.
void DemoPlanSession::setDailyMinutes(qint64 minutes)
{
    const std::lock_guard lock(mutex_);
    dailyMinutes_ = minutes;
}

// Returns a copy, and default settings for an id nothing was saved under; looking up does not add
// an entry.
DemoPlanSession::Settings DemoPlanSession::settings(const QString& setId) const
{
    const std::lock_guard lock(mutex_);
    return settings_.value(setId);
}

// The change runs while the session's lock is held, so two updates cannot mix. For the same reason
// the callback must not call the session; callers read what they need from it beforehand.
DemoPlanSession::Settings DemoPlanSession::changeSettings(const QString& setId, const std::function<void(Settings&)>& change)
{
    const std::lock_guard lock(mutex_);
    // Creates the entry on the first change, from which point the id is listed by
    // setIdsWithSettings().
    Settings& settings = settings_[setId];
    change(settings);
    // Counts every change, even one that writes the same values, and comes after the callback so
    // the callback cannot undo it.
    ++settings.revision;
    return settings;
}

// The keys of a hash come in no fixed order; a caller that shows them has to sort.
QStringList DemoPlanSession::setIdsWithSettings() const
{
    const std::lock_guard lock(mutex_);
    return settings_.keys();
}

// Drops the skips and completions of all sets when the study day differs from the one they belong
// to. Settings, section rows, read sections and the reset mark are kept.
void DemoPlanSession::turnTo(const QString& studyDay)
{
    const std::lock_guard lock(mutex_);
    // While no day was noted yet, outcomes recorded so far are kept and taken to belong to the day
    // now given.
    if (!outcomesDay_.isEmpty() && outcomesDay_ != studyDay)
        bySet_.clear();
    outcomesDay_ = studyDay;
}

// Notes the first day it is asked with and returns that one ever after: asked on 2026-04-08 and
// again on 2026-04-10, it answers 2026-04-08 both times.
QString DemoPlanSession::firstStudyDay(const QString& today)
{
    const std::lock_guard lock(mutex_);
    if (firstStudyDay_.isEmpty())
        firstStudyDay_ = today;
    return firstStudyDay_;
}

// No completion time marks the outcome as a skip in settle().
void DemoPlanSession::skip(const QString& setId, const QString& taskId) { settle(setId, taskId, std::nullopt); }

void DemoPlanSession::complete(const QString& setId, const QString& taskId, const QDateTime& at, std::optional<qint64> minutes)
{
    // settle() locks the mutex itself, so the lock for the minutes is taken only after it has
    // returned.
    settle(setId, taskId, at);
    const std::lock_guard lock(mutex_);
    // Between the two locks another thread may have skipped the task, which is why the minutes are
    // stored only if it is still among the completed.
    Outcomes& outcomes = bySet_[setId];
    // The first completion's minutes stay, as its time does.
    if (minutes && outcomes.completed.contains(taskId) && !outcomes.creditedMinutes.contains(taskId))
        outcomes.creditedMinutes.insert(taskId, *minutes);
}

// None covers both an unfinished task and one completed without minutes; the callers then fall
// back to the planned minutes.
std::optional<qint64> DemoPlanSession::creditedMinutes(const QString& setId, const QString& taskId) const
{
    const std::lock_guard lock(mutex_);
    const auto found = bySet_.constFind(setId);
    return found == bySet_.cend() ? std::nullopt : valueIn(found->creditedMinutes, taskId);
}

// Moves a task to the completed or the skipped list, whichever the call asks for. A task can go
// from one to the other, and the last call decides.
void DemoPlanSession::settle(const QString& setId, const QString& taskId, std::optional<QDateTime> completedAt)
{
    const std::lock_guard lock(mutex_);
    Outcomes& outcomes = bySet_[setId];
    const bool completed = completedAt.has_value();
    // Picks the list to join by reference, so the append further down changes the stored list and
    // not a copy.
    QStringList& now = completed ? outcomes.completed : outcomes.skipped;
    (completed ? outcomes.skipped : outcomes.completed).removeAll(taskId);
    // A repeated outcome ends here, before the time is written: a task completed at 10:00 and
    // again at 11:00 stays completed at 10:00.
    if (now.contains(taskId))
        return;
    now.append(taskId);
    if (completed) {
        outcomes.completedAt.insert(taskId, *completedAt);
    } else {
        // A skip after a completion forgets its time and minutes, so that completing the task once
        // more records new ones and does not find the old.
        outcomes.completedAt.remove(taskId);
        outcomes.creditedMinutes.remove(taskId);
    }
}

// None when the task is not completed; the callers then use the current time in its place.
std::optional<QDateTime> DemoPlanSession::completionTime(const QString& setId, const QString& taskId) const
{
    const std::lock_guard lock(mutex_);
    const auto found = bySet_.constFind(setId);
    return found == bySet_.cend() ? std::nullopt : valueIn(found->completedAt, taskId);
}

// Reading a section again adds to its time: 4 minutes and then 3 make 7, while the section is
// listed once. Negative minutes add nothing.
void DemoPlanSession::markRead(const QString& unitId, std::optional<qint64> minutes)
{
    const std::lock_guard lock(mutex_);
    if (!readUnits_.contains(unitId))
        readUnits_.append(unitId);
    // A reading that tells no time leaves no entry, which readingCovered() tells apart from a
    // reading of 0 minutes.
    if (minutes)
        readMinutes_[unitId] += std::max<qint64>(*minutes, 0);
}

std::optional<qint64> DemoPlanSession::readMinutes(const QString& unitId) const
{
    const std::lock_guard lock(mutex_);
    return valueIn(readMinutes_, unitId);
}

QStringList DemoPlanSession::readUnits() const
{
    const std::lock_guard lock(mutex_);
    return readUnits_;
}

// Looks the set up by value, so asking about a set without outcomes gives an empty list and stores
// nothing.
QStringList DemoPlanSession::skipped(const QString& setId) const
{
    const std::lock_guard lock(mutex_);
    return bySet_.value(setId).skipped;
}

// The ids come in the order the tasks were finished, which is the order fetchDoneToday() lists
// them in.
QStringList DemoPlanSession::completed(const QString& setId) const
{
    const std::lock_guard lock(mutex_);
    return bySet_.value(setId).completed;
}

// Forgets the set's outcomes and what was read. The read sections are kept once for the session
// and not per set, so they go whichever set is named. Settings, daily time and section rows stay.
void DemoPlanSession::clear(const QString& setId)
{
    const std::lock_guard lock(mutex_);
    bySet_.remove(setId);
    readUnits_.clear();
    readMinutes_.clear();
    // The mark is not taken back here or when the day turns, so the fixtures' mastery and coverage
    // stay gone for the rest of the session.
    reset_.insert(setId);
}

// Asked with homeSubjectId throughout this class, the same id resetProgress() clears under.
bool DemoPlanSession::wasReset(const QString& setId) const
{
    const std::lock_guard lock(mutex_);
    return reset_.contains(setId);
}

QList<SectionScheduleRow> DemoPlanSession::sectionRows() const
{
    const std::lock_guard lock(mutex_);
    return sections_;
}

// Applies the patches one after the other under one lock, so two patches for the same pages build
// on each other, and returns the rows that resulted.
QList<SectionScheduleRow> DemoPlanSession::saveSections(const QList<SectionSchedulePatch>& patches)
{
    const std::lock_guard lock(mutex_);
    for (const SectionSchedulePatch& patch : patches) {
        // A row is found by its exact start and end pages; a patch for an overlapping but
        // different range makes a row of its own.
        const auto same = [&](const SectionScheduleRow& row) { return row.start == patch.start && row.end == patch.end; };
        // Copied out of the list before the removal below, which would leave an iterator or
        // reference to the old row dangling.
        std::optional<SectionScheduleRow> previous;
        if (const auto found = std::find_if(sections_.cbegin(), sections_.cend(), same); found != sections_.cend())
            previous = *found;
        // Removing before appending keeps a single row per page range. The changed row moves to
        // the end of the list.
        sections_.removeIf(same);
        const SectionScheduleRow row = SectionScheduleRow::applying(patch, previous);
        // A row in which none of the three is set says nothing about its section and is dropped,
        // which for a reader equals a section that never had a row.
        if (row.finishBy || row.buriedUntil || row.suspended)
            sections_.append(row);
    }
    return sections_;
}

DemoSubjectPlanRepository::DemoSubjectPlanRepository(Environment environment) : environment_(std::move(environment))
{
    // Only what the caller left empty is filled in, so a given clock or zone is kept. The methods
    // call these members without a check and rely on this. The name lookup and holdsSample get no
    // default and are tested where they are used.
    if (!environment_.clock)
        environment_.clock = Clock::system();
    if (!environment_.timeZone)
        environment_.timeZone = [] { return QTimeZone::systemTimeZone(); };
    if (!environment_.launchArguments)
        environment_.launchArguments = applicationLaunchArguments;
    // The store and the session are held by shared pointer: repositories given the same ones see
    // each other's changes, while these defaults are private to this repository and its copies.
    if (!environment_.focuses)
        environment_.focuses = std::make_shared<DemoStudyFocusStore>();
    if (!environment_.session)
        environment_.session = std::make_shared<DemoPlanSession>();
}

// The subject goes by two ids, one in listings and one in its plan. Methods test with this and
// then use homeSubjectId as the key, so both ids reach the same state.
bool DemoSubjectPlanRepository::hasPlan(const QString& setId) { return setId == homeSubjectId || setId == DemoSubjectPlanRepository::setId; }

std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::snapshotFor(const QString& setId) const
{
    if (!hasPlan(setId))
        return std::nullopt;
    // The one subject's changes are kept under its listing's id, whichever id names it.
    const QString& key = homeSubjectId;
    // Has to come before the day's state is read, because building the fixtures takes a stamp,
    // which clears the outcomes of an earlier day. The other way round, the first read of a new
    // day would still show yesterday's tasks as done.
    SubjectPlanSnapshot snapshot = demoSnapshot();
    const DemoDayState day = DemoDayState::of(*environment_.session, key);
    for (SubjectPlanTask& task : snapshot.tasks)
        task.recommendedMinutes = day.minutesOf(task.id, task.recommendedMinutes);
    // Skips and completions are put on the tasks first and the day's figures are written
    // afterwards, so the totals that stand are those of the day's state.
    for (const QString& taskId : day.skipped)
        snapshot.applyLocalSkip(taskId);
    for (const QString& taskId : day.completed)
        snapshot.applyLocalCompletion(taskId, environment_.session->completionTime(key, taskId).value_or(environment_.clock->now()));
    // With the quiz finished the target stays 50, with 15 completed and 35 remaining. With the
    // flashcards skipped instead, the target falls to 35.
    snapshot.today.targetEffortPoints = day.planned.effort;
    snapshot.today.completedEffortPoints = day.done.effort;
    snapshot.today.remainingEffortPoints = std::max<qint64>(day.planned.effort - day.done.effort, 0);
    snapshot.today.recommendedMinutes = day.planned.minutes;
    snapshot.today.targetMinutes = day.planned.minutes;
    // The time the finished tasks took, as the server tells it: their minutes are the plan's.
    snapshot.today.doneMinutes = day.done.minutes;
    // True once every task not skipped is finished, and also when all were skipped, as 0 is not
    // less than 0.
    snapshot.today.onPace = day.done.effort >= day.planned.effort;
    snapshot.pace.recommendedEffortToday = day.planned.effort;
    // After a progress reset nothing is measured but what was read since.
    if (environment_.session->wasReset(key)) {
        // The fixture figures were filled in by demoSnapshot() and are blanked again here, so that
        // the reset shows in this plan.
        snapshot.mastery = {};
        snapshot.weakTopics.clear();
    }
    snapshot.coverage = coverageOf(setId);
    // The exam the settings hold is the plan's one date: its milestone and its next assessment.
    const std::optional<LearningPlanConfig> config = settingsFor(setId, stamp()).learningPlanConfig;
    // A learner who removed the exam date leaves a configuration without one; the plan then tells
    // no next assessment.
    const std::optional<QString> exam = config ? config->examDate : std::nullopt;
    snapshot.nextAssessmentDate = exam;
    if (snapshot.milestones) {
        snapshot.milestones->examDate = exam;
        snapshot.milestones->reviewStartDate = config ? config->reviewStartDate : std::nullopt;
    }
    // Without a readable exam date the fixtures' 30 days stay in place.
    if (const std::optional<qint64> days = daysToExam(exam, snapshot.date))
        snapshot.pace.daysRemaining = *days;
    return snapshot;
}

// Counts over the same units the Book map is given, so both agree. In a fresh session the six
// units include three that were begun or finished and two completed; after a reset with nothing
// read since, both counts are 0.
SubjectPlanSnapshot::Coverage DemoSubjectPlanRepository::coverageOf(const QString& setId) const
{
    SubjectPlanSnapshot::Coverage coverage;
    if (!hasPlan(setId))
        return coverage;
    const CoverageUnitsResponse units =
        demoCoverageUnits(environment_.session->sectionRows(), stamp().studyDay, environment_.session->readUnits(),
                          environment_.focuses->snapshot().focuses, environment_.session->wasReset(homeSubjectId));
    for (const CoverageUnitsFile& file : units.files)
        for (const CoverageUnit& unit : file.units) {
            ++coverage.totalUnits;
            // The comparison adds 1 or 0. A completed unit counts as covered too, so the completed
            // never outnumber the covered.
            coverage.coveredUnits += unit.status != CoverageUnitStatus::notStarted;
            coverage.completedUnits += unit.status == CoverageUnitStatus::completed;
        }
    return coverage;
}

// Worked out from the launch arguments on each call, so the tasks, the home and the coverage name
// the same file.
QString DemoSubjectPlanRepository::sourceTitle() const
{
    return DemoUploadsRepository::demoPdfName(environment_.launchArguments());
}

// Asked for anew each time and not stored, so a renamed subject appears under its new name at the
// next read.
QString DemoSubjectPlanRepository::title() const
{
    const std::optional<QString> name = environment_.subjectName ? environment_.subjectName(homeSubjectId) : std::nullopt;
    return name.value_or(demoTitle);
}

// More than a read of the clock: it also turns the session to the current study day. A method that
// reads or writes outcomes needs one taken before, by itself or through demoSnapshot().
DemoSubjectPlanRepository::Stamp DemoSubjectPlanRepository::stamp() const
{
    // The time is read once and used for all the fields, so the time stamp and the study day
    // cannot fall on different sides of a day's turn.
    const QDateTime now = environment_.clock->now();
    const QTimeZone zone = environment_.timeZone();
    // Every answer is the day's: the tasks of a new study day start open.
    environment_.session->turnTo(PlannerStudyDay::dayKey(now, zone));
    return Stamp{
        .isoTime = now.toUTC().toString(Qt::ISODate),
        .studyDay = PlannerStudyDay::dayKey(now, zone),
        .zoneId = QString::fromUtf8(zone.id()),
    };
}

// The plan before the learner did anything: all tasks open, with the fixtures' minutes.
// snapshotFor() changes it into the session's plan; fetchDoneToday() needs only its titles,
// sources and effort.
SubjectPlanSnapshot DemoSubjectPlanRepository::demoSnapshot() const
{
    const Stamp now = stamp();
    SubjectPlanSnapshot snapshot;
    snapshot.subjectId = setId;
    snapshot.asOf = now.isoTime;
    snapshot.date = now.studyDay;
    snapshot.timeZone = now.zoneId;
    // Present even without dates, since snapshotFor() fills in the exam and review dates only
    // where milestones exist.
    SubjectPlanSnapshot::Milestones milestones;
    milestones.activePhase = raw<SubjectPlanPhase>("coverage");
    snapshot.milestones = milestones;
    constexpr DemoDayTotals day = demoDayTotals();
    snapshot.today.targetEffortPoints = day.effort;
    snapshot.today.completedEffortPoints = 0;
    snapshot.today.remainingEffortPoints = day.effort;
    snapshot.today.recommendedMinutes = day.minutes;
    snapshot.today.onPace = false;
    // Holds only until snapshotFor() finds an exam date to count the days to.
    snapshot.pace.daysRemaining = 30;
    snapshot.pace.recommendedEffortToday = day.effort;
    // The figures of the demo's one mastery table, as the mastery lists show them.
    snapshot.mastery.overallMastery = DemoMasteryRepository::overallMastery();
    snapshot.mastery.weakSkillCount = DemoMasteryRepository::weakSkillCount();
    snapshot.coverage = coverageOf(setId);
    // The three tasks follow the order of the table above. The reading's pages 45 to 62 are those
    // of sections 3.1 to 3.3, and the quiz alone carries an offer, under its own task id.
    snapshot.tasks = {
        snapshotTask(demoDay[0], sourceRef("document_section", sourceTitle(), 45, 62),
                     launcher("open_document", demoFileHash, 45)),
        snapshotTask(demoDay[1], sourceRef("topic", QStringLiteral("Cell Organelles")), launcher("generate_quiz"),
                     PlannerActivityOffer{.state = QStringLiteral("released"),
                                          .activityId = QStringLiteral("task-2"),
                                          .offer = QStringLiteral("demo-offer-task-2")}),
        snapshotTask(demoDay[2], sourceRef("flashcard_queue"), launcher("open_review_queue")),
    };
    snapshot.weakTopics = DemoMasteryRepository::weakTopics();
    if (environment_.launchArguments().contains(reviewDayArgument)) {
        SubjectPlanSnapshot::CoverageProjection projection;
        // These ids are those of sections 3.1 and 3.2 in demoCoverageUnits(), so the units due for
        // review are ones the Book map shows.
        projection.reviewDueUnitIds = QList<QString>{QStringLiteral("demo-unit-1"), QStringLiteral("demo-unit-2")};
        snapshot.coverageProjection = projection;
        snapshot.reviewWeekday = PlanServedValue<int>::make(true, 0);
        SubjectPlanSnapshot::ReviewSchedule schedule;
        schedule.weekday = 0;
        schedule.mode = PlanReviewScheduleMode::weekly;
        schedule.today = false;
        snapshot.reviewSchedule = schedule;
    } else {
        // Without the launch argument the weekday is made without a value, and the projection and
        // review schedule are left unset.
        snapshot.reviewWeekday = PlanServedValue<int>::make(false, std::nullopt);
    }
    return snapshot;
}

PlannerHomeResponse DemoSubjectPlanRepository::demoPlannerHome(const std::optional<QString>& date,
                                                               const std::optional<QString>& timeZone) const
{
    // Taken before the day's state below, which would otherwise still hold the outcomes of an
    // earlier study day.
    const Stamp now = stamp();
    // An asked date only labels the answer. The tasks and figures are those of the current study
    // day, whichever date is named.
    const QString day = date.value_or(now.studyDay);
    const DemoDayState state = DemoDayState::of(*environment_.session, homeSubjectId);
    const DemoDayTotals planned = state.planned;
    const DemoDayTotals done = state.done;
    const qint64 doneCount = state.doneCount;

    // The tasks the subject's plan skipped are gone from the day; those it finished are done.
    QList<PlannerHomeTaskSummary> pending;
    // Walks the fixtures and not the session's lists, so the open tasks keep the day's order
    // whatever was done in between.
    for (const DemoDayTask& task : demoDay) {
        const QString id = QString::fromLatin1(task.id);
        if (state.skipped.contains(id) || state.completed.contains(id))
            continue;
        PlannerHomeTaskSummary summary = homeTask(task);
        summary.recommendedMinutes = state.minutesOf(id, task.minutes);
        // Only the reading has a file and pages to show; the other tasks go without source and
        // launcher in the home.
        if (summary.id == QLatin1String("task-1")) {
            summary.sourceTitle = sourceTitle();
            summary.pageStart = 45;
            summary.pageEnd = 62;
            // Unlike the plan's own task, the home's launcher names no file.
            summary.launcher = launcher("open_document", std::nullopt, 45);
        }
        pending.append(summary);
    }
    const qint64 todo = pending.size();
    // Whole percent, rounded down: one of three tasks done gives 33. With every task skipped there
    // is nothing to divide by, and the progress is 0.
    const qint64 progress = todo + doneCount > 0 ? doneCount * 100 / (todo + doneCount) : 0;

    PlannerHomeResponse home;
    home.date = day;
    home.timeZone = timeZone.value_or(now.zoneId);
    home.generatedAt = now.isoTime;
    home.nextSubjectId = homeSubjectId;
    // The subject count set here is provisional; it is replaced at the end, when the subjects
    // without a plan have been added.
    home.totals = PlannerHomeTotals{.subjectCount = 1,
                                    .plannedSubjectCount = 1,
                                    .todoTaskCount = todo,
                                    .completedTaskCount = doneCount,
                                    .targetEffortPoints = planned.effort,
                                    .completedEffortPoints = done.effort,
                                    .remainingEffortPoints = planned.effort - done.effort,
                                    .recommendedMinutes = planned.minutes,
                                    .onPaceSubjectCount = 0,
                                    .atRiskSubjectCount = 0,
                                    .blockedSubjectCount = 0};

    PlannerHomeSubjectSummary subject;
    subject.subjectId = homeSubjectId;
    subject.title = title();
    subject.hasPlan = true;
    subject.planDate = day;
    subject.planStatus = raw<SubjectPlanStatus>("stable");
    subject.activePhase = raw<SubjectPlanPhase>("coverage");
    subject.needsMaterialReview = false;
    subject.today = PlannerHomeSubjectSummary::Today{.targetEffortPoints = planned.effort,
                                                     .completedEffortPoints = done.effort,
                                                     .remainingEffortPoints = planned.effort - done.effort,
                                                     .recommendedMinutes = planned.minutes,
                                                     .onPace = done.effort >= planned.effort,
                                                     .progressPercent = progress,
                                                     .completedTaskCount = doneCount,
                                                     .totalTaskCount = todo + doneCount,
                                                     .todoTaskCount = todo,
                                                     .description = QStringLiteral("Read the next section and check your recall."),
                                                     .sourceTitles = {sourceTitle()}};
    subject.nextAssessmentDate = examDateFor(homeSubjectId, now);
    // Counted from the current study day, not from the date asked for, and 30 when there is no
    // exam date.
    subject.pace = PlannerHomeSubjectSummary::Pace{.daysRemaining = daysToExam(subject.nextAssessmentDate, now.studyDay).value_or(30),
                                                   .effortPointsRemaining = 240,
                                                   .requiredEffortPerStudyDay = 50};
    const SubjectPlanSnapshot::Coverage coverage = coverageOf(homeSubjectId);
    // The percentage is of covered units, those merely read included: 3 of 6 gives 50 in a fresh
    // session.
    subject.coverage = PlannerHomeSubjectSummary::Coverage{
        .totalUnits = coverage.totalUnits,
        .coveredUnits = coverage.coveredUnits,
        .completedUnits = coverage.completedUnits,
        .progressPercent = coverage.totalUnits > 0 ? coverage.coveredUnits * 100 / coverage.totalUnits : 0};
    subject.mastery = PlannerHomeSubjectSummary::Mastery{
        .overallMastery = 0.42, .overallReadiness = 0.38, .weakSkillCount = 2, .atRiskSkillCount = 1};
    // After a progress reset, as the plan tells it.
    if (environment_.session->wasReset(homeSubjectId))
        subject.mastery = PlannerHomeSubjectSummary::Mastery{};
    // With no open task left, both the next task and the preview stay unset, as first() must not
    // be called on an empty list.
    if (!pending.isEmpty()) {
        subject.nextTask = pending.first();
        subject.previewTasks = {pending.first()};
    }
    subject.pendingTasks = pending;
    home.subjects = {subject};
    // A subject without the plan still tells the exam date its settings keep, so the dashboard's
    // card says the date its settings show; one the session no longer names (deleted) is left out.
    QStringList kept = environment_.session->setIdsWithSettings();
    // The session's ids come from a hash in no fixed order; sorting keeps the subjects from
    // changing places between two reads.
    kept.sort();
    // A range loop over a non-const Qt list may detach it, which means a needless copy; as_const
    // avoids that.
    for (const QString& setId : std::as_const(kept)) {
        const std::optional<QString> name = environment_.subjectName ? environment_.subjectName(setId) : std::nullopt;
        const std::optional<QString> exam = examDateFor(setId, now);
        // The planned subject is in the list already. A subject that has only a new-card target
        // saved has no exam date to tell and is left out.
        if (hasPlan(setId) || !name || !exam)
            continue;
        PlannerHomeSubjectSummary unplanned;
        unplanned.subjectId = setId;
        unplanned.title = *name;
        unplanned.hasPlan = false;
        unplanned.nextAssessmentDate = exam;
        home.subjects.append(unplanned);
    }
    // Counts the subjects without a plan too, while the planned count in the totals stays 1.
    home.totals.subjectCount = home.subjects.size();
    return home;
}

// Lists all tasks of the day with their status, skipped ones included, where the home leaves out
// what is settled. The listed minutes can therefore add up to more than the planned minutes, which
// leave skipped tasks out.
PlannerTodayResponse DemoSubjectPlanRepository::demoPlannerToday(const std::optional<QString>& timeZone) const
{
    const Stamp now = stamp();
    const DemoDayState day = DemoDayState::of(*environment_.session, homeSubjectId);
    const QStringList& skipped = day.skipped;
    const QStringList& completed = day.completed;
    PlannerTodaySubject subject;
    subject.subjectId = homeSubjectId;
    subject.title = title();
    subject.planState = QStringLiteral("ready");
    subject.planDate = now.studyDay;
    subject.todayMinutes = day.planned.minutes;
    subject.progressResetGeneration = 0;
    subject.examDate = examDateFor(homeSubjectId, now);
    PlannerTodayResponse today;
    today.version = 1;
    // The day is the device's study day, whatever zone was asked for.
    today.date = now.studyDay;
    today.timeZone = timeZone.value_or(now.zoneId);
    // The learner's daily time, as the account's study budget tells it.
    today.capMinutes = environment_.session->dailyMinutes();
    today.plannedMinutes = day.planned.minutes;
    today.doneMinutes = day.done.minutes;
    for (const DemoDayTask& task : demoDay) {
        const QString id = QString::fromLatin1(task.id);
        // The order of the two tests does not matter to the result, as a task is not in both lists
        // at once.
        const char* status = skipped.contains(id) ? "skipped" : completed.contains(id) ? "done" : "todo";
        PlannerTodayItem item = PlannerTodayItem::make(homeSubjectId, subject.title, id, raw<PlanTaskLane>(task.lane),
                                                       raw<PlanTaskKind>(task.kind), QString::fromLatin1(task.title),
                                                       std::nullopt, day.minutesOf(id, task.minutes), raw<PlanTaskStatus>(status),
                                                       std::nullopt, std::nullopt);
        // The reading names the file and pages it reads, as the plan's own task does, so asking
        // about it is asking about that file.
        if (id == QLatin1String("task-1")) {
            item.task.fileHash = demoFileHash;
            item.task.sourceTitle = sourceTitle();
            item.task.pageStart = 45;
            item.task.pageEnd = 62;
        }
        today.items.append(std::move(item));
    }
    today.truncated = false;
    today.subjects = {subject};
    return today;
}

// Depends on its arguments and not on the session, so it serves both the planned subject and
// another one that holds the sample. An empty file title falls back to the demo file's default
// name.
CoverageUnitsResponse DemoSubjectPlanRepository::demoCoverageUnits(const QList<SectionScheduleRow>& sections, const QString& today,
                                                                   const QStringList& read, const QList<StudyFocus>& focuses,
                                                                   bool reset, const QString& fileTitle)
{
    using Kind = CoverageUnitKind;
    using Status = CoverageUnitStatus;
    using Map = CoverageMapState;
    // Its pages 62 to 68 equal those of the row a new session starts with, which is how this
    // section shows as suspended when the session's rows are passed in.
    const CoverageUnit division = coverageUnit("demo-unit-4", Kind::tocSection, "3.4 Cell division", 62, 68, 14.0,
                                               Status::notStarted, Map::new_);
    CoverageUnitsFile file;
    file.fileHash = demoFileHash;
    file.fileTitle = fileTitle.isEmpty() ? DemoUploadsRepository::demoPdfName({}) : fileTitle;
    file.units = {
        coverageUnit("demo-unit-1", Kind::tocSection, "3.1 Cell structure", 44, 49, 12.0, Status::completed, Map::checked),
        coverageUnit("demo-unit-2", Kind::tocSection, "3.2 Membranes", 50, 55, 10.0, Status::read, Map::read),
        coverageUnit("demo-unit-3", Kind::tocSection, "3.3 Organelles", 56, 61, 11.0, Status::notStarted, Map::new_),
        division,
        coverageUnit("demo-bank-1", Kind::questionSection, "3.5 Practice set", 69, 70, 0.0, Status::completed, Map::checked),
        coverageUnit("demo-bank-2", Kind::questionSection, "3.6 Practice set", 71, 72, 0.0, Status::notStarted, Map::new_),
    };
    for (CoverageUnit& unit : file.units) {
        // Comes before the read sections are applied, so one read after the reset shows as read
        // and is not set back to new.
        if (reset) {
            unit.status = Status::notStarted;
            unit.mapState = Map::new_;
        }
        // A section read moves on from new; one already checked stays so.
        if (read.contains(unit.id) && unit.status == Status::notStarted) {
            unit.status = Status::read;
            unit.mapState = Map::read;
        }
        // A unit is counted to a focus by its first page alone, and it lists every focus that
        // covers that page.
        for (const StudyFocus& focus : focuses)
            if (std::any_of(focus.members.cbegin(), focus.members.cend(),
                            [&](const StudyFocusMember& member) { return member.covers(demoSourceId, unit.pageStart); }))
                unit.focusIds.append(focus.id);
    }
    // Each section is held as its row says: suspended, or buried until a day after today; and it is
    // due by its row's finish-by day, which the demo serves for every section, none included.
    for (CoverageUnit& unit : file.units) {
        unit.finishByServed = true;
        // A row holds for a unit only if both pages are equal; a row for other pages changes
        // nothing here.
        for (const SectionScheduleRow& row : sections)
            if (row.start == unit.pageStart && row.end == unit.pageEnd) {
                unit.finishBy = row.finishBy;
                // A suspended section is told as suspended even if its row also has a bury day.
                // Days compare as ISO text, so one buried until 2026-04-09 is held on 2026-04-08
                // and free again on the 9th.
                if (row.suspended.value_or(false))
                    unit.held = CoverageUnitHold{.kind = CoverageUnitHoldKind::suspended};
                else if (row.buriedUntil && *row.buriedUntil > today)
                    unit.held = CoverageUnitHold{.kind = CoverageUnitHoldKind::buried, .until = row.buriedUntil};
            }
    }
    return CoverageUnitsResponse{.files = {file}};
}

// Starting a task changes nothing in the session; the answer only describes it. Without a task the
// result still carries the snapshot, with a launch state of none and no run.
PlanTaskStartResult DemoSubjectPlanRepository::startResult(const SubjectPlanSnapshot& snapshot,
                                                           const std::optional<SubjectPlanTask>& task, bool withRun) const
{
    PlanTaskStartResult result;
    result.snapshot = snapshot;
    result.task = task;
    result.nextTask = task;
    if (task && withRun)
        result.run = PlanTaskRunSummary{.id = QStringLiteral("run-") + task->id};
    result.launchState = PlanTaskLaunchState::of(task ? PlanTaskLaunchStateCase::started : PlanTaskLaunchStateCase::none);
    return result;
}

// ---- the port ----

QList<DoneTodayItem> DemoSubjectPlanRepository::fetchDoneToday(const QString& setId)
{
    QList<DoneTodayItem> items;
    if (!hasPlan(setId))
        return items;
    // Taken before the completed list is read, since it turns the session's day; yesterday's
    // finished tasks are gone by the time the loop asks for them.
    const SubjectPlanSnapshot snapshot = demoSnapshot();
    for (const QString& taskId : environment_.session->completed(homeSubjectId))
        for (const SubjectPlanTask& task : snapshot.tasks)
            if (task.matchesTaskId(taskId)) {
                DoneTodayItem item;
                // Completed ids are matched to the plan's tasks, and an id that fits none gives no
                // item.
                item.taskId = task.id;
                item.title = task.title;
                item.sourceLabel = task.sourceRefs.isEmpty() ? std::nullopt : task.sourceRefs.first().sourceTitle;
                item.effortPoints = double(task.effortPoints);
                // Normally the minutes stored when the task was settled; the task's own minutes
                // stand in only if none were stored.
                item.minutesCredited =
                    double(environment_.session->creditedMinutes(homeSubjectId, taskId).value_or(task.recommendedMinutes));
                item.completedAt = environment_.session->completionTime(homeSubjectId, taskId)
                                       .value_or(environment_.clock->now())
                                       .toUTC()
                                       .toString(Qt::ISODate);
                items.append(item);
            }
    return items;
}

// A subject without a plan is answered as unplanned here, so it does not pass through the general
// read, which would find no snapshot for it.
PlanSnapshotReadResult DemoSubjectPlanRepository::fetchPlanWithBarrier(const QString& setId, bool projectionOnly)
{
    if (!hasPlan(setId))
        return PlanSnapshotReadResult{.availability = PlanReadAvailability::unplanned};
    return SubjectPlanRepository::fetchPlanWithBarrier(setId, projectionOnly);
}

// Takes no account of the flag: there is one snapshot, built anew on each call.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::fetchPlanSnapshot(const QString& setId, bool)
{
    return snapshotFor(setId);
}

Channel<SubjectPlanSnapshot> DemoSubjectPlanRepository::watchPlan(const QString& setId)
{
    // The work runs detached and may outlive this repository, so it holds a copy. The copy shares
    // the session and the focus store, so it sees changes made up to the moment it builds the
    // snapshot.
    const DemoSubjectPlanRepository copy = *this;
    return onceThenFinished<SubjectPlanSnapshot>([copy, setId] { return copy.snapshotFor(setId); });
}

// The snapshot is built after the outcome is stored, so it already shows the task as done. For a
// subject without a plan nothing is stored and none is returned.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::completeTask(const QString& setId, const QString& taskId,
                                                                          const std::optional<CompletePlanTaskInput>& input)
{
    settle(setId, taskId, input);
    return snapshotFor(setId);
}

// The one way into the session's outcomes for completing, skipping and crediting, so the checks
// here hold for all of them.
void DemoSubjectPlanRepository::settle(const QString& setId, const QString& taskId,
                                       const std::optional<CompletePlanTaskInput>& input) const
{
    // A subject without a plan has no task to settle.
    if (!hasPlan(setId))
        return;
    // Settled on the day it is now, even when nothing has read the plan since the day turned.
    stamp();
    // Only the status "skipped" skips; no input or another status completes the task.
    const bool skipped = input && input->status == QStringLiteral("skipped");
    if (skipped) {
        environment_.session->skip(homeSubjectId, taskId);
        return;
    }
    // Credited with the time the learner gave or the time tracked, as a server takes it; a
    // completion that tells none keeps the task's minutes of the day.
    const std::optional<qint64> reported = input ? reportedMinutes(*input) : std::nullopt;
    // The planned minutes are stored with the completion when none were reported, so a daily time
    // changed later does not alter what this task is said to have taken.
    environment_.session->complete(homeSubjectId, taskId, environment_.clock->now(),
                                   reported ? reported : DemoDayState::of(*environment_.session, homeSubjectId).minutes.value(taskId));
}

// The first value present wins, in the order minutes, evidence, seconds, milliseconds. A reported
// 0 is an answer and ends the search, while none at all leaves the choice to the caller.
std::optional<qint64> DemoSubjectPlanRepository::reportedMinutes(const PlanTaskCompletionFields& completion)
{
    // Rounds a started minute up: 61 seconds make 2 minutes, 60 make 1, and 0 or less makes 0.
    const auto wholeMinutes = [](qint64 amount, qint64 perMinute) { return std::max<qint64>(0, (amount + perMinute - 1) / perMinute); };
    if (completion.actualMinutes)
        return std::max<qint64>(*completion.actualMinutes, 0);
    if (completion.evidence && completion.evidence->minutesSpent)
        return std::max<qint64>(*completion.evidence->minutesSpent, 0);
    if (completion.actualSeconds)
        return wholeMinutes(*completion.actualSeconds, 60);
    if (completion.actualDurationMs)
        return wholeMinutes(*completion.actualDurationMs, 60'000);
    return std::nullopt;
}

// Settles the first open task of the given kind and returns its id, or none when no such task is
// open. Study of the same kind later that day is thus not credited a second time, and the caller
// has no outcome to post.
std::optional<QString> DemoSubjectPlanRepository::creditStudy(const QString& setId, PlanTaskKindCase kind,
                                                              std::optional<qint64> minutes) const
{
    // Reading the snapshot also turns the day, so yesterday's finished task does not keep today's
    // from being credited.
    const std::optional<SubjectPlanSnapshot> snapshot = snapshotFor(setId);
    if (!snapshot)
        return std::nullopt;
    for (const SubjectPlanTask& task : snapshot->tasks)
        if (task.kind.value == kind && task.status.value == PlanTaskStatusCase::todo) {
            CompletePlanTaskInput done;
            done.status = QStringLiteral("done");
            // Left unset when the study told no time; settle() then credits the task's planned
            // minutes.
            done.actualMinutes = minutes;
            settle(setId, task.id, done);
            return task.id;
        }
    return std::nullopt;
}

// Two kinds of nothing are told apart: no cover means the reading is not finished or not open,
// while a cover without minutes means it is finished but no time was reported.
std::optional<DemoSubjectPlanRepository::ReadingCover> DemoSubjectPlanRepository::readingCovered(const QString& setId)
{
    const std::optional<SubjectPlanSnapshot> snapshot = snapshotFor(setId);
    if (!snapshot)
        return std::nullopt;
    // Only a reading still open counts, so reading a section again after the task was settled does
    // not settle it anew.
    const auto reading = std::find_if(snapshot->tasks.cbegin(), snapshot->tasks.cend(), [](const SubjectPlanTask& task) {
        return task.kind.value == PlanTaskKindCase::read_section && task.status.value == PlanTaskStatusCase::todo;
    });
    if (reading == snapshot->tasks.cend() || reading->sourceRefs.isEmpty() || !reading->sourceRefs.first().pageStart
        || !reading->sourceRefs.first().pageEnd)
        return std::nullopt;
    // Pages 45 to 62 take in sections 3.1 to 3.3, whose 0-based pages 44 to 61 become 45 to 62.
    // Section 3.4 becomes 63 to 69 and lies outside.
    const PlanTaskSourceRef& pages = reading->sourceRefs.first();
    std::optional<ReadingCover> cover;
    for (const CoverageUnitsFile& file : fetchCoverageUnits(setId).files)
        for (const CoverageUnit& unit : file.units) {
            // The units count pages from 0, the task from 1.
            if (unit.kind != CoverageUnitKind::tocSection || unit.pageStart + 1 < *pages.pageStart || unit.pageEnd + 1 > *pages.pageEnd)
                continue;
            // One unread section among the task's pages is enough to leave the reading open. In a
            // fresh session that is 3.3; once it is read for 8 minutes, the cover is complete with
            // 8 minutes.
            if (unit.status == CoverageUnitStatus::notStarted || unit.status == CoverageUnitStatus::unstarted
                || unit.status == CoverageUnitStatus::started)
                return std::nullopt;
            // Made at the first section found, so pages that hold no section at all count as not
            // covered.
            if (!cover)
                cover = ReadingCover{};
            // A section the fixtures have read already took none of today's time.
            if (const std::optional<qint64> minutes = environment_.session->readMinutes(unit.id))
                cover->minutes = cover->minutes.value_or(0) + *minutes;
        }
    return cover;
}

// Does as completeTask() and adds a receipt. The receipt's id is made from the task id, so
// completing the same task again gives the same receipt id.
std::optional<PlanTaskCompletionResult>
DemoSubjectPlanRepository::completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                   const std::optional<CompletePlanTaskInput>& input)
{
    settle(setId, taskId, input);
    PlannerCompletionReceipt receipt;
    receipt.version = 1;
    receipt.id = QStringLiteral("demo-receipt:") + taskId;
    receipt.completedTaskId = taskId;
    // settle() ignores a subject without a plan, so returning here leaves no completion behind
    // without a receipt.
    if (!hasPlan(setId))
        return std::nullopt;
    PlanTaskCompletionResult result;
    result.snapshot = snapshotFor(setId);
    result.completionReceipt = receipt;
    return result;
}

// Records nothing: the answer is the plan as it stands, and the task stays open unless it is
// completed by another call.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::finalizeAttempt(const QString& setId, const QString&,
                                                                             const QString&, const FinalizePlanTaskAttemptInput&)
{
    return snapshotFor(setId);
}

std::optional<PlanTaskStartResult> DemoSubjectPlanRepository::startTask(const QString& setId, const QString& taskId,
                                                                       const std::optional<StartPlanTaskInput>&)
{
    const std::optional<SubjectPlanSnapshot> snapshot = snapshotFor(setId);
    if (!snapshot)
        return std::nullopt;
    // An unknown task id is no error: the result then has the snapshot, no task and a launch state
    // of none.
    std::optional<SubjectPlanTask> match;
    for (const SubjectPlanTask& task : snapshot->tasks)
        if (task.matchesTaskId(taskId)) {
            match = task;
            break;
        }
    return startResult(*snapshot, match, true);
}

std::optional<PlanTaskStartResult> DemoSubjectPlanRepository::admitAssessmentActivity(const QString&, const QString&,
                                                                                     const AssessmentActivityAdmissionInput&)
{
    // Refuses every admission. The text is dereferenced without a check, so planQuizRefusal() has
    // to keep returning one.
    throw SorvelError::notConfigured(QCoreApplication::translate("Plan", "Activity assessment admission"), *planQuizRefusal());
}

std::optional<QString> DemoSubjectPlanRepository::planQuizRefusal() const
{
    return QCoreApplication::translate("Plan",
                                       "The demo doesn't make quizzes for its plan. Take Demo Quiz on the Quiz tab, or skip this task.");
}

// None means that a plan may be asked for; a text is what the learner is told instead, the same
// text refuseAPlan() throws.
std::optional<QString> DemoSubjectPlanRepository::planBuildRefusal(const QString& setId) const
{
    if (hasPlan(setId))
        return std::nullopt;
    return noNewPlans(title());
}

// Takes the first open task in the plan's order and gives it no run, unlike startTask(). With
// nothing left open, the result has a launch state of none.
std::optional<PlanTaskStartResult> DemoSubjectPlanRepository::startNextTask(const QString& setId,
                                                                           const std::optional<StartNextPlanTaskInput>&)
{
    const std::optional<SubjectPlanSnapshot> snapshot = snapshotFor(setId);
    if (!snapshot)
        return std::nullopt;
    std::optional<SubjectPlanTask> next;
    for (const SubjectPlanTask& task : snapshot->tasks)
        if (task.status.value == PlanTaskStatusCase::todo) {
            next = task;
            break;
        }
    return startResult(*snapshot, next, false);
}

// Goes through settle() like a completion, so a task already completed becomes skipped and loses
// its time and minutes.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId)
{
    CompletePlanTaskInput skip;
    skip.status = QStringLiteral("skipped");
    settle(setId, taskId, skip);
    return snapshotFor(setId);
}

// The extra argument is not used; the skip is the same as without it.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::skipTask(const QString& setId, const QString& taskId,
                                                                      std::optional<qint64>)
{
    return skipTask(setId, taskId);
}

// Nothing is recomputed, as each snapshot is built from the session anyway. It differs from
// recompute() in that a subject without a plan is refused by an exception and not answered with
// none.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::recomputePlan(const QString& setId)
{
    if (!hasPlan(setId))
        refuseAPlan(title());
    return snapshotFor(setId);
}

std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::recompute(const QString& setId, bool, bool)
{
    // What follows a settings save: a subject without a plan keeps its settings and still has none.
    return snapshotFor(setId);
}

// Whichever of the two ids is given, the outcomes are cleared under the id they were stored under.
// The exam date, daily time, section rows and focuses survive the reset.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::resetProgress(const QString& setId)
{
    if (hasPlan(setId))
        environment_.session->clear(homeSubjectId);
    return snapshotFor(setId);
}

// The demo has no further tasks to add, so the same plan comes back, and a subject without one is
// refused.
std::optional<SubjectPlanSnapshot> DemoSubjectPlanRepository::requestMoreTasks(const QString& setId) { return recomputePlan(setId); }

std::optional<CoverageActivityResult> DemoSubjectPlanRepository::reportCoverageActivity(const QString&,
                                                                                       const CoverageActivityRequest&)
{
    return std::nullopt;
}

// The artifact id is derived from the task id and nothing is stored, so asking twice gives the
// same answer. Neither the set nor the task is checked for existence.
PlanTaskArtifactResponse DemoSubjectPlanRepository::fetchQuizArtifact(const QString&, const QString& taskId)
{
    // Ready in full, so a launch reaches the admission, which the demo leaves to the port's default.
    PlanTaskArtifactResponse response =
        artifact(taskId + QStringLiteral(":quiz:demo"), PlanTaskArtifactStatusCase::ready, QStringLiteral("demo-quiz"));
    PlanTaskArtifact record;
    // artifact() has just set this id, so the optional holds a value.
    record.id = *response.artifactId;
    record.taskId = taskId;
    record.specHash = QStringLiteral("demo-quiz-spec");
    record.spec.taskId = taskId;
    record.spec.quizSettings = PlanTaskQuizLauncherSettings{.questionCount = 2};
    record.status = response.status;
    record.quizId = response.quizId;
    response.artifact = std::move(record);
    return response;
}

// There is nothing to prepare: the ready artifact is returned at once, and the requested task
// counts as the canonical one.
PlanTaskQuizArtifactPreparationResult DemoSubjectPlanRepository::prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                                                     const QString&, std::optional<bool>)
{
    PlanTaskQuizArtifactPreparationResult result;
    result.artifactResponse = fetchQuizArtifact(setId, taskId);
    result.canonicalTaskId = taskId;
    result.requestedTaskId = taskId;
    result.superseded = false;
    return result;
}

std::optional<QString> DemoSubjectPlanRepository::narrationRefusal() const
{
    return QCoreApplication::translate("Plan", "The demo doesn't narrate readings.");
}

std::optional<QString> DemoSubjectPlanRepository::focusRebuildRefusal() const
{
    return QCoreApplication::translate("Plan", "The demo doesn't rebuild Today for focuses: they show on the Book map.");
}

// Reports the audio as missing without failing, since this only asks for the state; a request to
// make it is refused by the method below.
PlanTaskArtifactResponse DemoSubjectPlanRepository::fetchNarrationArtifact(const QString&, const QString& taskId)
{
    return artifact(taskId + QStringLiteral(":narration:demo"), PlanTaskArtifactStatusCase::missing);
}

PlanTaskArtifactResponse DemoSubjectPlanRepository::prepareNarrationArtifact(const QString&, const QString&,
                                                                             const QString&, std::optional<bool>)
{
    // An answer of "missing" would have readers wait for audio that never comes.
    throw SorvelError::notConfigured(QStringLiteral("Narration"));
}

// ---- plan settings ----

namespace {

// The subject whose settings a set id names: Biology 101 under either of its ids.
QString settingsKey(const QString& setId)
{
    // Both ids of the planned subject share one entry, so an exam date saved under one is read
    // under the other. Other subjects keep theirs under their own id.
    return DemoSubjectPlanRepository::hasPlan(setId) ? DemoSubjectPlanRepository::homeSubjectId : setId;
}

// The configuration as the server writes an update into the set's document: what the update
// names replaces what was there, a member it sends as null goes.
LearningPlanConfig written(const std::optional<LearningPlanConfig>& before, const QJsonObject& update)
{
    // Members the update does not name stay as they were. The merge goes one level deep: an object
    // given in the update replaces the old object whole.
    QJsonObject document = before ? before->toJson().toObject() : QJsonObject{};
    for (auto member = update.begin(); member != update.end(); ++member) {
        if (member.value().isNull())
            document.remove(member.key());
        else
            document.insert(member.key(), member.value());
    }
    return LearningPlanConfig::fromJson(document);
}

} // namespace

// From 2026-04-08 to 2026-05-08 gives 30, and an exam already past gives 0. A missing or
// unreadable date gives none, which lets the callers keep their own default.
std::optional<qint64> DemoSubjectPlanRepository::daysToExam(const std::optional<QString>& examDate, const QString& studyDay)
{
    const QDate exam = examDate ? QDate::fromString(*examDate, Qt::ISODate) : QDate();
    const QDate today = QDate::fromString(studyDay, Qt::ISODate);
    if (!exam.isValid() || !today.isValid())
        return std::nullopt;
    return std::max<qint64>(today.daysTo(exam), 0);
}

// Answers what was saved, with defaults for the rest. The default configuration for the planned
// subject is made on each read and not stored, so reading the settings does not raise their
// revision.
LearningPlanSettingsSnapshot DemoSubjectPlanRepository::settingsFor(const QString& setId, const Stamp& now) const
{
    const DemoPlanSession::Settings kept = environment_.session->settings(settingsKey(setId));
    std::optional<LearningPlanConfig> config = kept.config;
    // A saved configuration is taken as it is, even without an exam date, so a date the learner
    // removed does not come back.
    if (!config && hasPlan(setId)) {
        config = LearningPlanConfig{};
        // Thirty days after the day the session began: a server's exam day does not move as the
        // study day turns.
        config->examDate
            = QDate::fromString(environment_.session->firstStudyDay(now.studyDay), Qt::ISODate).addDays(30).toString(Qt::ISODate);
        config->timeZone = now.zoneId;
    }
    return LearningPlanSettingsSnapshot::make(kept.revision, std::move(config),
                                              kept.targetNewCardsPerDay.value_or(DemoFlashcardsRepository::storedTargetNewCardsPerDay));
}

// None for a subject that has no configuration as well as for one whose configuration names no
// exam.
std::optional<QString> DemoSubjectPlanRepository::examDateFor(const QString& setId, const Stamp& now) const
{
    const std::optional<LearningPlanConfig> config = settingsFor(setId, now).learningPlanConfig;
    return config ? config->examDate : std::nullopt;
}

LearningPlanSettingsSnapshot DemoSubjectPlanRepository::fetchLearningPlanSettings(const QString& setId)
{
    return settingsFor(setId, stamp());
}

// The number passed with the update is not used, so an update is applied whatever revision the
// caller last saw.
LearningPlanSettingsSnapshot DemoSubjectPlanRepository::updateLearningPlanSettings(const QString& setId, qint64,
                                                                                   const LearningPlanConfigUpdate& update)
{
    const Stamp now = stamp();
    // Read before changeSettings(), because settingsFor() locks the session, whose lock is held
    // while the callback runs. Starting from the settings as shown also stores the default exam
    // date and time zone with the first update.
    const std::optional<LearningPlanConfig> before = settingsFor(setId, now).learningPlanConfig;
    const QJsonObject changes = update.toJson().toObject();
    environment_.session->changeSettings(settingsKey(setId), [&](DemoPlanSession::Settings& settings) {
        settings.config = written(before, changes);
    });
    // Read back after the change, so the caller gets the raised revision along with the merged
    // configuration.
    return settingsFor(setId, now);
}

// Touches only the card target; a subject without a saved configuration still has none afterwards.
LearningPlanSettingsSnapshot DemoSubjectPlanRepository::updateTargetNewCardsPerDay(const QString& setId, qint64, qint64 target)
{
    environment_.session->changeSettings(settingsKey(setId),
                                         [&](DemoPlanSession::Settings& settings) { settings.targetNewCardsPerDay = target; });
    return settingsFor(setId, stamp());
}

void DemoSubjectPlanRepository::updateLearningPlanSchedule(const QString& setId, const QString& examDate,
                                                           const std::optional<QString>& reviewStartDate, const QString& timeZone)
{
    const Stamp now = stamp();
    const std::optional<LearningPlanConfig> before = settingsFor(setId, now).learningPlanConfig;
    // JSON null removes a member in written(), so leaving out the review start clears an earlier
    // one instead of keeping it.
    const QJsonValue review = reviewStartDate ? QJsonValue(*reviewStartDate) : QJsonValue(QJsonValue::Null);
    // The review start is written under two names, which keeps both members alike whichever one is
    // read.
    const QJsonObject changes{{QStringLiteral("examDate"), examDate},
                              {QStringLiteral("reviewStartDate"), review},
                              {QStringLiteral("targetDate"), review},
                              {QStringLiteral("timeZone"), timeZone}};
    environment_.session->changeSettings(settingsKey(setId), [&](DemoPlanSession::Settings& settings) {
        settings.config = written(before, changes);
    });
}

void DemoSubjectPlanRepository::anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone)
{
    // Expects an exam basis: std::get throws std::bad_variant_access when the variant holds
    // something else.
    const auto& exam = std::get<LearningPlanBasis::Exam>(basis.basis);
    updateLearningPlanSchedule(setId, exam.examDate, exam.reviewStartDate, timeZone);
}

// Falls back to the same stored default as settingsFor(), so the settings and this figure agree.
// It takes no stamp, as the target does not depend on the day.
qint64 DemoSubjectPlanRepository::targetNewCardsPerDay(const QString& setId) const
{
    return environment_.session->settings(settingsKey(setId)).targetNewCardsPerDay.value_or(DemoFlashcardsRepository::storedTargetNewCardsPerDay);
}

QList<SectionScheduleSource> DemoSubjectPlanRepository::fetchSectionSchedules(const QString& setId)
{
    if (!hasPlan(setId))
        return {};
    return {demoSectionSource(environment_.session->sectionRows())};
}

QList<SectionScheduleSource> DemoSubjectPlanRepository::saveSectionSchedule(const QString& setId,
                                                                           const QList<SectionSchedulePatch>& sections)
{
    // The patches are checked before anything is stored, ahead of the plan check, so a batch
    // refused by either leaves the rows as they were.
    SectionScheduleBatchError::check(sections);
    if (!hasPlan(setId))
        refuseAPlan(title());
    const QList<SectionScheduleRow> rows = environment_.session->saveSections(sections);
    return {demoSectionSource(rows)};
}

CoverageUnitsResponse DemoSubjectPlanRepository::fetchCoverageUnits(const QString& setId)
{
    if (!hasPlan(setId)) {
        // A subject without a plan shows the sample's sections only if the environment says it
        // holds the sample; with no such lookup it has none.
        if (!environment_.holdsSample || !environment_.holdsSample(setId))
            return {};
        // The sections come as new, through the reset flag, and without rows, focuses or readings,
        // since what the session keeps of these belongs to the planned subject.
        return demoCoverageUnits({}, stamp().studyDay, {}, {}, true, sourceTitle());
    }
    return demoCoverageUnits(environment_.session->sectionRows(), stamp().studyDay, environment_.session->readUnits(),
                             environment_.focuses->snapshot().focuses, environment_.session->wasReset(homeSubjectId), sourceTitle());
}

// Marks a section as read and may settle the day's reading as a result. An activity of another
// kind, or for a subject without a plan, gives an empty result and changes nothing.
PlanActivityResult DemoSubjectPlanRepository::recordPlanActivity(const QString& setId, const PlanActivityRequest& activity)
{
    PlanActivityResult result;
    if (!hasPlan(setId))
        return result;
    if (const auto* read = std::get_if<PlanSectionRead>(&activity.activity)) {
        // Minutes told outright are preferred; otherwise seconds are rounded up, 61 becoming 2.
        // With neither, the section is marked as read without a time.
        std::optional<qint64> minutes = read->minutesSpent;
        if (!minutes && read->actualSeconds)
            minutes = (std::max<qint64>(*read->actualSeconds, 0) + 59) / 60;
        // Has to come before readingCovered(), which looks at the stored readings: the last
        // section of the task would otherwise still count as unread.
        environment_.session->markRead(read->unitId, minutes);
        result.updatedUnitIds = {read->unitId};
        // The day's reading is done once every section its pages hold is read, wherever it was
        // read, for the time its sections' readings took.
        if (const std::optional<ReadingCover> cover = readingCovered(setId))
            creditStudy(setId, PlanTaskKindCase::read_section, cover->minutes);
    }
    return result;
}


StudyFocuses DemoSubjectPlanRepository::fetchStudyFocuses(const QString& setId)
{
    if (!hasPlan(setId))
        return StudyFocuses{};
    return environment_.focuses->snapshot();
}

// Refused without a plan, where the read above answers empty, so the learner is told instead of
// losing the focuses silently. The list given replaces the one before.
StudyFocuses DemoSubjectPlanRepository::saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write)
{
    if (!hasPlan(setId))
        refuseAPlan(title());
    return environment_.focuses->save(write.focuses);
}

namespace {
// An empty text means that the caller named no date or zone; turned into none, it lets the current
// study day and the device's zone take its place.
std::optional<QString> given(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

PlannerHomeResponse DemoSubjectPlanRepository::fetchPlannerHome(const QString& date, const QString& timeZone)
{
    return demoPlannerHome(given(date), given(timeZone));
}

Channel<PlannerHomeResponse> DemoSubjectPlanRepository::watchPlannerHome(const QString& date, const QString& timeZone)
{
    return watchPlannerHome(date, timeZone, std::nullopt);
}

// A caller that already holds a home gets a stream that ends without an element; otherwise the
// current home is sent once.
Channel<PlannerHomeResponse> DemoSubjectPlanRepository::watchPlannerHome(const QString& date, const QString& timeZone,
                                                                        const std::optional<PlannerHomeResponse>& initial)
{
    const DemoSubjectPlanRepository copy = *this;
    // Only whether there was a first answer is needed later, so the flag is captured and not the
    // whole response.
    const bool hasInitial = initial.has_value();
    return onceThenFinished<PlannerHomeResponse>([copy, hasInitial, date = given(date), zone = given(timeZone)] {
        return hasInitial ? std::nullopt : std::optional(copy.demoPlannerHome(date, zone));
    });
}

// The zone only labels the answer and does not choose the day.
std::optional<PlannerTodayResponse> DemoSubjectPlanRepository::fetchPlannerToday(const std::optional<QString>& timeZone)
{
    return demoPlannerToday(timeZone);
}

} // namespace sorvel
