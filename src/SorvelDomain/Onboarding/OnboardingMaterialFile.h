#pragma once

#include "SorvelDomain/Foundation/JsonUuid.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace sorvel {

// A study file the learner picked, as the client keeps it while the file is copied, uploaded and
// read by the server. The onboarding draft and the upload session store this form; absent
// optionals are left out, and an absent flag is not the same as false.
struct OnboardingMaterialFile {
    // Made when the file is picked; written in upper case, read in either.
    QUuid id{};
    // The last path component of the picked file.
    QString fileName{};
    // The client's own copy.
    QUrl localURL{};
    // 0 when the size could not be read.
    qint64 byteCount = 0;
    // The content hash the server knows the file by, once known.
    std::optional<QString> fileHash{};
    // The upload request that carries the file.
    std::optional<QString> requestId{};
    // Flags of the upload flow, carried only.
    std::optional<bool> outputsDismissed{};
    std::optional<bool> membershipConfirmed{};
    // What the server's extraction read from the file.
    std::optional<QString> extractedSubject{};
    std::optional<QString> examName{};

    static OnboardingMaterialFile fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const OnboardingMaterialFile&) const = default;
};

size_t qHash(const OnboardingMaterialFile& file, size_t seed = 0);

} // namespace sorvel
