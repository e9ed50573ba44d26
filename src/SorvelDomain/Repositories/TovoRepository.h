#pragma once

#include "SorvelDomain/Chat/TovoProfile.h"

#include <QString>

namespace sorvel {

// The learner's tutor-agent profile. Every operation may block and throws the implementation's
// error; never call it on the GUI thread.
class TovoRepository {
public:
    virtual ~TovoRepository() = default;

    virtual TovoBootstrapResponse fetchBootstrap() = 0;
    virtual TovoProfile fetchProfile() = 0;
    // Answers the stored profile.
    virtual TovoProfile updateProfile(const TovoProfileUpdate& update) = 0;
    // Answers the stored chat file-choice setting.
    virtual QString updateFileChoice(const QString& fileChoice) = 0;
};

} // namespace sorvel
