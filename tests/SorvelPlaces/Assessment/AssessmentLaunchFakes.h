#pragma once

// A plan repository and a quizzes repository that answer the assessment launch from scripts, the
// manual clock's uptime of every artifact read, and the launch driven to its end on that clock.

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStringList>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>

namespace sorvel::testing {

// A sentence of the assessment host as the learner reads it.
inline QString say(const char* text) { return QCoreApplication::translate("Assessment", text); }

namespace launchSamples {

inline const QString setId = QStringLiteral("set-1");

// A quiz task to do, offered with a released admission; its deep link opens "quiz-1" of "hash-1".
inline SubjectPlanTask task(const QString& id = QStringLiteral("task-1"), std::optional<qint64> generation = std::nullopt)
{
    SubjectPlanTask task;
    task.id = id;
    task.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    task.recommendedMinutes = 12;
    task.observedProgressResetGeneration = generation;
    task.admission = PlannerActivityOffer{.state = QStringLiteral("released"),
                                          .activityId = QStringLiteral("act-1"),
                                          .offer = QStringLiteral("offer-1")};
    task.deepLink = PlanTaskDeepLink{.tab = QStringLiteral("quizzes"),
                                     .quizId = QStringLiteral("quiz-1"),
                                     .artifactSpecHash = QStringLiteral("hash-1")};
    return task;
}

inline PlanTaskArtifactResponse artifact(PlanTaskArtifactStatusCase status, std::optional<QString> quizId = std::nullopt,
                                         std::optional<qint64> questionCount = 3)
{
    PlanTaskArtifactResponse response;
    response.status = PlanTaskArtifactStatus::of(status);
    response.quizId = quizId;
    if (quizId) {
        PlanTaskArtifact record;
        record.specHash = QStringLiteral("hash-1");
        record.spec.quizSettings = PlanTaskQuizLauncherSettings{.questionCount = questionCount};
        response.artifact = record;
    }
    return response;
}

inline PlanTaskArtifactResponse generating() { return artifact(PlanTaskArtifactStatusCase::generating); }
inline PlanTaskArtifactResponse ready() { return artifact(PlanTaskArtifactStatusCase::ready, QStringLiteral("quiz-1")); }

inline Quiz quiz(const QString& id = QStringLiteral("quiz-1"), int questions = 2)
{
    Quiz quiz;
    quiz.id = id;
    quiz.settings.questionCount = questions;
    QList<QuizQuestion> list;
    for (int i = 1; i <= questions; ++i) {
        QuizQuestion::MCQSingle single{};
        single.id = QStringLiteral("q%1").arg(i);
        single.question = QStringLiteral("Question %1").arg(i);
        single.options = {QStringLiteral("A"), QStringLiteral("B")};
        single.correctAnswer = QStringLiteral("A");
        list.append(QuizQuestion{single});
    }
    quiz.questions = list;
    return quiz;
}

// The planner's admission of task-1's quiz: started, in run-1, at generation 4.
inline PlanTaskStartResult admitted(const QString& quizId = QStringLiteral("quiz-1"))
{
    PlanTaskStartResult reply;
    reply.launchState = PlanTaskLaunchState::of(PlanTaskLaunchStateCase::started);
    reply.task = task();
    reply.run = PlanTaskRunSummary{.id = QStringLiteral("run-1")};
    reply.attachment = PlanTaskAttemptAttachment{.taskId = QStringLiteral("task-1"),
                                                 .runId = QStringLiteral("run-1"),
                                                 .attemptId = QStringLiteral("attempt-1"),
                                                 .quizId = quizId,
                                                 .completionSpecHash = QStringLiteral("spec-1"),
                                                 .progressResetGeneration = 4};
    reply.launchQuiz = quiz(quizId);
    return reply;
}

// The planner's refusal with that status and body.
inline std::exception_ptr refusal(qint64 status, const QJsonObject& body)
{
    return std::make_exception_ptr(HTTPError::fromResponse(status, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

} // namespace launchSamples

// The manual clock, which also knows when its sleepers are due, so a test can move it exactly to
// the next wake-up.
class DeadlineClock final : public Clock {
public:
    QDateTime now() const override { return manual->now(); }
    std::chrono::nanoseconds uptime() const override { return manual->uptime(); }
    void sleep(std::chrono::nanoseconds duration) override
    {
        const auto deadline = manual->uptime() + duration;
        {
            std::lock_guard lock(mutex_);
            deadlines_.append(deadline);
        }
        const auto leave = qScopeGuard([&] {
            std::lock_guard lock(mutex_);
            deadlines_.removeOne(deadline);
        });
        manual->sleep(duration);
    }
    // The earliest deadline of the sleepers, when none of them is due already (woken, not yet gone).
    std::optional<std::chrono::nanoseconds> nextDeadline() const
    {
        std::lock_guard lock(mutex_);
        if (deadlines_.isEmpty())
            return std::nullopt;
        const auto earliest = *std::min_element(deadlines_.cbegin(), deadlines_.cend());
        return earliest > manual->uptime() ? std::optional(earliest) : std::nullopt;
    }
    void advance(std::chrono::nanoseconds duration) { manual->advance(duration); }
    int sleeperCount() const { return manual->sleeperCount(); }

    const std::shared_ptr<ManualClock> manual = std::make_shared<ManualClock>();

private:
    mutable std::mutex mutex_;
    QList<std::chrono::nanoseconds> deadlines_;
};

// Answers from scripts; what a script leaves out is the port's default.
class LaunchPlanRepository : public SubjectPlanRepositoryMock {
public:
    using Admit = std::function<std::optional<PlanTaskStartResult>(const QString& activityId,
                                                                   const AssessmentActivityAdmissionInput& input)>;

    explicit LaunchPlanRepository(std::shared_ptr<Clock> clock) : clock_(std::move(clock))
    {
        ON_CALL(*this, fetchQuizArtifact).WillByDefault([this](const QString&, const QString&) {
            std::lock_guard lock(mutex_);
            artifactReads_.append(std::chrono::duration<double>(clock_->uptime()).count());
            return artifacts_.size() > 1 ? pop(artifacts_) : artifacts_.front();
        });
        ON_CALL(*this, fetchPlanSnapshot).WillByDefault([this](const QString&, bool) {
            std::lock_guard lock(mutex_);
            ++snapshotReads_;
            if (snapshotError_)
                std::rethrow_exception(snapshotError_);
            return snapshot_;
        });
    }

    // Artifact reads answer these in turn, the last one from then on.
    void answerArtifacts(std::deque<PlanTaskArtifactResponse> replies)
    {
        std::lock_guard lock(mutex_);
        artifacts_ = std::move(replies);
    }
    // Admissions answer these in turn: a reply, or a failure to throw.
    void answerAdmissions(std::deque<std::variant<PlanTaskStartResult, std::exception_ptr>> replies)
    {
        std::lock_guard lock(mutex_);
        admissions_ = std::move(replies);
    }
    void answerSnapshot(std::optional<SubjectPlanSnapshot> snapshot, std::exception_ptr error = nullptr)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
        snapshotError_ = error;
    }
    void answerJournal(std::optional<PlanTaskStartResult> admitted)
    {
        scriptJournal([admitted] { return admitted; });
    }
    // Runs on the worker pool, outside the repository's lock.
    void scriptJournal(std::function<std::optional<PlanTaskStartResult>()> script)
    {
        std::lock_guard lock(mutex_);
        journal_ = std::move(script);
    }
    // Every later preparation answers this artifact reply for task-1.
    void answerPreparation(PlanTaskArtifactResponse reply)
    {
        std::lock_guard lock(mutex_);
        prepared_ = std::move(reply);
    }
    void sendBeacon() { beacons_.send({}); }

    QList<double> artifactReads() const { std::lock_guard lock(mutex_); return artifactReads_; }
    QList<AssessmentActivityAdmissionInput> admissionInputs() const { std::lock_guard lock(mutex_); return admitted_; }
    QStringList admittedActivities() const { std::lock_guard lock(mutex_); return activities_; }
    QList<PreparePlanTaskQuizArtifactInput> preparations() const { std::lock_guard lock(mutex_); return preparations_; }
    int snapshotReads() const { std::lock_guard lock(mutex_); return snapshotReads_; }
    int journalReads() const { std::lock_guard lock(mutex_); return journalReads_; }

    std::optional<PlanTaskStartResult> admitAssessmentActivity(const QString&, const QString& activityId,
                                                               const AssessmentActivityAdmissionInput& input) override
    {
        std::lock_guard lock(mutex_);
        admitted_.append(input);
        activities_.append(activityId);
        if (admissions_.empty())
            return std::nullopt;
        auto next = admissions_.size() > 1 ? pop(admissions_) : admissions_.front();
        if (const auto* error = std::get_if<std::exception_ptr>(&next))
            std::rethrow_exception(*error);
        return std::get<PlanTaskStartResult>(next);
    }
    std::optional<PlanTaskStartResult> resumeAssessmentActivity(const QString&, const QString&,
                                                                const std::optional<QString>&) override
    {
        std::function<std::optional<PlanTaskStartResult>()> script;
        {
            std::lock_guard lock(mutex_);
            ++journalReads_;
            script = journal_;
        }
        return script ? script() : std::nullopt;
    }
    PlanTaskQuizArtifactPreparationResult preparePlanTaskQuizArtifact(const QString&, const QString& taskId,
                                                                      const PreparePlanTaskQuizArtifactInput& input) override
    {
        std::lock_guard lock(mutex_);
        preparations_.append(input);
        PlanTaskQuizArtifactPreparationResult result;
        result.artifactResponse = prepared_;
        result.canonicalTaskId = taskId;
        result.requestedTaskId = taskId;
        return result;
    }
    Channel<std::monostate> planBeacons(const QString&) override { return beacons_; }

private:
    template <class T>
    static T pop(std::deque<T>& queue)
    {
        T front = std::move(queue.front());
        queue.pop_front();
        return front;
    }

    std::shared_ptr<Clock> clock_;
    mutable std::mutex mutex_;
    std::deque<PlanTaskArtifactResponse> artifacts_{launchSamples::generating()};
    std::deque<std::variant<PlanTaskStartResult, std::exception_ptr>> admissions_;
    PlanTaskArtifactResponse prepared_ = launchSamples::generating();
    std::optional<SubjectPlanSnapshot> snapshot_;
    std::exception_ptr snapshotError_;
    std::function<std::optional<PlanTaskStartResult>()> journal_;
    Channel<std::monostate> beacons_;
    QList<double> artifactReads_;
    QList<AssessmentActivityAdmissionInput> admitted_;
    QStringList activities_;
    QList<PreparePlanTaskQuizArtifactInput> preparations_;
    int snapshotReads_ = 0;
    int journalReads_ = 0;
};

// The feature log's events while it lives.
class FeatureLogEvents {
public:
    FeatureLogEvents()
    {
        FeatureLog::setSink([this](const QString&, const QString& event, const QString&) {
            std::lock_guard lock(mutex_);
            events_.append(event);
        });
    }
    ~FeatureLogEvents()
    {
        FeatureLog::flush();
        FeatureLog::setSink({});
    }
    int count(const QString& event)
    {
        FeatureLog::flush();
        std::lock_guard lock(mutex_);
        return int(events_.count(event));
    }

private:
    std::mutex mutex_;
    QStringList events_;
};

// The host's state over the scripted repositories, its launch run on the manual clock.
struct LaunchHarness {
    std::shared_ptr<DeadlineClock> clock = std::make_shared<DeadlineClock>();
    std::shared_ptr<::testing::NiceMock<LaunchPlanRepository>> plan =
        std::make_shared<::testing::NiceMock<LaunchPlanRepository>>(clock);
    std::shared_ptr<MockQuizzesRepository> quizzes = std::make_shared<MockQuizzesRepository>();
    QList<qint64> toldGenerations;
    std::unique_ptr<AssessmentSessionState> state;

    void make(AssessmentLaunchRequest request)
    {
        state = std::make_unique<AssessmentSessionState>(AssessmentSessionState::Inputs{
            .setId = launchSamples::setId,
            .request = std::move(request),
            .quizzes = quizzes,
            .plan = plan,
            .clock = clock,
            .random = std::make_shared<SeededRandom>(3),
            .onProgressResetGeneration = [this](qint64 generation) { toldGenerations.append(generation); },
        });
    }

    // Starts the launch and runs it to its end (at most `budget` of clock time): whenever the launch
    // sleeps on the clock, the clock moves on 100 ms or to the wake-up, if sooner, and `tick` runs
    // after each move.
    bool run(const std::function<void()>& tick = {}, std::chrono::seconds budget = std::chrono::seconds(200))
    {
        state->start();
        const auto end = clock->uptime() + budget;
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int idle = 0;
        // The most sleepers seen since the clock last moved: fewer now means one woke and still
        // runs, and the clock waits for it to sleep again, or for every task to be asleep or done
        // (it went for good). A busy machine may take its time to run it, so only a hang guard caps it.
        int most = 0;
        auto wokeAt = std::chrono::steady_clock::now();
        while (!state->isLaunchFinished()) {
            if (std::chrono::steady_clock::now() > realEnd) {
                ADD_FAILURE() << "the launch still runs at " << uptime() << " s, sleepers " << clock->sleeperCount()
                              << ", next wake-up " << (clock->nextDeadline() ? "set" : "none");
                return false;
            }
            QCoreApplication::processEvents();
            const int sleepers = clock->sleeperCount();
            if (sleepers >= most) {
                most = sleepers;
                wokeAt = std::chrono::steady_clock::now();
            } else if (tasksInFlight() > 0 && std::chrono::steady_clock::now() - wokeAt < std::chrono::seconds(10)) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                continue;
            } else {
                most = sleepers;
            }
            std::optional<std::chrono::nanoseconds> step;
            if (const auto deadline = clock->nextDeadline())
                step = std::min<std::chrono::nanoseconds>(std::chrono::milliseconds(100), *deadline - clock->uptime());
            // A sleeper that began while the clock moved is due a little later than it said: a
            // millisecond at a time reaches it.
            else if (clock->sleeperCount() > 0 && ++idle > 20)
                step = std::chrono::milliseconds(1);
            if (step && clock->uptime() < end) {
                idle = 0;
                clock->advance(*step);
                if (tick)
                    tick();
                // Real time for the other threads to react, so the clock does not run ahead of them.
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        QCoreApplication::processEvents();
        return true;
    }

    double uptime() const { return std::chrono::duration<double>(clock->uptime()).count(); }
};

} // namespace sorvel::testing
