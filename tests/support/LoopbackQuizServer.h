#pragma once

#include "support/LoopbackServer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel::testing {

// The hosted quiz attempt back end in memory, on a loopback server: answers ("quiz/attempt/answer"
// and "quiz/attempt/long-answer", graded at once), attempt reads, cursor writes (always written)
// and resets, under "/api/".
//
// A write is applied once per command id: an answer's and a cursor write's cursor "commandId", a
// reset's "resetCommandId". A repeat gets the first reply and changes nothing. Every applied write
// raises the attempt's revision by one; a reset clears the answers and raises the epoch.
class LoopbackQuizServer {
public:
    // Installs its handlers on `http`.
    explicit LoopbackQuizServer(LoopbackServer& http);
    ~LoopbackQuizServer();
    LoopbackQuizServer(const LoopbackQuizServer&) = delete;
    LoopbackQuizServer& operator=(const LoopbackQuizServer&) = delete;

    // How often a write of that command id was applied (0 or 1).
    int appliedCount(const QString& commandId) const;
    // How many answer writes to the question were applied since the attempt began or was reset.
    int appliedAnswerCount(const QString& setId, const QString& quizId, const QString& questionId) const;
    int revision(const QString& setId, const QString& quizId) const;
    // The value of the attempt's cursor ("completed" once a completion was written), if any.
    std::optional<QString> cursorValue(const QString& setId, const QString& quizId) const;
    // How many resets the attempt has had.
    qint64 resetEpoch(const QString& setId, const QString& quizId) const;

    // While set, every answer, cursor write and reset is answered with that status and applied not
    // at all, as a server that is down for writes; reads still answer. None: writes apply again.
    void refuseWrites(std::optional<int> status);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace sorvel::testing
