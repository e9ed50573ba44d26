#pragma once

#include "SorvelDomain/Flashcards/CardMeta.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// One card of a subject as every feature sees it. Absent HTML reads as empty text.
struct Flashcard {
    QString id;
    QString setId;
    // The card's rich-text document as the JSON text of one object; absent on cards read from the
    // document database.
    std::optional<QString> docJSON;
    std::optional<QString> questionHTML;
    std::optional<QString> answerHTML;
    std::optional<QString> extrasHTML;
    std::optional<CardMeta> meta;

    static Flashcard fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const Flashcard&) const = default;
};

// Outcome of saving a card's document and tags.
struct FlashcardSaveResult {
    bool ok = false;
    bool created = false;
    QList<QString> warnings;

    static FlashcardSaveResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FlashcardSaveResult&) const = default;
};

// The private share link of a subject's deck.
struct FlashcardDeckShare {
    QString slug;
    QString url;
    qint64 cardCount = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    bool existing = false;

    static FlashcardDeckShare fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FlashcardDeckShare&) const = default;
};

// Outcome of exporting cards as an Anki package.
struct FlashcardApkgExport {
    QString url;
    QString fileName;
    std::optional<qint64> cardCount;
    std::optional<qint64> skippedMediaCount;

    static FlashcardApkgExport fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FlashcardApkgExport&) const = default;
};

// Which stored tags the learner sees and which a save writes back. A tag is hidden when the text
// before its first "::" is exactly "KC": such tags stay on the card but are never shown, and a
// hidden tag typed by the learner is not saved.
namespace FlashcardTags {

bool isHiddenTag(const QString& tag);
// The tags without the hidden ones, in order; duplicates stay.
QList<QString> visibleTags(const QList<QString>& tags);
// The learner's visible tags, then the stored hidden tags, each kept once (first occurrence).
QList<QString> mergedTags(const QList<QString>& editedTags, const QList<QString>& storedTags);

} // namespace FlashcardTags

size_t qHash(const Flashcard& card, size_t seed = 0);

} // namespace sorvel
