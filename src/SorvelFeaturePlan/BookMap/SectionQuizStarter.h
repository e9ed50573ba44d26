#pragma once

#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"

#include <chrono>
#include <functional>
#include <memory>

namespace sorvel {

class Clock;
class GenerationRepository;
struct Quiz;

// Makes a short quiz from one Book map section and reads it until it can be opened. Holds nothing
// between runs; `start` blocks (run it on the worker pool).
struct SectionQuizStarter {
    struct Outcome {
        enum class Case { ready, failed, stillMaking };
        Case outcome = Case::stillMaking;
        // The quiz id when ready, the sentence when failed.
        QString text{};

        static Outcome ready(QString quizId) { return {Case::ready, std::move(quizId)}; }
        static Outcome failed(QString message) { return {Case::failed, std::move(message)}; }
        static Outcome stillMaking() { return {Case::stillMaking, {}}; }
        bool operator==(const Outcome&) const = default;
    };

    std::shared_ptr<GenerationRepository> generation;
    std::function<Quiz(const QString& setId, const QString& quizId)> readQuiz;
    std::chrono::nanoseconds pollInterval{std::chrono::seconds(4)};
    std::shared_ptr<Clock> clock;
    // Records the generation (by the id given) in the session's pending store, and ends it there with
    // the quiz made or the failure's sentence; called on the worker, none records nothing.
    std::function<void(const QString& setId, const QString& label, const QString& id)> recordPending;
    std::function<void(const QString& setId, const QString& id, const std::optional<QString>& error)> endPending;

    static QuizGenerationRequest request(const QString& setId, const SectionMapSelection& section);
    // Never throws but for cancellation of the surrounding task, which gives stillMaking.
    Outcome start(const QString& setId, const SectionMapSelection& section, std::chrono::nanoseconds wait) const;
};

} // namespace sorvel
