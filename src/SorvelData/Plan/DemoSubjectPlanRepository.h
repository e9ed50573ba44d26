#pragma once

#include "SorvelData/Repositories/DemoLaunchArguments.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/SetFiles/SectionSchedule.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <mutex>

namespace sorvel {

class Clock;

// The study focuses of one demo session, the same for every set id; a new session begins with none.
class DemoStudyFocusStore {
public:
    // Digest "demo-<revision>", always available, the one demo source.
    StudyFocuses snapshot() const;
    // Replaces the focuses (new ones named "demo-focus-<revision>-<position>") and raises the
    // revision; never conflicts.
    StudyFocuses save(const QList<StudyFocusInput>& inputs);

private:
    StudyFocuses snapshotLocked() const;

    mutable std::mutex mutex_;
    QList<StudyFocus> focuses_;
    qint64 revision_ = 0;
};

// What the learner changed in one demo session, by set id: the tasks skipped and finished (a skip
// or a completion stays for its study day, as it would on the server; a task is either, the later
// wins), the
// sections read, the sections' dates and holds, and the daily study time across subjects. A new
// session begins with the fixtures' holds, the daily time given (the whole demo day when none is
// said) and nothing else.
class DemoPlanSession {
public:
    // The daily time the learner has when the session begins; none: the whole demo day.
    struct Start {
        // False: the learner has set no daily time yet (the dashboard asks for one).
        bool hasDailyTime = true;
    };
    DemoPlanSession() : DemoPlanSession(Start{}) {}
    explicit DemoPlanSession(Start start);

    void skip(const QString& setId, const QString& taskId);
    // `minutes`: what the task had in the day when it was finished, which it is credited with.
    void complete(const QString& setId, const QString& taskId, const QDateTime& at, std::optional<qint64> minutes = std::nullopt);
    // The minutes a finished task is credited with; none when it was finished without them.
    std::optional<qint64> creditedMinutes(const QString& setId, const QString& taskId) const;
    QStringList skipped(const QString& setId) const;
    // In the order they were finished.
    QStringList completed(const QString& setId) const;
    // When a finished task was finished; none for one that is not.
    std::optional<QDateTime> completionTime(const QString& setId, const QString& taskId) const;
    // A progress reset: the tasks come back, no section is read, done or measured any more (the
    // fixtures' own progress included); the sections keep their dates and holds, which are the
    // learner's settings.
    void clear(const QString& setId);
    // Whether the set's progress was reset in this session.
    bool wasReset(const QString& setId) const;

    // The sections (coverage units) read on the Book map or in their reading since the session
    // began or its progress was reset, the same for every set id; `minutes`: the time the reading
    // of it took, added to what earlier readings of it took.
    void markRead(const QString& unitId, std::optional<qint64> minutes = std::nullopt);
    QStringList readUnits() const;
    // The minutes the readings of a section took; none when no reading of it told its time.
    std::optional<qint64> readMinutes(const QString& unitId) const;

    // The demo file's section rows (the same for every set id), each section's patches applied in
    // turn; a row that holds nothing any more is dropped.
    QList<SectionScheduleRow> sectionRows() const;
    QList<SectionScheduleRow> saveSections(const QList<SectionSchedulePatch>& patches);

    // Minutes a day across subjects; none until the learner sets one when the session began without.
    std::optional<qint64> dailyMinutes() const;
    void setDailyMinutes(qint64 minutes);

    // A subject's learning-plan settings as the learner saved them: the configuration (none before a
    // save) and the daily new-card target (none before one is saved), at a revision raised by every
    // save.
    struct Settings {
        qint64 revision = 0;
        std::optional<LearningPlanConfig> config;
        std::optional<qint64> targetNewCardsPerDay;
    };
    Settings settings(const QString& setId) const;
    // Changes the subject's settings, raises their revision and gives them.
    Settings changeSettings(const QString& setId, const std::function<void(Settings&)>& change);
    // The subjects with settings saved, in no particular order.
    QStringList setIdsWithSettings() const;

