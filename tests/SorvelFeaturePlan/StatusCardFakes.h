#pragma once

#include "SorvelDomain/Foundation/Channel.h"
#include "SorvelDomain/Foundation/Error.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/MasteryRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace sorvel::testing {

// Answers a call the test lets through: each call takes the next value the test sends, or fails
// when the test sends an error. Calls come from worker threads.
template <class T>
class AnswerGate {
public:
    T take()
    {
        // Counted before the wait, so calls() already includes a call that is still blocked here.
        ++calls_;
        auto next = answers_.next();
        // A wait that ends without an answer is reported to the caller as a cancellation.
        if (!next)
            throw CancellationError();
        // The error has to be looked at first: fail() leaves the value empty, and reading it would
        // be undefined.
        if (next->error)
            std::rethrow_exception(next->error);
        return *next->value;
    }
    void send(T value) { answers_.send({std::move(value), nullptr}); }
    void fail(std::exception_ptr error) { answers_.send({std::nullopt, std::move(error)}); }
    int calls() const { return calls_; }

private:
    // Either the value or the error is set, depending on whether send() or fail() made it.
    struct Answer {
        std::optional<T> value;
        std::exception_ptr error;
    };
    Channel<Answer> answers_;
    std::atomic<int> calls_{0};
};

class GatedDocumentsRepository final : public ::testing::NiceMock<DocumentsRepositoryMock> {
public:
    AnswerGate<std::optional<AddedPlanRows>> adds;
    AnswerGate<std::optional<QMap<QString, SetFileSchedule>>> undos;
    // Guards practiceOnlySent; a test that reads the list while calls may be running must hold it
    // too.
    std::mutex mutex;
    QList<QSet<QString>> practiceOnlySent;

    std::optional<AddedPlanRows> addAllToPlan(const QString&, const QList<SetFile>&, const QSet<QString>& practiceOnly) override
    {
        {
            // The lock ends with this block, before take() can wait. Held any longer, it would
            // block a test that wants to read the list before it answers.
            std::lock_guard lock(mutex);
            practiceOnlySent.append(practiceOnly);
        }
        auto answer = adds.take();
        ++answered;
        return answer;
    }
    std::optional<QMap<QString, SetFileSchedule>> undoAddAllToPlan(const QString&, const AddedPlanRows&) override
    {
        auto answer = undos.take();
        ++answered;
        return answer;
    }
    // Adds and undos that got their answer (a cancelled call never does).
    std::atomic<int> answered{0};
};

class ScriptedMasteryRepository final : public ::testing::NiceMock<MasteryRepositoryMock> {
public:
    // By default the subject has no overview, which is a normal reply and not a failure.
    std::function<std::optional<SubjectLoOverview>()> overview = [] { return std::optional<SubjectLoOverview>(); };
    std::function<QuizLoProgress(const QString& quizId)> progress = [](const QString&) { return QuizLoProgress{}; };
    std::atomic<int> overviewCalls{0};
    std::mutex mutex;
    QStringList progressAsked;

    std::optional<SubjectLoOverview> fetchLoOverview(const QString&) override
    {
        ++overviewCalls;
        return overview();
    }
    QuizLoProgress fetchQuizLoProgress(const QString&, const QString& quizId) override
    {
        {
            // Released before progress() runs, so a scripted function may call asked() without a
            // deadlock.
            std::lock_guard lock(mutex);
            progressAsked.append(quizId);
        }
        return progress(quizId);
    }
    // Returns a copy made under the lock, which stays valid while more calls are recorded.
    QStringList asked()
    {
        std::lock_guard lock(mutex);
        return progressAsked;
    }
};

class ScriptedSetFilesRepository final : public ::testing::NiceMock<SetFilesRepositoryMock> {
public:
    std::function<std::optional<SubjectBuildMetadata>()> metadata = [] { return std::optional<SubjectBuildMetadata>(); };
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString&) override { return metadata(); }
};

class ScriptedDoneTodayRepository final : public ::testing::NiceMock<SubjectPlanRepositoryMock> {
public:
    std::function<QList<DoneTodayItem>()> doneToday = [] { return QList<DoneTodayItem>(); };
    std::atomic<int> calls{0};
    QList<DoneTodayItem> fetchDoneToday(const QString&) override
    {
        ++calls;
        return doneToday();
    }
};

} // namespace sorvel::testing
