#pragma once

#include <QJsonObject>

// Onboarding records that the onboarding ports hand on. Each is kept in its JSON form until its
// fields are modelled; it is passed through unchanged.
namespace sorvel {

// The result of resolving what the learner typed: an automatic match and the candidate curricula.
struct OnboardingCurriculumResolution {
    QJsonObject json;

    bool operator==(const OnboardingCurriculumResolution&) const = default;
};

// One curriculum.
struct OnboardingCurriculum {
    QJsonObject json;

    bool operator==(const OnboardingCurriculum&) const = default;
};

// One study option offered in onboarding.
struct OnboardingStudyOption {
    QJsonObject json;

    bool operator==(const OnboardingStudyOption&) const = default;
};

// The server's onboarding record.
struct OnboardingResponse {
    QJsonObject json;

    bool operator==(const OnboardingResponse&) const = default;
};

// The learner's answers to the onboarding questions.
struct OnboardingAnswers {
    QJsonObject json;

    bool operator==(const OnboardingAnswers&) const = default;
};

// A plan preview: ready, pending with a retry delay, or unavailable.
struct OnboardingPlanPreview {
    QJsonObject json;

    bool operator==(const OnboardingPlanPreview&) const = default;
};

// A range of pages of a file.
struct OnboardingPageRange {
    QJsonObject json;

    bool operator==(const OnboardingPageRange&) const = default;
};

// The files of a subject known to the upload flow, each with its state.
struct UploadIdentity {
    QJsonObject json;

    bool operator==(const UploadIdentity&) const = default;
};

// The locally kept, unfinished onboarding draft.
struct OnboardingDraft {
    QJsonObject json;

    bool operator==(const OnboardingDraft&) const = default;
};

} // namespace sorvel