    // The study day the answers are of: on a new one the tasks skipped and finished the day before
    // are the day before's, and the new day's start open (what was read stays read).
    void turnTo(const QString& studyDay);

    // The study day the session began on: `today` when it is the first asked for, else the first
    // one. What the fixtures date from it (the exam day) stays where it was as the days turn.
    QString firstStudyDay(const QString& today);

private:
    struct Outcomes {
        QStringList skipped;
        QStringList completed;
        QHash<QString, QDateTime> completedAt;
        QHash<QString, qint64> creditedMinutes;
    };
    // The task is now skipped or completed, and no longer the other.
    void settle(const QString& setId, const QString& taskId, std::optional<QDateTime> completedAt);
    mutable std::mutex mutex_;
    QHash<QString, Outcomes> bySet_;
    QStringList readUnits_;
    QHash<QString, qint64> readMinutes_;
    QList<SectionScheduleRow> sections_;
    std::optional<qint64> dailyMinutes_;
    QHash<QString, Settings> settings_;
    QSet<QString> reset_;
    QString firstStudyDay_;
    QString outcomesDay_;
};

struct DemoSubjectPlanRepositoryEnvironment {
    std::shared_ptr<Clock> clock{};
    // The device's time zone, asked at every build.
    std::function<QTimeZone()> timeZone{};
    DemoLaunchArguments launchArguments{};
    // The session's focuses; a store of its own when none is given.
    std::shared_ptr<DemoStudyFocusStore> focuses{};
    // The session's changes; a session of its own when none is given.
    std::shared_ptr<DemoPlanSession> session{};
    // The subject's name as the session's subjects tell it (renamed, say); "Biology 101" when none
    // is given or it names none.
    std::function<std::optional<QString>(const QString& setId)> subjectName{};
    // Whether a subject without the plan holds the sample PDF, whose sections are then its own;
    // none holds it when not given.
    std::function<bool(const QString& setId)> holdsSample{};
};

// The plan of the demo session's one subject with a plan, "Biology 101" (the listing's "demo-set-1",
// also asked for as "demo-set"), answered from fixtures stamped with the current time, study day and
// time zone. Every other subject, the other fixed ones and those made in the session, has no plan:
// its reads answer none (no snapshot, no sections, no tasks done) and a plan is not built for it, as
// today across subjects leaves it out; the planner home lists it, without a plan, only once its
// settings keep an exam date, to tell that date. Writes answer the same fixtures and change
// nothing a later read sees, except study focuses, skips, completions, sections read, section
// holds and plan settings: a skipped or finished task stays so, a finished one is listed as done
// today, an exam date saved is the one date every read tells,
// and the subject's plan, the planner home and today across subjects tell the same day (a skip takes
// the task and its points out of the day's target); a progress reset brings the set's tasks back; a
// section read, its dates and holds and the focuses it belongs to show on the Book map. The launch
// argument "-ui-testing-review-day" turns the plan into its review-day form.
class DemoSubjectPlanRepository final : public SubjectPlanRepository, public PlannerHomeRepository {
public:
    using SubjectPlanRepository::resetProgressWithBarrier;
    using SubjectPlanRepository::skipTask;
    using PlannerHomeRepository::watchPlannerHome;

    using Environment = DemoSubjectPlanRepositoryEnvironment;

    // The system clock and zone, the application's arguments, and a focus store and session of its
    // own unless given.
    explicit DemoSubjectPlanRepository(Environment environment = {});

    static inline const QString setId = QStringLiteral("demo-set");
    // The same subject where the views across subjects list it: the demo listing's Biology 101, so
    // the dashboard opens the subject the menu opens.
    static inline const QString homeSubjectId = QStringLiteral("demo-set-1");

    // Whether the subject is the one with the demo's plan.
    static bool hasPlan(const QString& setId);

