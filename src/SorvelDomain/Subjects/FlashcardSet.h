#pragma once

#include "SorvelDomain/Library/LibraryRecords.h"
#include "SorvelDomain/Plan/LearningPlanConfig.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// A subject (study set): the unit under which material, plan, cards, quizzes and chats live.
// `id` is the set id by which everything else refers to it.
struct FlashcardSet {
    QString id;
    QString name;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<qint64> cardCount;
    // Stored with the set; carried, not interpreted.
    std::optional<QString> path;
    std::optional<LearningPlanConfig> learningPlanConfig;
    std::optional<QString> libraryFolderId;
    std::optional<double> libraryOrder;
    std::optional<bool> isLibraryPreview;
    std::optional<QList<LibraryFileEntry>> libraryFiles;
    std::optional<LibraryReviewSummary> reviewSummary;

    static FlashcardSet fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FlashcardSet&) const = default;
};

size_t qHash(const FlashcardSet& set, size_t seed = 0);

} // namespace sorvel
