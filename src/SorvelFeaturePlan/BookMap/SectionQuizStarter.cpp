/*
 * Asks for a quiz on the pages of one section, then polls until it has questions, reports an
 * error, fails repeatedly or runs out of time. The call blocks its thread between reads, and the
 * caller gets a single Outcome. The optional pending hooks bracket the polling under an id made
 * here, and a quiz still being made leaves its row open.
 */
#include "SorvelFeaturePlan/BookMap/SectionQuizStarter.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include <QCoreApplication>
#include <QUuid>

namespace sorvel {

namespace {

QString failedSentence() { return QCoreApplication::translate("BookMap", "Quiz generation failed"); }

// Outside a task there is no token, which counts as not cancelled.
bool taskIsCancelled()
{
    const auto token = currentCancellationToken();
    return token && token->isCancelled();
}

} // namespace

QuizGenerationRequest SectionQuizStarter::request(const QString& setId, const SectionMapSelection& section)
{
    QuizGenerationRequest request;
    request.intent = QStringLiteral("generate");
    request.setId = setId;
    request.scope.fileHash = section.fileHash;
    request.scope.mode = GenerationScopeMode::whole;
    request.reasoningTier = QStringLiteral("fast");
    request.chosenLanguage = QString();
    request.promptInjection = QString();
    request.questionCount = 5;
    request.answerMode = QStringLiteral("single");
    request.copyVerbatim = false;
    request.generationInstruction = QString();
    request.instructionDriven = false;
    request.questionFormat = QStringLiteral("mcq");
    request.difficulty = QStringLiteral("calibrated");
    request.grouped = false;
    // The scope names the whole file by its hash; these indices carry the pages of the section
    // itself.
    request.pageIndices = sectionPageIndices(section.unit);
    return request;
}

SectionQuizStarter::Outcome SectionQuizStarter::start(const QString& setId, const SectionMapSelection& section,
                                                      std::chrono::nanoseconds wait) const
{
    QuizGenerationStart reply;
    try {
        reply = generation->startQuizGeneration(request(setId, section));
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return Outcome::failed(FeatureLog::userMessage(std::current_exception()));
    }
    const QString quizId = reply.quizId.value_or(QString()).trimmed();
    if (quizId.isEmpty())
        return Outcome::failed(failedSentence());
    // Identifies the pending row only and differs from the quiz id; endPending must receive the
    // same value to close that row.
    const QString pendingId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (recordPending)
        recordPending(setId, section.unit.title, pendingId);
    // The quiz made or its failure ends the row; one still being made keeps it running.
    const auto ended = [&](const Outcome& outcome) {
        if (endPending && outcome.outcome != Outcome::Case::stillMaking)
            endPending(setId, pendingId,
                       outcome.outcome == Outcome::Case::failed ? std::optional(outcome.text) : std::nullopt);
        return outcome;
    };

    const auto deadline = clock->uptime() + wait;
    int failures = 0;
    for (;;) {
        // Tested before each read, so a wait of 0 gives stillMaking without reading. With a wait
        // of 180 s, a 4 s interval and instant reads, the reads fall at 0, 4 and so on up to 176
        // s, 45 in all.
        if (clock->uptime() >= deadline || taskIsCancelled())
            return Outcome::stillMaking();
        try {
            const Quiz quiz = readQuiz(setId, quizId);
            const QString error = quiz.generationError.value_or(QString()).trimmed();
            // The error is tested before the questions, so a quiz that carries both counts as
            // failed.
            if (!error.isEmpty())
                return ended(Outcome::failed(error));
            if (quiz.questions && !quiz.questions->isEmpty())
                return ended(Outcome::ready(quizId));
            // Only failures in a row count: two errors, a good read and another error leave the
            // counter at 1.
            failures = 0;
        } catch (const CancellationError&) {
            return Outcome::stillMaking();
        } catch (const std::exception& error) {
            const auto* http = dynamic_cast<const HTTPStatusProviding*>(&error);
            // A 404 is taken as a quiz not there yet and neither raises nor resets the counter. An
            // error, a 404 and two more errors therefore reach 3 and end the run.
            if (!(http && http->httpStatusCode() == 404) && ++failures == 3)
                return ended(Outcome::failed(failedSentence()));
        } catch (...) {
            if (++failures == 3)
                return ended(Outcome::failed(failedSentence()));
        }
        try {
            clock->sleep(pollInterval);
        } catch (const CancellationError&) {
            return Outcome::stillMaking();
        }
    }
}

} // namespace sorvel
