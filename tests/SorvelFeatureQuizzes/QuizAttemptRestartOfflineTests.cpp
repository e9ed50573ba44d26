#include "QuizAttemptFakes.h"
#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptSession.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "support/DurableQuizStack.h"
#include "support/LoopbackQuizServer.h"
#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

// Named, not anonymous, and holding its test: this source shares a unit with others.
namespace quiz_restart_offline_tests {

using namespace sorvel::testing::attemptSamples;

const QString setId = QStringLiteral("set-1");
const QString quizId = QStringLiteral("quiz-1");

QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One launch of the app's quiz screen: the durable quiz road over journals in `folder` and the
// loopback quiz server; the device's saved progress outlives it, as it does on disk.
struct Launch {
    Launch(const QString& folder, const QUrl& server, std::shared_ptr<MemoryQuizProgress> progress)
        : stack(folder, server), progress(std::move(progress))
    {
        QuizAttemptInputs inputs;
        inputs.dependencies.quizzesRepository = stack.repository;
        inputs.dependencies.studyActivityRepository = std::make_shared<RecordingStudyActivity>();
        inputs.dependencies.progressRepository = this->progress;
        inputs.setId = setId;
        inputs.quizId = quizId;
        inputs.preloadedQuiz = quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2")), single(QStringLiteral("q3"))});
        inputs.clock = Clock::system();
        inputs.random = std::make_shared<SeededRandom>(7);
        model = std::make_unique<QuizAttemptViewModel>(std::move(inputs));
        bool done = false;
        model->loading().load([&done] { done = true; });
        EXPECT_TRUE(processEventsUntil([&done] { return done; }));
    }
    ~Launch() { model.reset(); }

    const QuizAttemptState& state() const { return model->state(); }

    DurableQuizStack stack;
    std::shared_ptr<MemoryQuizProgress> progress;
    std::unique_ptr<QuizAttemptViewModel> model;
};

// A restart the server refuses while an answer still waits to be sent: the screen keeps the
// attempt with that answer, and after the next launch, back online, that answer is what the server
// gets; no reset follows it later.
TEST(QuizAttemptRestartOffline, ARefusedRestartKeepsTheAnswersTheScreenShows)
{
    ensureCoreApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    LoopbackServer http;
    LoopbackQuizServer server(http);
    auto progress = std::make_shared<MemoryQuizProgress>();
    {
        Launch first(folder.path(), http.baseUrl(), progress);
        ASSERT_EQ(first.state().phase, QuizAttemptPhase::preparation);
        first.model->setSelectedMode(QuizReviewMode::test);
        first.model->session().start();
        ASSERT_TRUE(processEventsUntil([&] { return server.revision(setId, quizId) > 0; })) << "the start reached the server";

        // The server stops taking writes: the answer waits in the journal, counted on screen.
        server.refuseWrites(503);
        first.model->answers().selectOption(QStringLiteral("B"));
        bool saved = false;
        first.model->answers().submitAnswer(QuizAnswerConfidence::sure, [&saved] { saved = true; });
        ASSERT_TRUE(processEventsUntil([&saved] { return saved; }));
        ASSERT_TRUE(first.state().answeredIds.contains(QStringLiteral("q1")));

        first.model->session().restart();
        ASSERT_TRUE(processEventsUntil([&] { return !first.model->session().isRestarting(); }));
        EXPECT_TRUE(first.state().errorMessage.has_value()) << "the learner is told the restart failed";
        EXPECT_TRUE(first.state().answeredIds.contains(QStringLiteral("q1"))) << "and still sees the answer";
        EXPECT_EQ(first.state().currentAttemptResetEpoch.value_or(0), 0);

        const QByteArray cursors = fileText(folder.filePath(QStringLiteral("quiz-cursor-v1.json")));
        EXPECT_FALSE(cursors.contains("quiz-reset:")) << cursors.toStdString();
        const QByteArray answers = fileText(folder.filePath(QStringLiteral("quiz-answers-v2.json")));
        EXPECT_TRUE(answers.contains("\"q1\"")) << answers.toStdString();
    }

    // The app starts again, and the server takes writes again.
    server.refuseWrites(std::nullopt);
    Launch second(folder.path(), http.baseUrl(), progress);
    ASSERT_TRUE(processEventsUntil([&] { return server.appliedAnswerCount(setId, quizId, QStringLiteral("q1")) == 1; }))
        << "the answer the screen kept reached the server";
    EXPECT_EQ(server.resetEpoch(setId, quizId), 0) << "no reset reached the server";
    EXPECT_TRUE(second.state().answeredIds.contains(QStringLiteral("q1")));
    EXPECT_EQ(second.state().currentAttemptResetEpoch.value_or(0), 0);
}

} // namespace quiz_restart_offline_tests
