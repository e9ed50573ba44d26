/*
 * Declares the storage contract for quiz progress: snapshots are saved, loaded and cleared, beside
 * a separate mark that a quiz was opened. One pair of load and clear operations goes by set and
 * quiz id, the other also takes a plan task id and an artifact spec hash.
 */
#pragma once

#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

#include <QString>
#include <optional>

namespace sorvel {

// The writes are const too, so code holding a const reference can still save and clear.
class QuizProgressRepository {
public:
    virtual ~QuizProgressRepository() = default;

    virtual std::optional<QuizProgressSnapshot> loadProgress(const QString& setId, const QString& quizId) const = 0;
    virtual std::optional<QuizProgressSnapshot> loadPlanTaskProgress(const QString& setId, const QString& quizId,
                                                                     const std::optional<QString>& planTaskId,
                                                                     const std::optional<QString>& artifactSpecHash) const = 0;
    // Takes no separate ids, so the snapshot itself has to carry whatever it is filed under.
    virtual void saveProgress(const QuizProgressSnapshot& snapshot) const = 0;
    virtual void clearProgress(const QString& setId, const QString& quizId) const = 0;
    virtual void clearPlanTaskProgress(const QString& setId, const QString& quizId, const std::optional<QString>& planTaskId,
                                       const std::optional<QString>& artifactSpecHash) const = 0;
    virtual bool hasOpenedQuiz(const QString& setId, const QString& quizId) const = 0;
    virtual void markQuizOpened(const QString& setId, const QString& quizId) const = 0;
};

} // namespace sorvel
