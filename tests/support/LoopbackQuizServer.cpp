/*
 * Answers quiz attempt requests of a loopback server from memory: two kinds of answer write, a
 * read, a cursor write and a reset. The handlers and the test-side accessors share one State
 * behind a mutex, holding an Attempt per set and quiz and the first reply of each command id.
 * Every write goes through State::once, which either refuses it, replays the earlier reply or
 * applies the change. Reads skip that path, so they work even while writes are refused.
 */
#include "support/LoopbackQuizServer.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Quiz/QuizAttemptConflict.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"

#include <QHash>
#include <QJsonObject>
#include <mutex>

namespace sorvel::testing {

namespace {

// One quiz's attempt. A missing entry reads as this default: revision 0, epoch 0, no answers. Each
// applied write raises the revision by one, and only a reset raises the epoch.
struct Attempt {
    qint64 revision = 0;
    qint64 epoch = 0;
    QuizAttemptCursor cursor;
    QList<QuizAttemptAnswerRecord> answers;
    // Applied writes per question since the last reset. It tells a rewritten answer from a single
    // one, which the answers list can't, as it keeps one record per question.
    QHash<QString, int> answerWrites;

    // Leaves lastCommandId unset, so only the reply to a cursor write carries it, never a later
    // read.
    QuizAttemptRecord record() const
    {
        QuizAttemptRecord record;
        record.revision = revision;
        record.attemptResetEpoch = epoch;
        record.cursor = cursor;
        return record;
    }
};

// The attempts map's key: set "s1" and quiz "q1" give "s1:q1".
QString key(const QString& setId, const QString& quizId)
{
    return setId + u':' + quizId;
}

} // namespace

struct LoopbackQuizServer::State {
    mutable std::mutex mutex;
    QHash<QString, Attempt> attempts;
    // The first reply of every applied command id.
    QHash<QString, std::string> replies;
    // While set, every write is answered with this status and changes nothing.
    std::optional<int> refusal;

    // Applies `apply` once per command id and answers its reply.
    void once(const QString& commandId, LoopbackResponse& response, const std::function<QJsonValue()>& apply)
    {
        // Held while `apply` runs, so the check for a repeat and the change are one step. The
        // mutex isn't recursive: `apply` must not lock it again.
        std::lock_guard lock(mutex);
        // Checked before the stored replies, so a repeat of an applied command is refused too. A
        // refused id isn't recorded, and a retry after the refusal ends is applied as new.
        if (refusal) {
            response.status = *refusal;
            response.setContent(R"({"error":"unavailable"})", "application/json");
            return;
        }
        // Command ids share one map across all quizzes and all kinds of write. An id used for an
        // answer and then for a cursor write would get the answer's reply, and the cursor would
        // not move.
        auto found = replies.constFind(commandId);
        if (found == replies.constEnd())
            found = replies.insert(commandId, json::toCompactJson(apply()).toStdString());
        response.setContent(*found, "application/json");
    }

