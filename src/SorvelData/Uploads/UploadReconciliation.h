#pragma once

#include "SorvelData/Uploads/DurableUploadRecord.h"

#include <QList>
#include <QString>

namespace sorvel {

class BackgroundUploadManager;

// One pass of the upload manager over the active user's journal: accepted records are cleaned up
// again and purged a day after their receipt; cancels are settled on the server; a source that is
// gone blocks its upload (unless this process is still staging it); staged records are admitted;
// open ones are read back from the server (an expired one admitted again, a known one taking the
// server's parts), given a credential when they lost theirs, and their parts no live task carries
// are sent again. A call during a pass returns at once and the pass goes round once more.
class UploadReconciliation {
public:
    static void run(BackgroundUploadManager& manager);

private:
    static void pass(BackgroundUploadManager& manager, const QList<DurableUploadRecord>& records);
};

} // namespace sorvel
