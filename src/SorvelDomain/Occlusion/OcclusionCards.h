#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace sorvel {

// How labels are covered on each item made from a figure.
enum class OcclusionMode { hideAllGuessOne, hideOneGuessOne };
SORVEL_ENUM_STRINGS(OcclusionMode, {OcclusionMode::hideAllGuessOne, "hide-all-guess-one"},
                    {OcclusionMode::hideOneGuessOne, "hide-one-guess-one"})

inline constexpr std::array<OcclusionMode, 2> allOcclusionModes{OcclusionMode::hideAllGuessOne,
                                                                OcclusionMode::hideOneGuessOne};
// Localised title and explanation shown when the learner picks a card style.
QString occlusionModeTitle(OcclusionMode mode);
QString occlusionModeDetail(OcclusionMode mode);

// What is made from a figure. Never travels in JSON; its raw value is kept as a preference.
enum class OcclusionProduct { flashcards, quiz };
SORVEL_ENUM_STRINGS(OcclusionProduct, {OcclusionProduct::flashcards, "flashcards"}, {OcclusionProduct::quiz, "quiz"})

inline constexpr std::array<OcclusionProduct, 2> allOcclusionProducts{OcclusionProduct::flashcards,
                                                                      OcclusionProduct::quiz};

// One covered label.
struct OcclusionSavedMask {
    QString id;
    OcclusionBox box;
    QString label;
    // "ocr", "user", ...
    QString source;

    static OcclusionSavedMask fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionSavedMask&) const = default;
};

// Covered labels that together make one answer.
struct OcclusionGroup {
    QString id;
    QList<QString> maskIds;
    std::optional<QString> label;

    static OcclusionGroup fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionGroup&) const = default;
};

// The request to make flashcards or a quiz from one figure.
struct OcclusionCreateRequest {
    OcclusionFigure figure;
    QList<OcclusionSavedMask> masks;
    OcclusionMode mode = OcclusionMode::hideAllGuessOne;
    // Absent (not empty) when no answer joins several labels.
    std::optional<QList<OcclusionGroup>> groups;

    static OcclusionCreateRequest fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionCreateRequest&) const = default;
};

struct OcclusionCardsResult {
    qint64 created = 0;
    QList<QString> cardIds;

    static OcclusionCardsResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionCardsResult&) const = default;
};

struct OcclusionQuizResult {
    QString quizId;
    qint64 questionCount = 0;

    static OcclusionQuizResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OcclusionQuizResult&) const = default;
};

// The back end holds no stored copy of the PDF the figures are to come from (a PDF uploaded
// before figure cards existed). Carries no message of its own; every value equals every other.
class OcclusionNoStoredPdfError : public Error {
public:
    OcclusionNoStoredPdfError() = default;
    bool operator==(const OcclusionNoStoredPdfError&) const { return true; }
};

inline size_t qHash(const OcclusionNoStoredPdfError&, size_t seed = 0)
{
    return seed;
}

} // namespace sorvel
