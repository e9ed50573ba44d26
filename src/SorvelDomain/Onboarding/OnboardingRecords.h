#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Onboarding records that the onboarding ports hand on. Each is kept in its JSON form (any JSON
// object) until its fields are modelled; it is passed through unchanged.
namespace sorvel {

// The result of resolving what the learner typed: an automatic match and the candidate curricula.
struct OnboardingCurriculumResolution {
    QJsonObject json;

    static OnboardingCurriculumResolution fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingCurriculumResolution&) const = default;
};

// One curriculum.
struct OnboardingCurriculum {
    QJsonObject json;

    static OnboardingCurriculum fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingCurriculum&) const = default;
};

// One study option offered in onboarding.
struct OnboardingStudyOption {
    QJsonObject json;

    static OnboardingStudyOption fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingStudyOption&) const = default;
};

// The learner's answers to the onboarding questions.
struct OnboardingAnswers {
    QJsonObject json;

    // Read leniently: a member of another kind reads as absent.
    std::optional<QString> firstUploadedSetId() const;
    // The "examDate" day keys of "upcomingExams", in order.
    QList<QString> upcomingExamDates() const;
    std::optional<QString> reviewStartDate() const;

    static OnboardingAnswers fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingAnswers&) const = default;
};

// The server's onboarding record.
struct OnboardingResponse {
    QJsonObject json;

    // Its "answers" object, when it has one.
    std::optional<OnboardingAnswers> answers() const;

    static OnboardingResponse fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingResponse&) const = default;
};

// A plan preview: ready, pending with a retry delay, or unavailable.
struct OnboardingPlanPreview {
    // A computed preview; its fields stand beside "status". Kept whole until it is modelled.
    struct Ready {
        QJsonObject json;
        bool operator==(const Ready&) const = default;
    };

    QJsonObject json;

    // Status "ready".
    std::optional<Ready> ready() const;
    // Status "pending" with a whole "retryAfterMs"; any other reply is ready or unavailable.
    std::optional<qint64> pendingRetryAfterMs() const;

    static OnboardingPlanPreview fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingPlanPreview&) const = default;
};

// A range of pages of a file.
struct OnboardingPageRange {
    QJsonObject json;

    static OnboardingPageRange fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingPageRange&) const = default;
};

// The files of a subject known to the upload flow, each with its state.
struct UploadIdentity {
    QJsonObject json;

    static UploadIdentity fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const UploadIdentity&) const = default;
};

// The locally kept, unfinished onboarding draft.
struct OnboardingDraft {
    QJsonObject json;

    static OnboardingDraft fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingDraft&) const = default;
};

} // namespace sorvel
