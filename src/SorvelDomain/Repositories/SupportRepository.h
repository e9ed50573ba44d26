#pragma once

#include "SorvelDomain/Diagnostics/SupportRecords.h"

#include <QString>

namespace sorvel {

// The learner's conversation with support. Every operation may block and throws the
// implementation's error; never call it on the GUI thread.
class SupportRepository {
public:
    virtual ~SupportRepository() = default;

    virtual SupportSnapshot fetchThread() = 0;
    virtual SupportSendResult sendMessage(const QString& text) = 0;
    // Marks the thread as read by the learner.
    virtual void markRead() = 0;
};

} // namespace sorvel