    // Serves both answer routes, which differ only in how they build `userAnswer`. Nothing is
    // compared with a solution: each stored answer is marked graded.
    void answer(const QJsonObject& body, QuizAttemptUserAnswer userAnswer, LoopbackResponse& response)
    {
        const QString setId = body.value("flashcardSetId").toString();
        const QString quizId = body.value("quizId").toString();
        const QString questionId = body.value("questionId").toString();
        const QuizAttemptCursor cursor = QuizAttemptCursor::fromJson(body.value("cursor"));
        once(cursor.commandId.value_or(QString()), response, [&] {
            Attempt& attempt = attempts[key(setId, quizId)];
            QuizAttemptAnswerRecord stored;
            stored.questionId = questionId;
            stored.userAnswer = std::move(userAnswer);
            stored.status = QuizAttemptAnswerStatus::graded;
            // A new answer replaces the question's old one and moves to the end of the list. Two
            // commands for one question leave one record, a write count of 2 and a revision raised
            // by 2.
            attempt.answers.removeIf([&](const QuizAttemptAnswerRecord& a) { return a.questionId == questionId; });
            attempt.answers.append(stored);
            ++attempt.answerWrites[questionId];
            ++attempt.revision;
            // Only the session is taken over. The position saved by the last cursor write stays as
            // it was.
            attempt.cursor.sessionId = cursor.sessionId;
            QuizAttemptAnswerSubmitResult result;
            result.answer = stored;
            result.attempt = attempt.record();
            return result.toJson();
        });
    }
};

LoopbackQuizServer::LoopbackQuizServer(LoopbackServer& http) : state_(std::make_shared<State>())
{
    // Runs before the mutex is taken, so a body that fails to parse throws without touching the
    // state. JSON that isn't an object becomes an empty one.
    auto parse = [](const LoopbackRequest& request) {
        return json::parseOrThrow(QByteArray::fromStdString(request.body)).toObject();
    };
    // The handlers stay registered with `http` and may outlive this object, so they hold the state
    // weakly. Once it is gone they leave the response as they got it. A handler already running
    // keeps the state alive until it returns.
    std::weak_ptr<State> weak = state_;
    http.handle("POST", "/api/quiz/attempt/answer", [weak, parse](const LoopbackRequest& request, LoopbackResponse& response) {
        if (const auto state = weak.lock()) {
            const QJsonObject body = parse(request);
            state->answer(body, QuizAttemptUserAnswer::fromJson(body.value("userAnswer")), response);
        }
    });
    http.handle("POST", "/api/quiz/attempt/long-answer", [weak, parse](const LoopbackRequest& request, LoopbackResponse& response) {
        if (const auto state = weak.lock()) {
            const QJsonObject body = parse(request);
            // Here the body's answer is a plain string, not an answer object, and is wrapped as
            // text.
            state->answer(body, QuizAttemptUserAnswer::text(body.value("userAnswer").toString()), response);
        }
    });
    http.handle("POST", "/api/quiz/attempt/read", [weak, parse](const LoopbackRequest& request, LoopbackResponse& response) {
        if (const auto state = weak.lock()) {
            const QJsonObject body = parse(request);
            std::lock_guard lock(state->mutex);
            // A copy taken with value(), so reading an unknown quiz answers a default attempt and
            // adds no entry.
            const Attempt attempt = state->attempts.value(key(body.value("flashcardSetId").toString(), body.value("quizId").toString()));
            QuizAttemptReadResult read;
            read.attempt = attempt.record();
            read.answers = attempt.answers;
            read.attemptResetEpoch = attempt.epoch;
            response.setContent(json::toCompactJson(read.toJson()).toStdString(), "application/json");
        }
    });
    http.handle("PUT", "/api/quiz/attempt/cursor", [weak, parse](const LoopbackRequest& request, LoopbackResponse& response) {
        if (const auto state = weak.lock()) {
            const QJsonObject body = parse(request);
            const QString quiz = key(body.value("flashcardSetId").toString(), body.value("quizId").toString());
            const QuizAttemptCursor cursor = QuizAttemptCursor::fromJson(body.value("cursor"));
            state->once(cursor.commandId.value_or(QString()), response, [&] {
                Attempt& attempt = state->attempts[quiz];
                // Replaces the whole cursor without comparing revisions, so the last write to
                // arrive wins and the outcome is always `written`.
                attempt.cursor = cursor;
                ++attempt.revision;
                QuizAttemptRecord record = attempt.record();
                record.lastCommandId = cursor.commandId;
                return QuizAttemptCursorWriteOutcome(QuizAttemptCursorWriteState::written, record, attempt.revision,
                                                     attempt.epoch, std::nullopt)
                    .toJson();
            });
        }
    });
    http.handle("DELETE", "/api/quiz/attempt", [weak, parse](const LoopbackRequest& request, LoopbackResponse& response) {
        if (const auto state = weak.lock()) {
            const QJsonObject body = parse(request);
            const QString quiz = key(body.value("flashcardSetId").toString(), body.value("quizId").toString());
            state->once(body.value("resetCommandId").toString(), response, [&] {
                Attempt& attempt = state->attempts[quiz];
                attempt.answers.clear();
                attempt.answerWrites.clear();
                attempt.cursor = QuizAttemptCursor{};
                // Both counters go on rising over a reset: epoch 0 and revision 4 become 1 and 5.
                // The stored replies stay as well, so a late repeat of a command from before the
                // reset gets its old reply and doesn't bring the answer back.
                ++attempt.epoch;
                ++attempt.revision;
                return QuizAttemptResetResult(attempt.record(), {}, attempt.epoch, std::nullopt).toJson();
            });
        }
    });
}

LoopbackQuizServer::~LoopbackQuizServer() = default;

// At most 1, however often the command was sent, and 0 for one that was only refused.
int LoopbackQuizServer::appliedCount(const QString& commandId) const
{
    std::lock_guard lock(state_->mutex);
    return state_->replies.contains(commandId) ? 1 : 0;
}

// Counts distinct commands, not requests, and starts again from 0 after a reset.
int LoopbackQuizServer::appliedAnswerCount(const QString& setId, const QString& quizId, const QString& questionId) const
{
    std::lock_guard lock(state_->mutex);
    return state_->attempts.value(key(setId, quizId)).answerWrites.value(questionId);
}

int LoopbackQuizServer::revision(const QString& setId, const QString& quizId) const
{
    std::lock_guard lock(state_->mutex);
    return int(state_->attempts.value(key(setId, quizId)).revision);
}

std::optional<QString> LoopbackQuizServer::cursorValue(const QString& setId, const QString& quizId) const
{
    std::lock_guard lock(state_->mutex);
    return state_->attempts.value(key(setId, quizId)).cursor.value;
}

qint64 LoopbackQuizServer::resetEpoch(const QString& setId, const QString& quizId) const
{
    std::lock_guard lock(state_->mutex);
    return state_->attempts.value(key(setId, quizId)).epoch;
}

// std::nullopt lets writes through again.
void LoopbackQuizServer::refuseWrites(std::optional<int> status)
{
    std::lock_guard lock(state_->mutex);
    state_->refusal = status;
}

} // namespace sorvel::testing
