/*
 * Drives SectionQuizStarter through a whole run: it asks the generation repository to start a
 * quiz, records it as pending, then reads it again and again until it has questions, fails or runs
 * out of time. The fixture supplies scripted versions of these collaborators, so a test sets up
 * the start result and the list of reads, calls run() and compares the outcome. The starter runs
 * on a second thread while the test thread moves a manual clock forward, so minutes of waiting
 * take little real time. The lists of calls are inspected after run() has returned.
 */
#include "BookMapFixtures.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelFeaturePlan/BookMap/SectionQuizStarter.h"

#include <gtest/gtest.h>
#include <future>

namespace sorvel {
namespace {

using namespace sorvel::testing;
using namespace std::chrono_literals;

class ScriptedGeneration : public GenerationRepository {
public:
    // Replaceable per test. The default returns an id at once, and a test can swap in a blank id
    // or a function that throws.
    std::function<QuizGenerationStart()> start = [] { return QuizGenerationStart{QStringLiteral("quiz-1"), std::nullopt}; };
    QList<QuizGenerationRequest> requests;

    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest&) override { return {}; }
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override
    {
        // Recorded before start() runs, so a request is kept even when the scripted start throws.
        requests.append(request);
        return start();
    }
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest&) override { return {}; }
};

// The questions are default-constructed, as their number is what matters here: 0 gives a quiz
// still being made, and 1 or more gives a finished one.
Quiz quizWith(int questions, std::optional<QString> error = std::nullopt)
{
    Quiz quiz;
    quiz.id = QStringLiteral("quiz-1");
    quiz.questions = QList<QuizQuestion>(questions);
    quiz.generationError = std::move(error);
    return quiz;
}

class SectionQuizStarterTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedGeneration> generation = std::make_shared<ScriptedGeneration>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QStringList pending;
    QStringList readIds;
    // One entry per read: a status to fail with (0 for a failure without status), or a quiz.
    QList<std::variant<qint64, Quiz>> reads;
    const SectionMapSelection section{unitOf("u", 12, 14), QStringLiteral("hash"), QStringLiteral("File")};

    // The callbacks capture the fixture and run on the worker thread. run() waits for that thread
    // before returning, which is why the lists need no lock.
    SectionQuizStarter starter()
    {
        SectionQuizStarter s;
        s.generation = generation;
        s.clock = clock;
        s.recordPending = [this](const QString&, const QString& label, const QString&) { pending.append(label); };
        s.readQuiz = [this](const QString&, const QString& quizId) -> Quiz {
            readIds.append(quizId);
            // An exhausted script keeps answering with a quiz without questions, so the starter
            // goes on waiting until its deadline instead of the test running out of data.
            const auto next = reads.isEmpty() ? std::variant<qint64, Quiz>(quizWith(0)) : reads.takeFirst();
            if (const auto* status = std::get_if<qint64>(&next)) {
                if (*status == 0)
                    throw Error(QStringLiteral("offline"));
                throw StatusError(*status);
            }
            return std::get<Quiz>(next);
        };
        return s;
    }
    SectionQuizStarter::Outcome run(std::chrono::nanoseconds wait = 180s)
    {
        // The clock is shared by all runs of one test and keeps its list of requested sleeps.
        // Counting starts from the present size, so pauses of an earlier run are not taken for new
        // ones.
        const SectionQuizStarter s = starter();
        // Each pause is let go exactly once: a sleeper that has not woken yet is not advanced again.
        qsizetype released = clock->requestedSleeps().size();
        // The lambda refers to locals of this function, so the future must be finished before they
        // go. The loop and get() below ensure that.
        auto future = std::async(std::launch::async, [&] { return s.start(QStringLiteral("set"), section, wait); });
        while (future.wait_for(1ms) != std::future_status::ready)
            if (clock->requestedSleeps().size() > released && clock->waitForSleepers(1, 20ms)) {
                ++released;
                clock->advance(4s);
            }
        return future.get();
    }
};

