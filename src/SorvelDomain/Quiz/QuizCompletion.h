#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// Identifies one quiz completion: the subject and the server's completion event. Texts compare by
// canonical equivalence.
struct QuizCompletionReference {
    QString setId;
    QString completionEventId;

    bool operator==(const QuizCompletionReference& other) const;
};

size_t qHash(const QuizCompletionReference& reference, size_t seed = 0);

// One plan task finished today, as the plan's done-today reply lists it. Read strictly (no
// defaults); never written. Texts compare by canonical equivalence.
struct DoneTodayItem {
    QString taskId{};
    QString title{};
    std::optional<QString> sourceLabel{};
    // The task's pages as display text.
    std::optional<QString> pageRange{};
    double effortPoints = 0;
    std::optional<double> minutesCredited{};
    // The server's timestamp text, unparsed.
    QString completedAt{};
    std::optional<QString> quizId{};
    std::optional<QString> completionEventId{};

    // The completion event when there is one (even empty), else "<taskId>:<completedAt>".
    QString id() const;
    // The quiz results of this item in the subject `setId`: only with a non-empty quiz and event.
    std::optional<QuizCompletionReference> completionReference(const QString& setId) const;

    static DoneTodayItem fromJson(const QJsonValue& value);
    bool operator==(const DoneTodayItem& other) const;
};

size_t qHash(const DoneTodayItem& item, size_t seed = 0);

} // namespace sorvel
