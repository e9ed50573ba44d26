/*
 * Wires the quiz sync classes together for one test user, with journal files in a given folder and
 * requests going to a given server address. The live repository sits at the bottom, the answer
 * replay engine and the attempt sync engine work on top of it, and the durable repository joins
 * all three.
 */
#include "support/DurableQuizStack.h"

#include "SorvelData/QuizSync/DurableQuizzesRepository.h"
#include "SorvelData/QuizSync/QuizAnswerMutationJournal.h"
#include "SorvelData/QuizSync/QuizAttemptSyncEngine.h"
#include "SorvelData/QuizSync/QuizCursorMutationJournal.h"
#include "SorvelData/Repositories/LiveQuizzesRepository.h"
#include "SorvelData/Rest/TokenProvider.h"

namespace sorvel::testing {

DurableQuizStack::DurableQuizStack(const QString& folder, const QUrl& apiBaseURL)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = apiBaseURL;
    config.uploadsBaseURL = apiBaseURL;
    // The provider ignores its flag and hands out the same fixed token on every call, so no
    // sign-in is needed.
    RestService service(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>(QStringLiteral("token")); }),
                        QStringLiteral("test-1.0"), Clock::system());
    live = std::make_shared<LiveQuizzesRepository>(QuizAPI{service}, QuizzesStore(QStringLiteral("u1")), nullptr,
                                                   Clock::system());
    // Both journals work under the caller's folder, so a second stack on the same folder and user
    // names the same files.
    const QuizJournalEnvironment files{.clock = Clock::system(), .applicationSupport = folder};
    auto answerJournal = std::make_shared<QuizAnswerMutationJournal>(nullptr, QStringLiteral("u1"),
                                                                     folder + QStringLiteral("/quiz-answers-v2.json"), files);
    auto cursorJournal = std::make_shared<QuizCursorMutationJournal>(nullptr, QStringLiteral("u1"),
                                                                     folder + QStringLiteral("/quiz-cursor-v1.json"), files);
    auto answers = std::make_shared<QuizAnswerMutationReplayEngine>(live, answerJournal, nullptr,
                                                                    QuizAnswerReplayEngineEnvironment{.clock = Clock::system()});
    engine = std::make_shared<QuizAttemptSyncEngine>(live, answers, cursorJournal,
                                                     QuizAttemptSyncEngine::Environment{.clock = Clock::system()});
    // Gets the same live, answers and engine objects that were wired above, not a second set.
    repository = std::make_shared<DurableQuizzesRepository>(
        live, answers, engine, DurableQuizzesRepositoryEnvironment{.clock = Clock::system(), .random = RandomSource::system()});
}

DurableQuizStack::~DurableQuizStack()
{
    // Stops the engine before the members holding the stack are released.
    engine->stop();
}

} // namespace sorvel::testing
