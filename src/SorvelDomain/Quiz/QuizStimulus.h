#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The material around a quiz's questions: figures, image-occlusion masks, shared stimuli and question
// groups, in the server's JSON form. All strict; texts compare by canonical equivalence.
namespace sorvel {

// An image shown with a stimulus or a question.
struct QuizFigure {
    QString imageId{};
    // Shown only when it is 64 hexadecimal digits.
    std::optional<QString> hash{};
    std::optional<QString> alt{};
    std::optional<qint64> width{};
    std::optional<qint64> height{};

    // The hash as stored when present (even empty), else the image id.
    const QString& id() const { return hash ? *hash : imageId; }

    // The figures that can be shown, in order, each hash once, with the hash lowercased.
    static QList<QuizFigure> displayableFigures(const std::optional<QList<QuizFigure>>& figures);

    static QuizFigure fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizFigure& other) const;
};

size_t qHash(const QuizFigure& figure, size_t seed = 0);

// The image-occlusion definition of a single-answer question: labelled rectangles on a figure, some
// of which are the target the question asks about.
struct QuizOcclusion {
    struct Figure {
        // Consumers lowercase it before using it as the image's key.
        QString hash;
        qint64 width = 0;
        qint64 height = 0;
        std::optional<QString> alt;

        static Figure fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Figure& other) const;
    };

    // Position and size as fractions of the figure's width and height.
    struct Mask {
        QString id{};
        double x = 0;
        double y = 0;
        double w = 0;
        double h = 0;
        QString label{};

        static Mask fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Mask& other) const;
    };

    enum class Mode { hideAllGuessOne, hideOneGuessOne };

    Figure figure;
    QList<Mask> masks;
    // Mask ids separated by spaces.
    QString target;
    Mode mode = Mode::hideAllGuessOne;

    // The ids named in `target`, split at U+0020 only.
    QSet<QString> targetMaskIds() const;
    // Hide-one covers the targets until the answer is shown; hide-all covers every mask until then
    // and the other masks after.
    bool isMaskCovered(const QString& maskId, bool revealed) const;

    static QuizOcclusion fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizOcclusion& other) const;
};

SORVEL_ENUM_STRINGS(QuizOcclusion::Mode, {QuizOcclusion::Mode::hideAllGuessOne, "hide-all-guess-one"},
                    {QuizOcclusion::Mode::hideOneGuessOne, "hide-one-guess-one"})

size_t qHash(const QuizOcclusion::Figure& figure, size_t seed = 0);
size_t qHash(const QuizOcclusion::Mask& mask, size_t seed = 0);
size_t qHash(const QuizOcclusion& occlusion, size_t seed = 0);

// Shared material (a passage or case text) that questions refer to by `id`.
struct QuizStimulus {
    QString id;
    std::optional<QString> title;
    std::optional<QString> text;
    std::optional<QList<QString>> sourceChunkIds;
    std::optional<QList<qint64>> sourcePageIndices;
    std::optional<QList<QString>> sourceHeadingPath;
    std::optional<QList<QuizFigure>> figures;

    static QuizStimulus fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizStimulus& other) const;
};

size_t qHash(const QuizStimulus& stimulus, size_t seed = 0);

// A group of questions with its own instructions and position in the quiz.
struct QuizQuestionGroup {
    QString id;
    std::optional<QString> title;
    std::optional<QString> instructions;
    std::optional<QString> stimulusId;
    QList<QString> questionIds;
    qint64 order = 0;

    static QuizQuestionGroup fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizQuestionGroup& other) const;
};

size_t qHash(const QuizQuestionGroup& group, size_t seed = 0);

} // namespace sorvel
