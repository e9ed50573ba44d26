#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Generation/GenerationOptions.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <stdexcept>
#include <variant>

namespace sorvel {

class PendingGenerationsStore;

// A new quiz on the same source that leans on the questions the learner got wrong: the defaults
// taken from the finished quiz, its source scope, the missed questions and the instruction that
// names them.
namespace NewQuizOnTopics {

enum class QuestionFormat { mcq, shortAnswer };
SORVEL_ENUM_STRINGS(QuestionFormat, {QuestionFormat::mcq, "mcq"}, {QuestionFormat::shortAnswer, "shortAnswer"})

struct Defaults {
    qint64 questionCount = 20;
    QuestionFormat questionFormat = QuestionFormat::mcq;
    QuizSettings::AnswerMode answerMode = QuizSettings::AnswerMode::single;
    QString difficulty{};
    std::optional<QString> revealMode{};
    bool grouped = false;
    qint64 targetGroupSize = 3;
    std::optional<CognitiveMix> targetCognitiveMix{};
    bool operator==(const Defaults&) const = default;
};

struct MissedQuestion {
    QString id{};
    QString question{};
    bool operator==(const MissedQuestion&) const = default;
};

struct Scope {
    QString fileHash{};
    std::optional<QuizGeneration::Mode> mode{};
    std::optional<QString> chapterId{};
    std::optional<QString> query{};
    std::optional<qint64> topK{};
    std::optional<QList<qint64>> pageIndices{};
    bool operator==(const Scope&) const = default;
};

// A scope the generation would refuse, or no file to draw on.
class BuildFailure : public std::runtime_error {
public:
    enum class Kind { invalidScope, noSourceFile };
    BuildFailure(Kind kind, const QString& message);
    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};

struct ValidatedScope {
    GenerationScopeMode mode = GenerationScopeMode::whole;
    std::optional<QString> chapterId{};
    std::optional<QString> query{};
    bool operator==(const ValidatedScope&) const = default;
};

Defaults defaults(const Quiz& quiz);
std::optional<Scope> sourceScope(const Quiz& quiz, const std::optional<QList<qint64>>& planPageIndices);
// Without negatives and repeats, ascending; empty is none.
std::optional<QList<qint64>> normalizedPageIndices(const std::optional<QList<qint64>>& indices);
std::optional<QList<qint64>> questionSourcePages(const Quiz& quiz);
// Throws BuildFailure (invalidScope).
ValidatedScope validateScope(const Scope& scope);
// The questions of the last attempt scored below 1, in the order first answered.
QList<MissedQuestion> missedQuestions(const Quiz& quiz, const QList<QuizAttemptAnswerRecord>& answers);
std::optional<double> longAnswerScore(const std::optional<LongAnswerGrade>& grade);
// One line; past 200 characters, the first 199 and an ellipsis.
QString compactQuestionText(const QString& text);
QString missedQuestionsEmphasis(const QList<MissedQuestion>& missed);
std::optional<QString> pageLabel(const std::optional<QList<qint64>>& indices);
QString formatLabel(const Defaults& defaults);

} // namespace NewQuizOnTopics

// The sheet that starts a new quiz on the missed topics of a finished one. GUI thread; the attempt
// read and the generation start run on the worker pool.
class NewQuizOnTopicsViewModel : public QObject {
    Q_OBJECT
public:
    struct Emphasis {
        enum class Kind { loading, ready, unavailable };
        Kind kind = Kind::loading;
        QList<NewQuizOnTopics::MissedQuestion> missed{};
        bool operator==(const Emphasis&) const = default;
    };

    // `pending` is the list the quiz list watches; the shared store when none is given.
    NewQuizOnTopicsViewModel(QuizFeatureDependencies dependencies, QString setId, Quiz quiz,
                             std::optional<QList<qint64>> planPageIndices, QuizAttemptAuthorityContext authority,
                             PendingGenerationsStore* pending = nullptr, QObject* parent = nullptr);
    ~NewQuizOnTopicsViewModel() override;

    const NewQuizOnTopics::Defaults& defaults() const { return defaults_; }
    const QString& countText() const { return countText_; }
    void setCountText(const QString& text);
    const Emphasis& emphasis() const { return emphasis_; }
    bool isSubmitting() const { return isSubmitting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    bool didCreate() const { return didCreate_; }

    std::optional<qint64> parsedCount() const;
    bool canSubmit() const;
    QString title() const;
    QString sourceSummary() const;
    QString emphasisText() const;
    // `done` runs on the GUI thread when the call ended (or did nothing).
    void loadEmphasis(std::function<void()> done = {});
    void submit(std::function<void()> done = {});

signals:
    void changed();

private:
    QuizFeatureDependencies dependencies_;
    QString setId_;
    Quiz quiz_;
    std::optional<QList<qint64>> planPageIndices_;
    QuizAttemptAuthorityContext authority_;
    PendingGenerationsStore* pending_;
    NewQuizOnTopics::Defaults defaults_;
    QString countText_;
    Emphasis emphasis_{};
    bool isSubmitting_ = false;
    std::optional<QString> errorMessage_{};
    bool didCreate_ = false;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
