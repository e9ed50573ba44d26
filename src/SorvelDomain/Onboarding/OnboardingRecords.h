#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Onboarding records that the onboarding ports hand on. Each is kept in its JSON form (any JSON
// object) until its fields are modelled; it is passed through unchanged.
namespace sorvel {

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

// The locally kept, unfinished onboarding draft.
struct OnboardingDraft {
    QJsonObject json;

    static OnboardingDraft fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const OnboardingDraft&) const = default;
};

} // namespace sorvel
