#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Where an attempt stands. `autoStarting` is only entered by a countdown the screen runs; the
// attempt's own auto-start goes from `preparation` straight to `reviewing`.
enum class QuizAttemptPhase { loading, error, preparation, autoStarting, reviewing, reviewingAnswers, completed };
SORVEL_ENUM_STRINGS(QuizAttemptPhase, {QuizAttemptPhase::loading, "loading"}, {QuizAttemptPhase::error, "error"},
                    {QuizAttemptPhase::preparation, "preparation"}, {QuizAttemptPhase::autoStarting, "autoStarting"},
                    {QuizAttemptPhase::reviewing, "reviewing"},
                    {QuizAttemptPhase::reviewingAnswers, "reviewingAnswers"},
                    {QuizAttemptPhase::completed, "completed"})

size_t qHash(QuizAttemptPhase phase, size_t seed = 0);

// How an option row looks: chosen or struck out while the answer is open; once it is locked,
// whether the option was right and chosen.
enum class QuizOptionVisualState { normal, selected, eliminated, correct, missed, wrong };

// The reason shown under an option once the answer is locked.
struct QuizOptionNote {
    enum class Verdict { wrong, right };
    enum class Tone { danger, neutral, success };
    Verdict verdict = Verdict::wrong;
    Tone tone = Tone::neutral;
    QString reason{};
    bool operator==(const QuizOptionNote&) const = default;
};

// Why a planned attempt may not complete yet; `count` is the target of `questionsUnanswered`.
struct PlannerCompletionRefusal {
    enum class Kind { missingTaskProof, taskMismatch, stale, requiredQuestionsUnanswered, questionsUnanswered };
    Kind kind = Kind::missingTaskProof;
    qint64 count = 0;
    bool operator==(const PlannerCompletionRefusal&) const = default;
};

// What the attempt hands to the tutor chat when the learner asks for help on a question.
struct QuizQuestionHelpRequest {
    QString prompt{};
    std::optional<QString> quizId{};
    std::optional<QString> questionId{};
    std::optional<QString> fileHash{};
    std::optional<qint64> startPage{};
    std::optional<qint64> endPage{};
    std::optional<QString> label{};

    // "quiz:question" of the non-blank trimmed ids, else the prompt.
    QString identity() const;
    // The question's source pages, when it names a document and a first page.
    QList<ChatAttachment> attachments() const;
    bool operator==(const QuizQuestionHelpRequest&) const = default;
};

size_t qHash(const QuizQuestionHelpRequest& request, size_t seed = 0);

// What the attempt hands to the document viewer to show a question's source pages.
struct QuizPdfSourceRequest {
    QString fileHash{};
    qint64 startPage = 1;
    qint64 endPage = 1;
    qint64 targetPage = 1;
    std::optional<QString> questionId{};
    std::optional<QString> label{};

    // Pages from 1, the end not before the start, the target between them.
    static QuizPdfSourceRequest make(QuizPdfSourceRequest fields);
    QString identity() const;
    bool operator==(const QuizPdfSourceRequest&) const = default;
};

size_t qHash(const QuizPdfSourceRequest& request, size_t seed = 0);

// The learning objectives shown after a completion; polled by the completion.
struct QuizCompletionObjectivesState {
    QString scope{};
    QString run{};
    std::optional<QuizCompletionObjectives> objectives{};
    bool polling = false;
    std::optional<qint64> startedAt{};
    bool stopped = false;

    bool operator==(const QuizCompletionObjectivesState&) const = default;
};

// What the load reads beside the quiz: the saved progress, read before the server's attempt, and
// that read's outcome (its failure kept as a description only: the resume drops it).
struct QuizAttemptPrefetch {
    std::optional<QuizProgressSnapshot> localSnapshot{};
    std::optional<QuizAttemptReadResult> read{};
    std::optional<QString> failure{};
};

} // namespace sorvel
