#pragma once

#include "SorvelDomain/Plan/CognitiveMix.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// How a plan task starts and where it opens. The server writes these inside the task and the
// client keeps them unchanged; their integers are strict (a quoted number fails the record).
namespace sorvel {

namespace json {
class Value;
}

// The settings a task's quiz is generated with: those of a generation request and of its scope.
struct PlanTaskQuizLauncherSettings {
    std::optional<qint64> questionCount{};
    std::optional<QString> questionFormat{};
    std::optional<QString> answerMode{};
    std::optional<bool> copyVerbatim{};
    std::optional<bool> grouped{};
    std::optional<qint64> targetGroupSize{};
    std::optional<CognitiveMix> targetCognitiveMix{};
    std::optional<QString> scope{};
    std::optional<QString> chapterId{};
    std::optional<QString> query{};
    std::optional<qint64> topK{};
    // Page indices of the source file, counted from 0.
    std::optional<QList<qint64>> pageIndices{};

    static PlanTaskQuizLauncherSettings fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskQuizLauncherSettings&) const = default;
};

size_t qHash(const PlanTaskQuizLauncherSettings& settings, size_t seed = 0);

// How the client starts a task.
struct SubjectPlanTaskLauncher {
    // In the server's words; "generate_quiz" marks a planned quiz.
    QString kind;
    std::optional<QString> fileHash{};
    // A page number, counted from 1.
    std::optional<qint64> page{};
    std::optional<QString> topicId{};
    std::optional<QString> prompt{};
    std::optional<PlanTaskQuizLauncherSettings> quizSettings{};

    static SubjectPlanTaskLauncher fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectPlanTaskLauncher&) const = default;
};

size_t qHash(const SubjectPlanTaskLauncher& launcher, size_t seed = 0);

// Where a task opens, and the revisions and artifact it was made for, so a client can tell whether
// the link still fits the task.
struct PlanTaskDeepLink {
    // The subject place to open, in the server's words ("quizzes", ...).
    std::optional<QString> tab{};
    std::optional<QString> fileHash{};
    // A page number, counted from 1.
    std::optional<qint64> page{};
    std::optional<QString> quizId{};
    std::optional<QString> topicId{};
    std::optional<QString> artifactSpecHash{};
    std::optional<qint64> taskRevision{};
    std::optional<qint64> planRevision{};
    std::optional<bool> deepLinkIsCurrent{};

    static PlanTaskDeepLink fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskDeepLink&) const = default;
};

size_t qHash(const PlanTaskDeepLink& link, size_t seed = 0);

// Page numbers count from 1 (records, screens), page indices from 0 (`pageIndices`, viewers).
// Both conversions clamp; neither takes the one extreme integer at which +1 or -1 overflows.
namespace PlanPageConvention {
constexpr qint64 pageNumber(qint64 pageIndex) { return pageIndex + 1 < 1 ? 1 : pageIndex + 1; }
constexpr qint64 pageIndex(qint64 pageNumber) { return pageNumber - 1 < 0 ? 0 : pageNumber - 1; }
} // namespace PlanPageConvention

} // namespace sorvel
