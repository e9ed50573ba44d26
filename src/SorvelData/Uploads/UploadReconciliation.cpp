/*
 * Brings the stored uploads back in line with the server and the running transfers. run claims the
 * pass in one actor step, works through the records outside that step, and gives the claim back in
 * a last one. The records are copies read at the start, so pass changes them through journal
 * updates and goes on with the record an update returns. Uploads that can continue are handed to
 * the manager's advance.
 */
#include "SorvelData/Uploads/UploadReconciliation.h"

#include "SorvelData/Uploads/BackgroundUploadManager.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelData/Uploads/UploadStagingStore.h"
#include "SorvelDomain/Foundation/Clock.h"

namespace sorvel {

namespace {

using Phase = DurableUploadRecord::Phase;

} // namespace

void UploadReconciliation::run(BackgroundUploadManager& m)
{
    struct Start {
        QString userId;
        QList<DurableUploadRecord> records;
    };
    const auto start = m.actor_.run([&]() -> std::optional<Start> {
        if (m.reconciling_) {
            // Not run twice at once, and not lost either: the pass goes round once more at its end.
            m.reconcileAgain_ = true;
            return std::nullopt;
        }
        if (!m.session_) {
            m.publishSnapshots();
            return std::nullopt;
        }
        const DurableUploadJournalRead read = m.journal_->readJobs(m.session_->userId);
        // The claim is not set yet, so a call after the unlock can start a pass.
        if (read.kind == DurableUploadJournalRead::Kind::waitingForUnlock) {
            m.publishSnapshots();
            return std::nullopt;
        }
        m.reconciling_ = true;
        return Start{m.session_->userId, read.records};
    });
    if (!start)
        return;
    // Held back until the claim is released. If it escaped here, reconciling_ would stay true and
    // each later call would only ask for another round.
    std::exception_ptr failure;
    try {
        pass(m, start->records);
    } catch (...) {
        failure = std::current_exception();
    }
    m.actor_.run([&] {
        // However many calls came in during the pass, one more round follows. A change of user
        // needs one too, because these records belong to the earlier user.
        const bool again = std::exchange(m.reconcileAgain_, false);
        if (!m.isActiveUser(start->userId) || again)
            m.spawnFlow([](BackgroundUploadManager& self) { self.reconcileUploads(); });
        m.publishSnapshots();
        m.reconciling_ = false;
    });
    if (failure)
        std::rethrow_exception(failure);
}

void UploadReconciliation::pass(BackgroundUploadManager& m, const QList<DurableUploadRecord>& records)
{
    using StatusReadEnd = BackgroundUploadManager::StatusReadEnd;
    using StatusReadOpen = BackgroundUploadManager::StatusReadOpen;
    const QList<DurableUploadTaskHandle> live = m.liveTasks();
    const QDateTime now = m.clock_->now();
    for (const DurableUploadRecord& record : records) {
        if (record.phase != Phase::accepted)
            continue;
        // A record without a receipt has no age to measure, so it is cleaned up but not purged.
        if (record.receipt && record.receipt->acceptedAt.secsTo(now) > BackgroundUploadManager::acceptedRecordLifetimeSeconds) {
            m.journal_->remove(record);
        } else {
            // The clean-up after acceptance again: a run that ended between the two left it undone.
            m.journal_->deleteParts(record);
            m.credentialStore()->deleteCredential(durableUploadIdText(record.uploadId));
        }
    }
    for (const DurableUploadRecord& record : records)
        if (record.phase == Phase::cancelled)
            m.cancelOnServer(record.uploadId);

    for (const DurableUploadRecord& record : records) {
        if (record.isTerminal())
            continue;
        enum class Source { present, missing, stagingHere };
        const Source source = m.actor_.run([&] {
            // A record this process is still staging has no copy yet; one left by an earlier run does.
            if (m.stagingNow_.contains(record.uploadId))
                return Source::stagingHere;
            if (m.staging_->sourceExists(record))
                return Source::present;
            m.journal_->update(record.uploadId, [&](DurableUploadRecord& r) {
                // The journal may have moved on since the records were read, so the check is made
                // again on the stored record: one that has ended, has another source path or is
                // being staged is not blocked.
                if (!r.isTerminal() && r.relativePath == record.relativePath && !m.stagingNow_.contains(r.uploadId)) {
                    r.phase = Phase::blocked;
                    r.blocker = BackgroundUploadManager::blockerForServerError(
                        std::make_exception_ptr(UploadStagingFailure(UploadStagingError::sourceUnreadable)));
                }
            });
            m.publishSnapshots();
            return Source::missing;
        });
        if (source != Source::present || record.phase == Phase::preparing)
            continue;
        // A staged record goes straight to admission, with no status read first. If that gives
        // nothing, it is left as it is for this pass.
        if (record.phase == Phase::staged) {
            if (const auto admitted = m.admit(record))
                m.advance(*admitted);
            continue;
        }
        DurableUploadRecord current = record;
        const BackgroundUploadManager::StatusRead read = m.readStatus(record);
        // Any other end falls through, and the upload goes on from the journal's own record.
        if (const auto* end = std::get_if<StatusReadEnd>(&read); end && *end == StatusReadEnd::settled)
            continue;
        if (const auto* open = std::get_if<StatusReadOpen>(&read)) {
            if (open->status.state == QLatin1String("expired")) {
                const auto admitted = m.admit(record);
                if (!admitted)
                    continue;
                current = *admitted;
            } else {
                const DurableUploadStatus status = open->status;
                current = m.journal_->update(record.uploadId, [&](DurableUploadRecord& r) {
                                if (status.partSize > 0)
                                    r.partSize = status.partSize;
                                // The server's list wins: with {0, 1, 2} in the journal and {0, 2}
                                // from the server, part 1 is no longer confirmed.
                                r.confirmedParts = status.receivedParts;
                            }).value_or(record);
            }
        }
        // Tested after the status is taken over, so a blocked upload still has its confirmed parts
        // refreshed.
        if (current.phase == Phase::blocked || current.isTerminal())
            continue;
        // The account name alone is not enough: an in-memory store is empty after a restart, so
        // the credential itself is looked up.
        const bool hasCredential =
            current.credentialAccount && m.credentialStore()->readCredential(*current.credentialAccount).has_value();
        if (!hasCredential)
            current = m.admit(current).value_or(current);
        // Part numbers repeat between uploads, hence the match on the upload id. If parts 3 and 4
        // are marked submitted and only 4 has a live task, 3 is to be sent again.
        QSet<qint64> liveParts;
        for (const DurableUploadTaskHandle& handle : live)
            if (handle.uploadId == current.uploadId)
                liveParts.insert(handle.part);
        current = m.journal_->update(current.uploadId, DurableUploadUpdates::keepLiveSubmissions(liveParts)).value_or(current);
        m.advance(current);
    }
}

} // namespace sorvel