    SubjectPlanSnapshot demoSnapshot() const;
    PlannerHomeResponse demoPlannerHome(const std::optional<QString>& date, const std::optional<QString>& timeZone) const;
    PlannerTodayResponse demoPlannerToday(const std::optional<QString>& timeZone) const;
    // The demo file's sections, held as the session's section rows say on the study day `today`, read
    // when `read` names them, and in each focus whose members cover their first page; after a
    // progress reset (`reset`) none has the fixtures' own progress. The file is named `fileTitle`,
    // the demo PDF's name when none is given.
    static CoverageUnitsResponse demoCoverageUnits(const QList<SectionScheduleRow>& sections, const QString& today,
                                                   const QStringList& read = {}, const QList<StudyFocus>& focuses = {},
                                                   bool reset = false, const QString& fileTitle = {});

    // The set's tasks finished in this session, in the order they were finished.
    QList<DoneTodayItem> fetchDoneToday(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override;
    // A subject without the demo's plan is studied without one (unplanned), whatever exam date its
    // settings hold: the demo builds no plan to ask a date for.
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override;
    Channel<SubjectPlanSnapshot> watchPlan(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> completeTask(const QString& setId, const QString& taskId,
                                                    const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<PlanTaskCompletionResult> completeTaskWithReceipt(const QString& setId, const QString& taskId,
                                                                    const std::optional<CompletePlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> finalizeAttempt(const QString& setId, const QString& taskId, const QString& attemptId,
                                                       const FinalizePlanTaskAttemptInput& input) override;
    std::optional<PlanTaskStartResult> startTask(const QString& setId, const QString& taskId,
                                                 const std::optional<StartPlanTaskInput>& input) override;
    // The demo makes no quiz for its plan: refused with the sentence planQuizRefusal says.
    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString& setId, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override;
    // Where the demo's quiz is, since its plan makes none.
    std::optional<QString> planQuizRefusal() const override;
    // For every subject but the one with the demo's plan: the sentence a build of one is refused with.
    std::optional<QString> planBuildRefusal(const QString& setId) const override;
    std::optional<PlanTaskStartResult> startNextTask(const QString& setId,
                                                     const std::optional<StartNextPlanTaskInput>& input) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId) override;
    std::optional<SubjectPlanSnapshot> skipTask(const QString& setId, const QString& taskId,
                                                std::optional<qint64> observedProgressResetGeneration) override;
    std::optional<SubjectPlanSnapshot> recomputePlan(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> recompute(const QString& setId, bool force, bool preserveTodayTasks) override;
    std::optional<SubjectPlanSnapshot> resetProgress(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> requestMoreTasks(const QString& setId) override;
    std::optional<CoverageActivityResult> reportCoverageActivity(const QString& setId,
                                                                 const CoverageActivityRequest& request) override;
    PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskQuizArtifactPreparationResult prepareQuizArtifact(const QString& setId, const QString& taskId,
                                                              const QString& reason, std::optional<bool> force) override;
    // The demo has no narration service: refused with the sentence narrationRefusal says.
    std::optional<QString> narrationRefusal() const override;
    // The demo keeps its day's tasks whatever the focuses: they show on the Book map only.
    std::optional<QString> focusRebuildRefusal() const override;
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse prepareNarrationArtifact(const QString& setId, const QString& taskId, const QString& reason,
                                                      std::optional<bool> force) override;
    // What the learner saved, else for Biology 101 an exam a month ahead of the study day (30 days,
    // as its pace tells) and for another subject none; the daily new-card target saved, else 25.
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId) override;
    // Kept for the session, for any subject, as the server writes the set's document: what the
    // update names replaces what was there, what it sends empty goes. The plan, the planner home and
    // today across subjects then tell the exam date and the days left to it.
    LearningPlanSettingsSnapshot updateLearningPlanSettings(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            const LearningPlanConfigUpdate& config) override;
    LearningPlanSettingsSnapshot updateTargetNewCardsPerDay(const QString& setId, qint64 expectedPlannerInputRevision,
                                                            qint64 targetNewCardsPerDay) override;
    void updateLearningPlanSchedule(const QString& setId, const QString& examDate, const std::optional<QString>& reviewStartDate,
                                    const QString& timeZone) override;
    // A new subject's exam date and review start, kept as a schedule is.
    void anchorLearningPlanBasis(const QString& setId, const LearningPlanBasis& basis, const QString& timeZone) override;
    // Study done outside the plan's tasks that one of them counts: the first task of `kind` still
    // to do today is done, credited with the `minutes` the study took (its minutes of the day when
    // none are told). Gives the task settled; none when no such task is open or the subject has no
    // plan.
    std::optional<QString> creditStudy(const QString& setId, PlanTaskKindCase kind,
                                       std::optional<qint64> minutes = std::nullopt) const;
    // The minutes a completion tells the task took, as the learner chose them or the time was
    // tracked: its minutes, else its evidence's, else its measured seconds; none when it tells
    // none.
    static std::optional<qint64> reportedMinutes(const PlanTaskCompletionFields& completion);
    // The subject's daily new-card target, as its settings tell it.
    qint64 targetNewCardsPerDay(const QString& setId) const;
    QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId) override;
    QList<SectionScheduleSource> saveSectionSchedule(const QString& setId,
                                                     const QList<SectionSchedulePatch>& sections) override;
    // A subject without the plan that holds the sample has the sample's sections, fresh: none read,
    // held or in a focus, as the plan's are.
    CoverageUnitsResponse fetchCoverageUnits(const QString& setId) override;
    PlanActivityResult recordPlanActivity(const QString& setId, const PlanActivityRequest& activity) override;
    StudyFocuses fetchStudyFocuses(const QString& setId) override;
    StudyFocuses saveStudyFocuses(const QString& setId, const StudyFocusesWrite& write) override;

    PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) override;
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone) override;
    Channel<PlannerHomeResponse> watchPlannerHome(const QString& date, const QString& timeZone,
                                                  const std::optional<PlannerHomeResponse>& initial) override;
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) override;

private:
    struct Stamp {
        QString isoTime;
        QString studyDay;
        QString zoneId;
    };
    Stamp stamp() const;
    // Biology 101's name now.
    QString title() const;
    // The name of the subject's one document, the demo PDF, as its files list it.
    QString sourceTitle() const;
    // The subject's coverage as its sections on the Book map tell it: every section, those read or
    // checked, and those checked.
    SubjectPlanSnapshot::Coverage coverageOf(const QString& setId) const;
    // The demo snapshot with the skipped tasks skipped and the finished ones done; none for a
    // subject without a plan.
    std::optional<SubjectPlanSnapshot> snapshotFor(const QString& setId) const;
    PlanTaskStartResult startResult(const SubjectPlanSnapshot& snapshot, const std::optional<SubjectPlanTask>& task,
                                    bool withRun) const;

    // The day's open reading once every section it holds is read, with the minutes their readings
    // took (none when none told its time); none while one is unread or no reading is open.
    struct ReadingCover {
        std::optional<qint64> minutes;
    };
    std::optional<ReadingCover> readingCovered(const QString& setId);
    // Keeps a completion or skip for the set.
    void settle(const QString& setId, const QString& taskId, const std::optional<CompletePlanTaskInput>& input) const;
    // The subject's settings as fetchLearningPlanSettings tells them, and its exam day among them.
    LearningPlanSettingsSnapshot settingsFor(const QString& setId, const Stamp& now) const;
    std::optional<QString> examDateFor(const QString& setId, const Stamp& now) const;
    // Whole days from the study day to the exam, none without one; never below 0.
    static std::optional<qint64> daysToExam(const std::optional<QString>& examDate, const QString& studyDay);

    Environment environment_;
};

} // namespace sorvel
