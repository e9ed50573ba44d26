#pragma once

#include <QString>
#include <QUrl>
#include <memory>

namespace sorvel {
class DurableQuizzesRepository;
class LiveQuizzesRepository;
class QuizAttemptSyncEngine;
} // namespace sorvel

namespace sorvel::testing {

// The durable quiz road of user "u1" as the live session builds it: the answer and cursor journals
// in `folder`, both engines, the live repository over the REST pipeline to `apiBaseURL` (system
// clock, a fixed token) and the durable repository in front. Building it again over the same folder
// is the next launch. The destructor stops the engines.
struct DurableQuizStack {
    DurableQuizStack(const QString& folder, const QUrl& apiBaseURL);
    ~DurableQuizStack();
    DurableQuizStack(const DurableQuizStack&) = delete;
    DurableQuizStack& operator=(const DurableQuizStack&) = delete;

    std::shared_ptr<LiveQuizzesRepository> live;
    std::shared_ptr<QuizAttemptSyncEngine> engine;
    std::shared_ptr<DurableQuizzesRepository> repository;
};

} // namespace sorvel::testing
