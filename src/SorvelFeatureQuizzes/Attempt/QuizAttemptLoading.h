#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class QuizzesRepository;

// Loading one quiz: reads it (the attempt read beside it), waits for questions still arriving,
// refuses a quiz that cannot be taken, resumes, decides the auto-start and records the open.
class QuizAttemptLoading : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptLoading(const QuizAttemptContext& context);
    ~QuizAttemptLoading() override;

    bool isLoading() const { return isLoading_; }
    qint64 autoStartSecondsRemaining() const { return autoStartSecondsRemaining_; }
    const std::optional<Quiz>& preloadedQuiz() const { return preloadedQuiz_; }
    const std::optional<QuizAttemptReadResult>& preloadedAttempt() const { return preloadedAttempt_; }
    // What the opener already had, kept until the load takes it.
    void takePreloaded(std::optional<Quiz> quiz, std::optional<QuizAttemptReadResult> attempt)
    {
        preloadedQuiz_ = std::move(quiz);
        preloadedAttempt_ = std::move(attempt);
    }
    // The attempt read the opener had, taken once by the resume.
    std::optional<QuizAttemptReadResult> takePreloadedAttempt()
    {
        return std::exchange(preloadedAttempt_, std::nullopt);
    }

    // Never fails: a failure ends in the error phase. `done` runs on the GUI thread when it ends.
    void load(std::function<void()> done = {});
    void cancelAutoStart();
    // A start or reset: no auto-start pending.
    void stopAutoStart()
    {
        autoStartTask_.cancel();
        autoStartTask_ = {};
    }
    bool isAwaitingQuestions() const;
    // The load found a quiz that says it has questions and no generation error, yet none to take:
    // loading again may help.
    bool canRetryLoad() const;
    // A quiz read (or re-read, or changed by an import retry) becomes the attempt's quiz.
    void takeQuiz(const Quiz& quiz);

private:
    // What the attempt read beside the quiz read needs, taken on the GUI thread.
    struct PrefetchOperation {
        std::shared_ptr<QuizzesRepository> repository{};
        QString setId{};
        QString quizId{};
        QuizAttemptAuthorityContext authority{};
        std::optional<QuizProgressSnapshot> localSnapshot{};
    };
    enum class LoadGate { stop, resumeAlone, resumeWithPrefetch };

    // On the GUI thread between the flow's blocking calls.
    std::optional<PrefetchOperation> makeAttemptPrefetch();
    static QuizAttemptPrefetch prefetchAttempt(const PrefetchOperation& operation);
    void failLoad(const std::exception_ptr& error);
    LoadGate checkLoadedQuiz();
    std::optional<StudyActivityEvent> finishLoadedAttempt(bool hasOpenedBefore);
    void endLoad();

    bool isLoading_ = false;
    qint64 autoStartSecondsRemaining_ = 3;
    bool didRecordOpen_ = false;
    std::optional<Quiz> preloadedQuiz_{};
    std::optional<QuizAttemptReadResult> preloadedAttempt_{};
    TaskHandle autoStartTask_;
};

} // namespace sorvel
