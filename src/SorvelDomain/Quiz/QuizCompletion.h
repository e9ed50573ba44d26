#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// Identifies one quiz completion.
struct QuizCompletionReference {
    QString setId;
    QString completionEventId;

    bool operator==(const QuizCompletionReference&) const = default;
};

// The results of a completed quiz. Kept in its JSON form until it is modelled.
struct QuizCompletionResults {
    QJsonObject json;

    bool operator==(const QuizCompletionResults&) const = default;
};

// The learning objectives of a completed quiz or attempt. Kept in its JSON form until it is modelled.
struct QuizCompletionObjectives {
    QJsonObject json;

    static QuizCompletionObjectives fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const QuizCompletionObjectives&) const = default;
};

// A read that may find nothing to show yet.
template <class T>
struct QuizCompletionAvailability {
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    std::variant<T, Unavailable> value;

    static QuizCompletionAvailability available(T content) { return {std::move(content)}; }
    static QuizCompletionAvailability unavailable() { return {Unavailable{}}; }
    const T* content() const { return std::get_if<T>(&value); }
    bool operator==(const QuizCompletionAvailability&) const = default;
};

using QuizCompletionReadResult = QuizCompletionAvailability<QuizCompletionResults>;
using QuizCompletionObjectivesResult = QuizCompletionAvailability<QuizCompletionObjectives>;

// One plan task finished today, as the plan's done-today reply lists it. Read strictly (no
// defaults); never written.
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
    bool operator==(const DoneTodayItem&) const = default;
};

size_t qHash(const DoneTodayItem& item, size_t seed = 0);

} // namespace sorvel
