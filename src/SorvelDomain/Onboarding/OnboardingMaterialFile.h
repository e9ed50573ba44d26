#pragma once

#include <QString>
#include <optional>

namespace sorvel {

// A file the learner picked for upload during onboarding.
struct OnboardingMaterialFile {
    QString fileName{};
    qint64 byteCount = 0;
    // Present once the server knows the file.
    std::optional<QString> fileHash{};
    // The upload request that asked for study tools.
    std::optional<QString> requestId{};
    // The learner dismissed the line about the requested tools.
    std::optional<bool> outputsDismissed{};

    bool operator==(const OnboardingMaterialFile&) const = default;
};

} // namespace sorvel
