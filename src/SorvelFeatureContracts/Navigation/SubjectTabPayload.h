#pragma once

#include "SorvelDomain/Plan/PlanInputs.h"
#include "SorvelDomain/Plan/PlanQuizLaunchRequest.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// What to open once a place of a subject is shown. Every field is optional and any combination is
// valid: the payload neither trims nor checks, and each receiving place takes the fields it
// understands. A field present as false differs from an absent one.
//
// Equality and hashing cover the seventeen fields in order (texts by canonical equivalence). JSON
// is strict: a missing key or null leaves a field absent, but a value of the wrong type, or an
// `open` word that is not a raw value, fails the whole decode; unknown keys are ignored.
struct SubjectTabPayload {
    // Open the Flashcards place's review at once.
    std::optional<bool> review{};
    std::optional<QString> conversationId{};
    std::optional<QString> quizId{};
    std::optional<QString> questionId{};
    // Carried as text, unchecked.
    std::optional<QString> answerMode{};
    std::optional<QString> planTaskId{};
    std::optional<PlanQuizLaunchRequest> planLaunch{};
    // The plan's progress-reset generation the sender had seen.
    std::optional<qint64> observedProgressResetGeneration{};
    std::optional<QString> fileHash{};
    // The first page of a range.
    std::optional<qint64> page{};
    std::optional<qint64> endPage{};
    // A set document (study guide).
    std::optional<QString> documentId{};
    std::optional<SubjectOpenTarget> open{};
    // Text for the chat composer.
    std::optional<QString> chatDraft{};
    std::optional<bool> chatTeaching{};
    // Label of the page-range attachment the chat builds from fileHash, page and endPage.
    std::optional<QString> chatAttachmentLabel{};
    std::optional<StartNextPlanTaskInput> startNextTask{};

    static SubjectTabPayload fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SubjectTabPayload& other) const;
};

size_t qHash(const SubjectTabPayload& payload, size_t seed = 0);

} // namespace sorvel