TEST_F(SectionQuizStarterTest, TheRequestAsksForFiveQuestionsOverTheSectionsPages)
{
    const QuizGenerationRequest request = SectionQuizStarter::request("set", section);
    EXPECT_EQ(request.intent, "generate");
    EXPECT_EQ(request.requestId, std::nullopt);
    EXPECT_EQ(request.scope.fileHash, "hash");
    EXPECT_EQ(request.scope.mode, GenerationScopeMode::whole);
    // Both ends of the section belong to it: 12 to 14 gives three pages.
    EXPECT_EQ(request.pageIndices, (QList<qint64>{12, 13, 14}));
    EXPECT_EQ(request.questionCount, 5);
    EXPECT_EQ(request.answerMode, "single");
    EXPECT_EQ(request.questionFormat, "mcq");
    EXPECT_EQ(request.difficulty, "calibrated");
    EXPECT_EQ(request.reasoningTier, "fast");
    EXPECT_EQ(request.chosenLanguage, QString());
    EXPECT_EQ(request.copyVerbatim, false);
    EXPECT_EQ(request.grouped, false);
    EXPECT_EQ(request.quizName, std::nullopt);
}

// Three counted failures in a row end the wait. In the first case 500 makes one, 404 leaves it at
// one, and the next two 500s make two and three, so the fourth read fails the run. In the third
// case the empty quiz sets two back to zero, and the two failures after it are again too few.
TEST_F(SectionQuizStarterTest, ReadFailuresCountButNotFourOhFourAndASuccessfulReadStartsAgain)
{
    using Read = std::variant<qint64, Quiz>;
    const struct {
        const char* name;
        QList<Read> reads;
        SectionQuizStarter::Outcome outcome;
        qsizetype readCount;
    } cases[] = {
        {"500, 404, 500, 500 fails at the last", {Read(500), Read(404), Read(500), Read(500)},
         SectionQuizStarter::Outcome::failed("Quiz generation failed"), 4},
        {"a read without status counts", {Read(0), Read(0), Read(0)}, SectionQuizStarter::Outcome::failed("Quiz generation failed"), 3},
        {"a successful read resets the count", {Read(500), Read(500), Read(quizWith(0)), Read(500), Read(500), Read(quizWith(2))},
         SectionQuizStarter::Outcome::ready("quiz-1"), 6},
        {"a generation error fails with its text", {Read(quizWith(0, QStringLiteral("  Too few pages.\n")))},
         SectionQuizStarter::Outcome::failed("Too few pages."), 1},
        {"a blank generation error is no error", {Read(quizWith(1, QStringLiteral("  ")))},
         SectionQuizStarter::Outcome::ready("quiz-1"), 1},
    };
    for (const auto& c : cases) {
        reads = c.reads;
        readIds.clear();
        EXPECT_EQ(run(), c.outcome) << c.name;
        EXPECT_EQ(readIds.size(), c.readCount) << c.name;
    }
}

TEST_F(SectionQuizStarterTest, TheQuizIdIsTrimmedAndABlankOneFailsAtOnce)
{
    generation->start = [] { return QuizGenerationStart{QStringLiteral("  quiz-7 \n"), std::nullopt}; };
    reads = {quizWith(1)};
    EXPECT_EQ(run(), SectionQuizStarter::Outcome::ready("quiz-7"));
    EXPECT_EQ(readIds, QStringList{"quiz-7"});
    EXPECT_EQ(pending, QStringList{"Section u"});

    // Cleared so that the check below shows a blank id is not recorded as pending.
    pending.clear();
    generation->start = [] { return QuizGenerationStart{QStringLiteral("   "), std::nullopt}; };
    EXPECT_EQ(run(), SectionQuizStarter::Outcome::failed("Quiz generation failed"));
    EXPECT_TRUE(pending.isEmpty());

    generation->start = []() -> QuizGenerationStart { throw Error(QStringLiteral("The server is busy.")); };
    EXPECT_EQ(run(), SectionQuizStarter::Outcome::failed("The server is busy."));
}

TEST_F(SectionQuizStarterTest, AZeroWaitIsStillMakingWithoutAnyReadAndTheDeadlineEndsTheWait)
{
    EXPECT_EQ(run(0s), SectionQuizStarter::Outcome::stillMaking());
    EXPECT_TRUE(readIds.isEmpty());
    // The quiz was started and recorded although no read followed, so a wait of zero still leaves
    // a pending entry.
    EXPECT_EQ(pending.size(), 1);

    EXPECT_EQ(run(10s), SectionQuizStarter::Outcome::stillMaking());
    // The run with no wait made no reads, so these three belong to the 10 second run alone.
    EXPECT_EQ(readIds.size(), 3); // at 0, 4 and 8 seconds
}

} // namespace
} // namespace sorvel
