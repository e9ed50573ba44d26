#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/QuizStimulus.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// The explanation attached to one option, named by the option's text.
struct QuizOptionReason {
    QString option;
    QString reason;

    static QuizOptionReason fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizOptionReason& other) const;
};

size_t qHash(const QuizOptionReason& reason, size_t seed = 0);

// A question of a quiz: a choice with one correct option, a choice with several, or a long written
// answer marked against a rubric. The JSON object has no kind key: a "correctAnswer" text makes a
// single-answer question, else a "correctAnswers" list a multiple-answer one, else it is a long
// answer. Options are plain texts, identified by their text. Strict; texts compare by canonical
// equivalence.
struct QuizQuestion {
    struct MCQSingle {
        QString id;
        QString question;
        // "missing": the source supplied no answer.
        std::optional<QString> answerOrigin;
        std::optional<QList<qint64>> answerEvidencePageIndices;
        std::optional<qint64> questionNum;
        QList<QString> options;
        QString correctAnswer;
        std::optional<QList<QString>> sourceChunkIds;
        std::optional<QList<qint64>> sourcePageIndices;
        std::optional<QList<QString>> sourceHeadingPath;
        std::optional<QString> reason;
        std::optional<QString> cognitiveLevel;
        std::optional<QString> stimulusId;
        std::optional<QString> groupId;
        std::optional<QString> partLabel;
        std::optional<QList<QuizFigure>> figures;
        std::optional<QuizOcclusion> occlusion;
        std::optional<QList<QuizOptionReason>> optionReasons;

        static MCQSingle fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const MCQSingle& other) const;
    };

    struct MCQMultiple {
        QString id;
        QString question;
        std::optional<QString> answerOrigin;
        std::optional<QList<qint64>> answerEvidencePageIndices;
        std::optional<qint64> questionNum;
        QList<QString> options;
        QList<QString> correctAnswers;
        std::optional<QList<QString>> sourceChunkIds;
        std::optional<QList<qint64>> sourcePageIndices;
        std::optional<QList<QString>> sourceHeadingPath;
        std::optional<QString> reason;
        std::optional<QString> cognitiveLevel;
        std::optional<QString> stimulusId;
        std::optional<QString> groupId;
        std::optional<QString> partLabel;
        std::optional<QList<QuizFigure>> figures;
        std::optional<QList<QuizOptionReason>> optionReasons;

        static MCQMultiple fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const MCQMultiple& other) const;
    };

    struct LongAnswer {
        QString id;
        QString question;
        std::optional<QString> answerOrigin;
        std::optional<QList<qint64>> answerEvidencePageIndices;
        std::optional<qint64> questionNum;
        // Points the answer is marked out of.
        std::optional<qint64> scoreCount;
        std::optional<QList<QString>> sourceChunkIds;
        std::optional<QList<qint64>> sourcePageIndices;
        std::optional<QList<QString>> sourceHeadingPath;
        std::optional<QString> modelAnswer;
        std::optional<QString> cognitiveLevel;
        std::optional<QString> stimulusId;
        std::optional<QString> groupId;
        std::optional<QString> partLabel;
        std::optional<QuestionRubric> rubric;
        std::optional<QList<QuizFigure>> figures;

        static LongAnswer fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const LongAnswer& other) const;
    };

    std::variant<MCQSingle, MCQMultiple, LongAnswer> value;

    QuizQuestion() = default;
    QuizQuestion(MCQSingle question) : value(std::move(question)) {}
    QuizQuestion(MCQMultiple question) : value(std::move(question)) {}
    QuizQuestion(LongAnswer question) : value(std::move(question)) {}

    const MCQSingle* mcqSingle() const { return std::get_if<MCQSingle>(&value); }
    const MCQMultiple* mcqMultiple() const { return std::get_if<MCQMultiple>(&value); }
    const LongAnswer* longAnswer() const { return std::get_if<LongAnswer>(&value); }
    bool isLongAnswer() const { return longAnswer() != nullptr; }

    // The payload's field of the same name, whatever the kind.
    const QString& id() const;
    const QString& question() const;
    std::optional<QString> answerOrigin() const;
    std::optional<QList<qint64>> answerEvidencePageIndices() const;
    std::optional<qint64> questionNum() const;
    std::optional<QList<QString>> sourceHeadingPath() const;
    std::optional<QList<qint64>> sourcePageIndices() const;
    std::optional<QString> cognitiveLevel() const;
    std::optional<QString> stimulusId() const;
    std::optional<QString> groupId() const;
    std::optional<QString> partLabel() const;
    std::optional<QList<QuizFigure>> figures() const;
    // Absent for a long answer.
    std::optional<QList<QString>> options() const;
    // Only a single-answer question has one.
    std::optional<QuizOcclusion> occlusion() const;
    // Only a long answer has them.
    std::optional<QString> modelAnswer() const;
    std::optional<QuestionRubric> rubric() const;

    // The trimmed explanation of the first entry naming `option` whose reason is not blank; nothing
    // for a long answer.
    std::optional<QString> optionText(const QString& option) const;

    // The key by which a question repeats another word for word: its section heading path, number,
    // stem and options, normalised for case and white space, each part cut to a fixed length. Empty
    // when the question has none of them.
    static QString verbatimRepeatKey(const QuizQuestion& question);
    // The ids of the questions whose key is empty or was seen on an earlier question, less the ids
    // of first occurrences.
    static QSet<QString> verbatimRepeatIds(const QList<QuizQuestion>& questions);

    static QuizQuestion fromJson(const QJsonValue& value);
    // The payload's own object: no wrapper, no kind key.
    QJsonValue toJson() const;
    bool operator==(const QuizQuestion&) const = default;
};

size_t qHash(const QuizQuestion::MCQSingle& question, size_t seed = 0);
size_t qHash(const QuizQuestion::MCQMultiple& question, size_t seed = 0);
size_t qHash(const QuizQuestion::LongAnswer& question, size_t seed = 0);
// The kind's index (single 0, multiple 1, long 2), then the payload.
size_t qHash(const QuizQuestion& question, size_t seed = 0);

} // namespace sorvel
