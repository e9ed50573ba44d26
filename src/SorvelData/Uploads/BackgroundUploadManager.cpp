/*
 * Carries each upload from a chosen file to a server receipt, keeping its progress in the journal
 * while session, live byte counts and snapshots are handled on a serial actor. A file is staged,
 * admitted by the server, cut into parts, handed to the transport and finalized, and the phase in
 * the journal record says which step comes next. Part outcomes and back-off timers re-enter
 * through that record, which is reloaded or updated conditionally because a cancel may have come
 * in between. Copying, cutting and server calls stay outside the actor's steps. activate must have
 * set a session before an upload can be enqueued.
 */
#include "SorvelData/Uploads/BackgroundUploadManager.h"

#include "SorvelData/Uploads/UploadReconciliation.h"

#include "SorvelData/Rest/TransferURLPolicy.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelData/Uploads/UploadStagingStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>

namespace sorvel {

namespace {

using Phase = DurableUploadRecord::Phase;
using Blocker = DurableUploadRecord::Blocker;
using Kind = UploadPartAction::Kind;

// "Uploads" is the translation context and so part of the lookup key: with another name, existing
// translations are no longer found and the source text is shown.
QString uploadsText(const char* text) { return QCoreApplication::translate("Uploads", text); }

// Called from catch blocks before an error is judged, so a cancelled flow ends there instead of
// being recorded as a failed server attempt.
void rethrowCancellation(const std::exception_ptr& error)
{
    if (isError<CancellationError>(error))
        std::rethrow_exception(error);
}

// A guarded provider: a request that runs after the user signed out or changed carries no token.
class ActiveUserTokenProvider final : public TokenProvider {
public:
    ActiveUserTokenProvider(std::weak_ptr<BackgroundUploadManager> manager, QString userId, std::shared_ptr<TokenProvider> user)
        : manager_(std::move(manager)), userId_(std::move(userId)), user_(std::move(user))
    {
    }
    std::optional<QString> idToken(bool forceRefresh) override
    {
        // The token is fetched before the user is checked, since the fetch may take time: if user
        // A signs out or B signs in meanwhile, the check below still sees it and A's token is
        // dropped.
        std::optional<QString> token = user_->idToken(forceRefresh);
        const auto manager = manager_.lock();
        // A manager that is already gone counts like a changed user: the request gets no token.
        if (!manager || manager->activeUserId() != userId_)
            return std::nullopt;
        return token;
    }

private:
    // Weak because the manager's session owns the API, which owns this provider; a strong pointer
    // back would form a cycle and keep the manager alive.
    std::weak_ptr<BackgroundUploadManager> manager_;
    QString userId_;
    std::shared_ptr<TokenProvider> user_;
};

} // namespace

// ---- construction and session ----

const std::shared_ptr<BackgroundUploadManager>& BackgroundUploadManager::shared()
{
    // A function-local static is built once, on first use, even with several threads calling.
    // Staging, transport and credentials are not given here, so the constructor's defaults apply,
    // among them a credential store that lives in memory until setCredentialStore replaces it.
    static const auto manager = make({.journal = std::make_shared<DurableUploadJournal>(DurableUploadJournal::defaultRoot(), Clock::system()),
                                      .clock = Clock::system(),
                                      .random = RandomSource::system()});
    return manager;
}

// Construction goes through here because the sink, the flows and the timers need a manager already
// owned by a shared_ptr, which a constructor cannot offer: shared_from_this would throw there.
std::shared_ptr<BackgroundUploadManager> BackgroundUploadManager::make(Dependencies dependencies)
{
    std::shared_ptr<BackgroundUploadManager> manager(new BackgroundUploadManager(std::move(dependencies)));
    // Last: from here on the transport's events, an earlier run's included, reach the manager.
    manager->transport_->setSink(manager);
    return manager;
}

// Dependencies left null get defaults, except the journal, which the default staging store also
// uses. Members are initialised in the order of their declaration, so journal_ must stay declared
// before staging_: d.journal has been moved from by then.
BackgroundUploadManager::BackgroundUploadManager(Dependencies d)
    : journal_(std::move(d.journal)),
      staging_(d.staging ? std::move(d.staging) : std::make_shared<UploadStagingStore>(journal_, stagingChunkBytes)),
      transport_(d.transport ? std::move(d.transport)
                             : std::make_shared<BackgroundUploadTransport>(
                                   BackgroundUploadTransport::sessionIdentifier(QCoreApplication::organizationDomain()),
                                   true)),
      clock_(d.clock ? std::move(d.clock) : Clock::system()),
      random_(d.random ? std::move(d.random) : RandomSource::system()),
      credentials_(d.credentials ? std::move(d.credentials) : std::make_shared<InMemoryUploadCredentialStore>()),
      backgroundTime_(std::make_shared<NoBackgroundTime>())
{
}

BackgroundUploadManager::~BackgroundUploadManager()
{
    // Posted progress events capture a bare this, so the actor is closed before the members they
    // touch are destroyed. Timers hold weak pointers and may still be pending here; a spawned flow
    // holds a strong one, which keeps the destructor from running until it is released.
    actor_.close();
}

// Builds the API for this user, puts the session in place in one actor step, and then reconciles
// in a flow of its own, so the caller does not wait for that work. Calling it again replaces the
// session; flows begun for another user notice at their next sessionFor or isActiveUser check.
void BackgroundUploadManager::activate(const QString& userId, const BuildConfig& config,
                                       std::shared_ptr<TokenProvider> tokenProvider, const QString& clientVersion)
{
    // Stays null when no token provider is given, so the service is then built without one.
    std::shared_ptr<TokenProvider> guarded;
    if (tokenProvider)
        guarded = std::make_shared<ActiveUserTokenProvider>(weak_from_this(), userId, std::move(tokenProvider));
    RestService rest(config, std::move(guarded), clientVersion, clock_);
    rest.random = random_;
    rest.transientRetryBackoffNanoseconds = {std::chrono::milliseconds(500), std::chrono::milliseconds(1500)};
    rest.readinessGateBackoffNanoseconds = {std::chrono::seconds(1), std::chrono::milliseconds(2500), std::chrono::seconds(5)};
    auto api = std::make_shared<const DurableUploadAPI>(std::move(rest));
    actor_.run([&] {
        session_ = Session{userId, api, config.uploadsBaseURL, config};
        {
            // activeUser_ repeats the session's user under a mutex of its own, so the token
            // provider can check it from a request's thread without a step on the actor. Both have
            // to change together, here and in deactivate.
            std::lock_guard lock(mutex_);
            activeUser_ = userId;
        }
        // Shows what the journal already holds for this user before reconciliation has asked the
        // server anything.
        publishSnapshots();
    });
    spawnFlow([](BackgroundUploadManager& self) { self.reconcileUploads(); });
}

// Ends the session but leaves the journal records and the transport's tasks alone, so a later
// activate for the same user can pick them up. With no session the published list is empty.
void BackgroundUploadManager::deactivate()
{
    actor_.run([&] {
        session_.reset();
        // Left true, it would keep publishProgress from arming its timer in the next session,
        // since the timer that clears it is cancelled.
        progressPending_ = false; // its timer ends below
        {
            std::lock_guard lock(mutex_);
            activeUser_.reset();
        }
        publishSnapshots();
    });
    actor_.cancelTimers();
}

std::optional<QString> BackgroundUploadManager::activeUserId() const
{
    std::lock_guard lock(mutex_);
    return activeUser_;
}

// Credentials in the previous store are not carried over: submitParts would find none for an
// upload admitted before the change and stop without sending.
void BackgroundUploadManager::setCredentialStore(std::shared_ptr<UploadCredentialStoring> store)
{
    std::lock_guard lock(mutex_);
    credentials_ = std::move(store);
}

std::shared_ptr<UploadCredentialStoring> BackgroundUploadManager::credentialStore() const
{
    // The pointer is copied under the lock, so a caller goes on with its store even if another is
    // set meanwhile.
    std::lock_guard lock(mutex_);
    return credentials_;
}

void BackgroundUploadManager::setBackgroundTime(std::shared_ptr<BackgroundTimeVending> vendor)
{
    std::lock_guard lock(mutex_);
    backgroundTime_ = std::move(vendor);
}

std::shared_ptr<BackgroundTimeVending> BackgroundUploadManager::backgroundTime() const
{
    std::lock_guard lock(mutex_);
    return backgroundTime_;
}

// Call it on the actor, where session_ is written. The result is a copy, so a flow can use its API
// outside the actor even after the session is replaced; after waiting on the server, check the
// user again before writing to the journal on an error.
std::optional<BackgroundUploadManager::Session> BackgroundUploadManager::sessionFor(const QString& userId) const
{
    if (!session_ || session_->userId != userId)
        return std::nullopt;
    return session_;
}

bool BackgroundUploadManager::isActiveUser(const QString& userId) const { return session_ && session_->userId == userId; }

// The strong pointer keeps the manager alive until the flow is done. Compare scheduleFlow, whose
// timers must not prolong its life.
void BackgroundUploadManager::spawnFlow(std::function<void(BackgroundUploadManager&)> flow)
{
    actor_.spawn([self = shared_from_this(), flow = std::move(flow)] { flow(*self); });
}

void BackgroundUploadManager::scheduleFlow(double seconds, std::function<void(BackgroundUploadManager&)> flow)
{
    // NaN passes through clamp unchanged and rounding it has no defined result, so a value that is
    // not finite becomes 0. Otherwise -3 gives 0, 2.5 gives 2500000000 nanoseconds, and a very
    // long delay is cut to the maximum before it could overflow the integer.
    const double bounded = std::isfinite(seconds) ? std::clamp(seconds, 0.0, longestRetryAfterSeconds) : 0.0;
    const auto delay = std::chrono::nanoseconds(qint64(std::llround(bounded * 1e9)));
    // A timer that fires after the manager is gone finds the weak pointer empty and does nothing.
    actor_.schedule(clock_, delay, [weak = weak_from_this(), flow = std::move(flow)] {
        if (const auto self = weak.lock())
            flow(*self);
    });
}

// ---- snapshots ----

QList<DurableUploadSnapshot> BackgroundUploadManager::snapshots() const { return feed_.current(); }

std::unique_ptr<DurableUploadSnapshotsSubscription> BackgroundUploadManager::snapshotsPublisher(QObject* context,
                                                                                               SnapshotsReceiver receiver)
{
    return feed_.subscribe(context, std::move(receiver));
}

void BackgroundUploadManager::publish()
{
    actor_.run([this] { publishSnapshots(); });
}

// Runs within an actor step, as it reads session_ and liveBytes_; publish is the entry for callers
// outside one. The list is rebuilt whole from the journal, so a change has to be written there
// before it can show.
void BackgroundUploadManager::publishSnapshots()
{
    // Set by every publish, not just those for progress, so a phase change also pushes back the
    // next progress update.
    lastPublish_ = clock_->uptime();
    if (!session_) {
        feed_.publish({});
        return;
    }
    const DurableUploadJournalRead read = journal_->readJobs(session_->userId);
    QList<DurableUploadSnapshot> list;
    for (const DurableUploadRecord& record : read.records) {
        // A cancelled record stays in the journal until the server has confirmed the cancel, but
        // it leaves the list at once.
        if (record.phase != Phase::cancelled)
            list.append(snapshot(record, liveBytes_.value(record.uploadId), journal_->root()));
    }
    feed_.publish(std::move(list));
}

// Limits how often byte counts cause a publish. If the last one is 30% of progressInterval ago, a
// timer is set for the remaining 70%; events until then just update liveBytes_, and the timer
// publishes the newest numbers, so the last event of a burst is not lost.
void BackgroundUploadManager::publishProgress()
{
    const auto now = clock_->uptime();
    if (!lastPublish_ || now - *lastPublish_ >= progressInterval) {
        publishSnapshots();
        return;
    }
    // One timer is enough: it reads the counts when it fires, not when it was set.
    if (progressPending_)
        return;
    progressPending_ = true;
    const auto wait = std::chrono::duration<double>(progressInterval - (now - *lastPublish_)).count();
    scheduleFlow(wait, [](BackgroundUploadManager& self) {
        self.actor_.run([&self] {
            self.progressPending_ = false;
            self.publishSnapshots();
        });
    });
}

// Takes everything it needs as arguments and touches no member state. Live bytes count towards the
// total while a part is under way, and are replaced by the confirmed size once the journal has the
// part.
DurableUploadSnapshot BackgroundUploadManager::snapshot(const DurableUploadRecord& record, const QMap<qint64, qint64>& liveBytes,
                                                        const QString& journalRoot)
{
    DurableUploadSnapshot s;
    s.uploadId = record.uploadId;
    s.setId = record.setId;
    s.requestId = record.intent.requestId;
    s.fileName = record.fileName;
    s.totalBytes = record.fileSize;
    switch (record.phase) {
    case Phase::preparing: s.phase = DurableUploadPhase::preparing; break;
    // Staged and admitted look alike to the reader of the list: nothing is being sent yet.
    case Phase::staged:
    case Phase::admitted: s.phase = DurableUploadPhase::queued; break;
    case Phase::transferring: s.phase = DurableUploadPhase::transferring; break;
    case Phase::finishing: s.phase = DurableUploadPhase::finishing; break;
    case Phase::accepted: s.phase = DurableUploadPhase::accepted; break;
    case Phase::blocked: s.phase = DurableUploadPhase::blocked; break;
    case Phase::cancelled: s.phase = DurableUploadPhase::cancelled; break;
    }
    if (record.phase == Phase::accepted) {
        s.confirmedBytes = record.fileSize;
    } else {
        const qint64 confirmed = record.confirmedBytes();
        qint64 live = 0;
        // A part that is confirmed already counts in full, so its live bytes are skipped. With
        // part 0 confirmed at 4 bytes and live counts of 4 for part 0 and 3 for part 1, the result
        // is 4 + 3 = 7, not 11.
        for (auto it = liveBytes.constBegin(); it != liveBytes.constEnd(); ++it)
            if (!record.confirmedParts.contains(it.key()))
                live += it.value();
        // A negative live sum cannot pull the figure below what is confirmed, and an excessive one
        // cannot push it past the file size.
        s.confirmedBytes = std::min(std::max(confirmed, confirmed + live), record.fileSize);
    }
    if (record.blocker) {
        s.message = record.blocker->message;
        s.repair = record.blocker->repair;
    }
    if (record.receipt)
        s.fileHash = record.receipt->fileHash;
    if (!record.relativePath.isEmpty())
        s.sourceURL = journalRoot + QLatin1Char('/') + text::safePathComponent(record.userId) + QLatin1Char('/') + record.relativePath;
    // True once as many parts are submitted as are missing: with 5 missing, 3 submitted gives
    // false and 5 gives true.
    s.handedOff = record.phase == Phase::transferring && record.submittedParts.size() >= record.missingPartIndices().size();
    return s;
}

// ---- coordinator operations ----

QUuid BackgroundUploadManager::enqueueUpload(const QString& fileURL, const QString& setId, const UploadIntent& intent,
                                             const QUuid& uploadId)
{
    // First of two actor steps around the copy. It runs on the caller's thread and the caller
    // waits through staging, admission and the first batch of parts; a missing session, a staging
    // failure or a refused admission reaches it as an exception.
    const auto started = actor_.run([&]() -> std::optional<QString> {
        if (!session_)
            throw SorvelError::unauthorized();
        // An id that is already known is left as it is: enqueuing it twice returns the same id and
        // starts no second copy.
        if (journal_->load(uploadId))
            return std::nullopt;
        // Accepts a file URL as well as a plain path.
        const QString path = fileURL.startsWith(QLatin1String("file:")) ? QUrl(fileURL).toLocalFile() : fileURL;
        QString fileName = QFileInfo(path).fileName();
        // A path that ends in a slash, such as /a/b/, has no file name.
        if (fileName.isEmpty())
            fileName = QStringLiteral("upload.pdf");
        // Saved before the copy begins, so the upload is on record as "preparing" if the process
        // ends midway.
        journal_->save(DurableUploadRecord::make(uploadId, session_->userId, setId, fileName, intent, clock_->now()));
        // Entered in the same step as the save and taken out in the step after the copy, whether
        // that succeeded or not.
        stagingNow_.insert(uploadId);
        publishSnapshots();
        return session_->userId;
    });
    if (!started)
        return uploadId;
    const QString userId = *started;

    // The copy and its hash, on this thread: never on the serial one.
    std::optional<StagedUploadSource> staged;
    // Kept instead of thrown on the spot, because the mark in stagingNow_ and the record must be
    // settled on the actor first.
    std::exception_ptr stagingError;
    try {
        staged = staging_->stage(fileURL, userId, uploadId);
    } catch (...) {
        stagingError = std::current_exception();
    }
    // An empty record means there is nothing more to do and no error to report, as when the upload
    // was cancelled during the copy.
    struct AfterStaging {
        std::optional<DurableUploadRecord> record;
        std::shared_ptr<const DurableUploadAPI> api;
    };
    const AfterStaging after = actor_.run([&]() -> AfterStaging {
        stagingNow_.remove(uploadId);
        if (stagingError) {
            // Only a record still being prepared: a cancel or removal meanwhile stays as it is, and
            // the failure it may have caused is no news to the caller.
            const Blocker blocker = blockerForServerError(stagingError);
            // Tells whether this failure changed the record. The returned record alone cannot: a
            // record blocked earlier would look the same.
            bool blocked = false;
            const auto record = journal_->update(uploadId, [&](DurableUploadRecord& r) {
                if (r.phase == Phase::preparing) {
                    r.phase = Phase::blocked;
                    r.blocker = blocker;
                    blocked = true;
                }
            });
            // The record is gone, so one is built from the ids to tell the journal whose leftovers
            // to remove.
            if (!record)
                journal_->remove(DurableUploadRecord::make(uploadId, userId, setId, QString(), intent, clock_->now()));
            publishSnapshots();
            if (!blocked)
                return AfterStaging{};
            std::rethrow_exception(stagingError);
        }
        // Stored relative to the user's folder; snapshot puts the journal's root in front again,
        // so the record does not depend on where the root lies.
        const QString relative = journal_->relativePath(userId, staged->url);
        const std::optional<DurableUploadRecord> record = journal_->update(uploadId, [&](DurableUploadRecord& r) {
            // A cancel during the copy has changed the phase. The record then keeps it, and the
            // check for "staged" below ends the call.
            if (r.phase != Phase::preparing)
                return;
            r.relativePath = relative;
            r.fileSize = staged->fileSize;
            r.fileHash = staged->fileHash;
            r.phase = Phase::staged;
        });
        if (!record) {
            // Removed while it was copied: the copy goes too.
            DurableUploadRecord removed = DurableUploadRecord::make(uploadId, userId, setId, QString(), intent, clock_->now());
            journal_->remove(removed);
        }
        publishSnapshots();
        if (!record || record->phase != Phase::staged)
            return {};
        // The user may have changed during the copy. The record stays "staged" in the journal, and
        // the caller is told there is no session.
        const auto session = sessionFor(userId);
        if (!session)
            throw SorvelError::unauthorized();
        return {record, session->api};
    });
    if (!after.record)
        return uploadId;
    const DurableUploadRecord& record = *after.record;

    DurableUploadAdmission admission;
    try {
        admission = after.api->initUpload(record, *record.fileHash);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        actor_.run([&] {
            // After a change of user the record is not touched, though the caller still gets the
            // error.
            if (!isActiveUser(userId))
                return;
            const Blocker blocker = blockerForServerError(error);
            const std::optional<qint64> status = UploadPartDecisions::httpStatus(error);
            journal_->update(uploadId, [&](DurableUploadRecord& r) {
                if (r.isTerminal())
                    return;
                r.blocker = blocker;
                // A server error such as 503 keeps the phase "staged" and just adds the message. A
                // refusal such as 413, or a failure without any HTTP status, blocks the upload.
                if (!status || *status < 500 || *status > 599)
                    r.phase = Phase::blocked;
            });
            publishSnapshots();
        });
        std::rethrow_exception(error);
    }
    // The answer does not fit this record, so the upload is dropped on both sides. The server
    // cancel is best effort: if it fails, the caller still gets the "not admitted" error and not
    // the cancel's.
    if (!UploadPartDecisions::admissionMatches(admission, record)) {
        actor_.run([&] {
            journal_->remove(record);
            publishSnapshots();
        });
        bestEffort("uploads.cancel", [&] { after.api->cancelUpload(uploadId); });
        throw DurableUploadNotAdmitted();
    }
    const BuildConfig config = actor_.run([&] { return session_ ? session_->config : BuildConfig{}; });
    // Stored before the journal shows the admission, because submitParts stops without sending
    // when it finds no credential.
    if (admission.credential)
        credentialStore()->saveCredential(*admission.credential, durableUploadIdText(uploadId));
    const std::optional<DurableUploadRecord> admitted = journal_->update(uploadId, [&](DurableUploadRecord& r) {
        // A cancel or block that came in during the request stays. The unchanged record still
        // reaches advance, which for these phases does no more than publish.
        if (!r.isTerminal() && r.phase != Phase::blocked)
            applyAdmission(r, admission, config);
    });
    if (admitted)
        advance(*admitted);
    return uploadId;
}

void BackgroundUploadManager::cancelUpload(const QUuid& uploadId)
{
    // Local state first, server afterwards: the tasks stop and the upload leaves the list in this
    // step, while the request to the server runs in a flow. The result is false for an unknown
    // upload or one that already has its receipt.
    const bool cancelled = actor_.run([&] {
        const auto record = journal_->load(uploadId);
        if (!record || record->isAcceptedWithReceipt())
            return false;
        transport_->cancelTasks(uploadId);
        // Acceptance can be written outside the actor after the load above, so the update decides
        // again on the record as it is now.
        const auto changed = journal_->update(uploadId, DurableUploadUpdates::cancelUnlessAccepted());
        liveBytes_.remove(uploadId);
        journal_->deleteParts(changed.value_or(*record));
        publishSnapshots();
        return true;
    });
    // The record stays in the journal as "cancelled" until the server has answered;
    // forgetCancelled then removes it.
    if (cancelled)
        spawnFlow([uploadId](BackgroundUploadManager& self) { self.cancelOnServer(uploadId); });
}

// Resets the record and leaves the next step to reconciliation, so a retry takes the same route as
// an upload found in the journal at sign-in. Without a record nothing happens.
void BackgroundUploadManager::retryUpload(const QUuid& uploadId)
{
    const bool found = actor_.run([&] {
        if (!journal_->update(uploadId, DurableUploadUpdates::resetForRetry()))
            return false;
        publishSnapshots();
        return true;
    });
    if (found)
        spawnFlow([](BackgroundUploadManager& self) { self.reconcileUploads(); });
}

// If the file is still being copied, enqueueUpload finds the record gone afterwards and removes
// the copy itself.
void BackgroundUploadManager::removeUpload(const QUuid& uploadId)
{
    actor_.run([&] {
        const auto record = journal_->load(uploadId);
        if (!record)
            return;
        switch (record->phase) {
        case Phase::admitted:
        case Phase::transferring:
        case Phase::finishing: return; // in flight: cancelled first, removed afterwards
        default: break;
        }
        journal_->remove(*record);
        credentialStore()->deleteCredential(durableUploadIdText(uploadId));
        liveBytes_.remove(uploadId);
        publishSnapshots();
    });
}

// ---- transport events ----

void BackgroundUploadManager::partDidSendBytes(const QUuid& uploadId, qint64 part, qint64 totalBytesSent)
{
    actor_.post([this, uploadId, part, totalBytesSent] {
        // The transport reports a running total for the part, so the value is replaced, not added
        // to. A part sent again simply starts from a low number.
        liveBytes_[uploadId][part] = totalBytesSent;
        publishProgress();
    });
}

// Writes the outcome to the journal before returning to the transport and leaves what follows,
// which may wait on the server, to a flow. A restart after this point therefore finds the outcome
// on record.
void BackgroundUploadManager::partDidFinish(const DurableUploadPartOutcome& outcome)
{
    const auto record = journal_->load(outcome.uploadId);
    // A late outcome for an upload that was removed or has ended changes nothing.
    if (!record || record->isTerminal())
        return;
    const bool signedURL = record->partUrls && record->partUrls->contains(outcome.part);
    // Decided once, from the retry count before this outcome is recorded. The same action is then
    // both written to the record and carried out, so the two cannot disagree on the delay.
    const PartAction action = partAction(outcome, record->retryCount, signedURL, *random_);
    const QDateTime now = clock_->now();
    const auto changed = journal_->update(outcome.uploadId, [&](DurableUploadRecord& r) { recordPartOutcome(r, outcome, action, now); });
    // The upload may have ended between the load and the update.
    if (!changed || changed->isTerminal())
        return;
    spawnFlow([part = outcome.part, record = *changed, action](BackgroundUploadManager& self) {
        self.applyPartAction(part, record, action);
    });
}

// After the transport has delivered its background events, the journal is compared with the actual
// state again, which moves on uploads no single outcome would.
void BackgroundUploadManager::backgroundEventsDidFinish()
{
    spawnFlow([](BackgroundUploadManager& self) { self.reconcileUploads(); });
}

// ---- admission, part requests, status ----

std::optional<DurableUploadRecord> BackgroundUploadManager::admit(const DurableUploadRecord& record)
{
    const auto session = actor_.run([&] { return sessionFor(record.userId); });
    // Without the file's hash there is nothing to ask admission for, so a record not yet staged
    // yields nothing.
    if (!session || !record.fileHash)
        return std::nullopt;
    DurableUploadAdmission admission;
    try {
        admission = session->api->initUpload(record, *record.fileHash);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        rethrowCancellation(error);
        // Answers that block the upload, as repeating the request is not expected to help. For
        // example, 409 blocks, while 401, 503 or a lost connection leaves the record unchanged for
        // a later pass.
        static const QSet<qint64> refusals{400, 403, 404, 409, 413, 422};
        const std::optional<qint64> status = UploadPartDecisions::httpStatus(error);
        if (status && refusals.contains(*status)) {
            actor_.run([&] {
                if (!isActiveUser(record.userId))
                    return;
                journal_->update(record.uploadId, DurableUploadUpdates::markBlocked(blockerForServerError(error)));
                publishSnapshots();
            });
        }
        return std::nullopt;
    }
    if (!UploadPartDecisions::admissionMatches(admission, record)) {
        // The server is told to cancel if its answer names this very upload. If it does not, that
        // happens just for a record without an expiry time.
        if ((admission.uploadId && *admission.uploadId == record.uploadId) || !record.expiresAt)
            bestEffort("uploads.cancel", [&] { session->api->cancelUpload(record.uploadId); });
        const Blocker blocker = blockerForServerError(std::make_exception_ptr(DurableUploadNotAdmitted()));
        actor_.run([&] {
            journal_->update(record.uploadId, DurableUploadUpdates::markBlocked(blocker));
            publishSnapshots();
        });
        return std::nullopt;
    }
    if (admission.credential)
        credentialStore()->saveCredential(*admission.credential, durableUploadIdText(record.uploadId));
    // Both changes go into one update, so no pass sees the new admission together with the old
    // list of submitted parts.
    return journal_->update(record.uploadId, [&](DurableUploadRecord& r) {
        applyAdmission(r, admission, session->config);
        // submitParts skips parts marked as submitted, so without this the missing ones would not
        // go out under the new admission. Parts still live in the transport are skipped there by a
        // separate check.
        r.submittedParts.clear();
    });
}

// Asks the server where an upload stands. "Settled" means the answer is final and in the journal,
// "unknown" means nothing was learned and the record is unchanged, and an open status is handed
// back for the caller to act on.
BackgroundUploadManager::StatusRead BackgroundUploadManager::readStatus(const DurableUploadRecord& record)
{
    const auto session = actor_.run([&] { return sessionFor(record.userId); });
    if (!session)
        return StatusReadEnd::unknown;
    DurableUploadStatus status;
    try {
        status = session->api->fetchStatus(record.uploadId);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        rethrowCancellation(error);
        // An error without an HTTP status gives an empty optional, which is unequal to 404, so a
        // lost connection ends up here too. Just 404 says something about the upload itself.
        if (UploadPartDecisions::httpStatus(error) != 404)
            return StatusReadEnd::unknown;
        const bool settled = actor_.run([&] {
            if (!isActiveUser(record.userId))
                return false;
            journal_->update(record.uploadId, DurableUploadUpdates::blockReplaceFile(UploadPartDecisions::httpMessage(error)));
            publishSnapshots();
            return true;
        });
        return settled ? StatusRead(StatusReadEnd::settled) : StatusRead(StatusReadEnd::unknown);
    }
    std::optional<DurableUploadRecord> changed;
    // "Accepted" without a receipt is not taken as final: it falls through and is returned as
    // open.
    if (status.state == QLatin1String("accepted") && status.receipt) {
        changed = journal_->update(record.uploadId, DurableUploadUpdates::markAccepted(UploadPartDecisions::recordReceipt(*status.receipt)));
        if (changed)
            finishAccepted(*changed);
    } else if (status.state == QLatin1String("cancelled")) {
        changed = journal_->update(record.uploadId, DurableUploadUpdates::markCancelled());
    } else if (status.state == QLatin1String("failed")) {
        changed = journal_->update(record.uploadId, DurableUploadUpdates::blockReplaceFile(status.error));
    }
    if (changed)
        return StatusReadEnd::settled;
    return StatusReadOpen{status};
}

// The second half of a cancel, run after the journal already says "cancelled". If it ends early
// because no session matches, the record stays there.
void BackgroundUploadManager::cancelOnServer(const QUuid& uploadId)
{
    const auto record = journal_->load(uploadId);
    if (!record)
        return;
    const auto session = actor_.run([&] { return sessionFor(record->userId); });
    if (!session)
        return;
    try {
        session->api->cancelUpload(uploadId);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        rethrowCancellation(error);
        // If the user changed while the request ran, its failure is not followed up, since the
        // next request would go out for someone else.
        if (!actor_.run([&] { return isActiveUser(record->userId); }))
            return;
        // A server that does not know the upload has nothing left to cancel, which is as good as
        // success. Other failures may mean the upload was finished before the cancel arrived, so
        // its status is read.
        if (UploadPartDecisions::httpStatus(error) == 404)
            forgetCancelled(uploadId);
        else
            settleAfterFailedCancel(uploadId);
        return;
    }
    forgetCancelled(uploadId);
}

void BackgroundUploadManager::forgetCancelled(const QUuid& uploadId)
{
    actor_.run([&] {
        const auto record = journal_->load(uploadId);
        // Looked up again because a retry may have reset the record while the server was being
        // asked; then it must stay.
        if (!record || record->phase != Phase::cancelled)
            return;
        journal_->remove(*record);
        credentialStore()->deleteCredential(durableUploadIdText(uploadId));
        publishSnapshots();
    });
}

// Asks for the status after a failed cancel and records a final state: the server may have
// accepted the file first, and the receipt then counts. An open state or a failed read leaves the
// record as it was.
void BackgroundUploadManager::settleAfterFailedCancel(const QUuid& uploadId)
{
    const auto api = actor_.run([&] { return session_ ? session_->api : nullptr; });
    if (!api)
        return;
    DurableUploadStatus status;
    try {
        status = api->fetchStatus(uploadId);
    } catch (...) {
        rethrowCancellation(std::current_exception());
        return;
    }
    if (status.state == QLatin1String("accepted") && status.receipt) {
        if (const auto changed = journal_->update(uploadId, DurableUploadUpdates::markAccepted(UploadPartDecisions::recordReceipt(*status.receipt))))
            finishAccepted(*changed);
    } else if (status.state == QLatin1String("cancelled")) {
        journal_->update(uploadId, DurableUploadUpdates::markCancelled());
    } else if (status.state == QLatin1String("failed")) {
        journal_->update(uploadId, DurableUploadUpdates::blockReplaceFile(status.error));
    }
}

// Turns the transport's callback into a blocking call. It can take up to 30 seconds, which is why
// submitParts calls it between its actor steps and not inside one.
QList<DurableUploadTaskHandle> BackgroundUploadManager::liveTasks()
{
    struct Answer {
        std::mutex mutex;
        std::condition_variable arrived;
        std::optional<QList<DurableUploadTaskHandle>> handles;
    };
    // Shared with the callback, since an answer may arrive after the wait has timed out and this
    // function has returned.
    auto answer = std::make_shared<Answer>();
    transport_->liveTasks([answer](QList<DurableUploadTaskHandle> handles) {
        {
            std::lock_guard lock(answer->mutex);
            answer->handles = std::move(handles);
        }
        answer->arrived.notify_all();
    });
    // A transport that is stopping answers nothing: its tasks are gone anyway.
    std::unique_lock lock(answer->mutex);
    // The condition is tested before waiting and after each wake-up, so an answer that came early
    // is not missed and a spurious wake-up does not end the wait.
    answer->arrived.wait_for(lock, std::chrono::seconds(30), [&] { return answer->handles.has_value(); });
    // No answer in time looks the same as no tasks. submitParts still leaves out parts its record
    // marks as submitted.
    return answer->handles.value_or(QList<DurableUploadTaskHandle>());
}

// ---- processing loop ----

void BackgroundUploadManager::advance(const DurableUploadRecord& record)
{
    switch (record.phase) {
    case Phase::admitted:
    case Phase::transferring:
        // Nothing missing means every part is confirmed, which leaves the closing request.
        if (!record.missingPartIndices().isEmpty())
            submitParts(record);
        else
            finalize(record);
        return;
    case Phase::finishing: finalize(record); return;
    case Phase::accepted: finishAccepted(record); return;
    // Preparing, staged, blocked and cancelled uploads are not moved on from here.
    default: publish(); return;
    }
}

// Sends one batch of missing parts in three stages: check that sending is possible, choose and
// mark the parts, then cut and submit them. The transport's outcomes call it again for the next
// batch until none is missing.
void BackgroundUploadManager::submitParts(const DurableUploadRecord& given)
{
    struct Ready {
        QUrl baseURL;
        std::optional<QString> credential;
    };
    const auto ready = actor_.run([&]() -> std::optional<Ready> {
        const auto session = sessionFor(given.userId);
        if (!session || !session->uploadsBaseURL || !given.fileHash || !given.credentialAccount)
            return std::nullopt;
        auto credential = credentialStore()->readCredential(*given.credentialAccount);
        if (!credential)
            return std::nullopt;
        // A confirmed part or a reconciliation can lead here before the back-off has ended;
        // stopping keeps it from cutting the wait short.
        if (given.earliestRetryAt && *given.earliestRetryAt > clock_->now()) {
            publishSnapshots();
            return std::nullopt;
        }
        return Ready{*session->uploadsBaseURL, std::move(credential)};
    });
    if (!ready)
        return;
    QSet<qint64> live;
    for (const DurableUploadTaskHandle& handle : liveTasks())
        if (handle.uploadId == given.uploadId)
            live.insert(handle.part);

    struct Batch {
        DurableUploadRecord record;
        QList<qint64> parts;
    };
    // Reload, choose and mark in one step, so a second pass never sends the same parts again.
    const auto batch = actor_.run([&]() -> std::optional<Batch> {
        // Loaded again, because asking for the live tasks may have taken a while and parts may
        // have been confirmed since.
        const auto record = journal_->load(given.uploadId);
        if (!record)
            return std::nullopt;
        QList<qint64> candidates;
        // With parts 2, 3, 4 and 5 missing, 2 live in the transport and 2 and 3 marked as
        // submitted, the candidates are 4 and 5.
        for (qint64 part : record->missingPartIndices())
            if (!live.contains(part) && !record->submittedParts.contains(part))
                candidates.append(part);
        if (candidates.isEmpty()) {
            publishSnapshots();
            return std::nullopt;
        }
        const QList<qint64> parts = staging_->partBatch(candidates, *record);
        // Marked before a single part is cut: a second pass that runs during the cutting then
        // leaves these parts out.
        const auto marked = journal_->update(given.uploadId, DurableUploadUpdates::markPartsSubmitted(parts));
        if (!marked || marked->isTerminal())
            return std::nullopt;
        return Batch{*marked, parts};
    });
    if (!batch)
        return;
    const std::shared_ptr<BackgroundTimeVending> time = backgroundTime();
    const qint64 token = time->beginBackgroundTime(QStringLiteral("durable-upload-enqueue"));
    // Each part goes to the transport as soon as its file is cut, so the first is on the wire while
    // the rest of the batch is cut. The next part is cut beside the one being flushed, so the disk
    // always has a part to write; parts still go to the transport in order. The first failure blocks
    // the upload and cuts nothing more: a part cut beside the failed one goes again, unless it was
    // there before.
    struct Cut {
        QString file;
        std::exception_ptr error;
        bool wasThere = false;
    };
    const auto cut = [this, &batch](qint64 part) {
        Cut c;
        const QFileInfo existing(journal_->partURL(batch->record, part));
        // A file of the full length from earlier is not this batch's to delete if a neighbouring
        // part fails. A shorter one does not count as there.
        c.wasThere = existing.isFile() && existing.size() == batch->record.partLength(part);
        try {
            c.file = staging_->stagePart(part, batch->record);
        } catch (...) {
            // Carried in the result instead of thrown, so a failure is dealt with when its part's
            // turn comes, after the earlier parts have been submitted.
            c.error = std::current_exception();
        }
        return c;
    };
    const qsizetype count = batch->parts.size();
    // Futures from std::async wait for their task when destroyed, and this queue is declared after
    // batch, so it goes first and no cut outlives the record it refers to.
    std::deque<std::future<Cut>> cuts;
    // Two cuts start at once, or one if the batch has a single part. With four parts, 0 and 1
    // start here; 2 starts when 0 is taken from the queue and 3 when 1 is, so no more than two are
    // under way.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, count); ++i)
        cuts.push_back(std::async(std::launch::async, cut, batch->parts[i]));
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 part = batch->parts[i];
        // Waits for the oldest cut, which keeps the parts in order even if a later one is done
        // sooner.
        const Cut c = cuts.front().get();
        cuts.pop_front();
        if (!c.error && i + 2 < count)
            cuts.push_back(std::async(std::launch::async, cut, batch->parts[i + 2]));
        actor_.run([&] {
            if (c.error)
                blockIfOpen(given.uploadId, blockerForServerError(c.error));
            else
                transport_->submitPart({makePartRequest(part, c.file, batch->record, ready->baseURL, *batch->record.fileHash,
                                                        ready->credential)});
        });
        if (c.error) {
            // Waits for the cut still running and deletes its file, as this loop will not submit
            // it.
            for (std::future<Cut>& pending : cuts)
                if (const Cut beside = pending.get(); !beside.error && !beside.wasThere)
                    QFile::remove(beside.file);
            break;
        }
    }
    publish();
    time->endBackgroundTime(token);
}

void BackgroundUploadManager::blockIfOpen(const QUuid& uploadId, const Blocker& blocker)
{
    // The phase is tested inside the update, so a cancel or an acceptance that came first is not
    // overwritten by the block.
    journal_->update(uploadId, [&](DurableUploadRecord& r) {
        if (!r.isTerminal()) {
            r.phase = Phase::blocked;
            r.blocker = blocker;
        }
    });
}

// Marks the upload as "finishing", sends the closing request outside the actor and records the
// result. If that brings no final answer, it schedules itself again.
void BackgroundUploadManager::finalize(const DurableUploadRecord& record)
{
    const auto session = actor_.run([&]() -> std::optional<Session> {
        const auto session = sessionFor(record.userId);
        if (!session || !record.fileHash)
            return std::nullopt;
        if (record.earliestRetryAt && *record.earliestRetryAt > clock_->now()) {
            publishSnapshots();
            return std::nullopt;
        }
        const auto finishing = journal_->update(record.uploadId, [](DurableUploadRecord& r) {
            // A cancel or block since the caller read the record stays.
            if (r.phase == Phase::admitted || r.phase == Phase::transferring || r.phase == Phase::finishing)
                r.phase = Phase::finishing;
        });
        publishSnapshots();
        // Stops before the request if the record is gone or has left the phases that lead to
        // finishing.
        if (!finishing || finishing->phase != Phase::finishing)
            return std::nullopt;
        return session;
    });
    if (!session)
        return;
    try {
        const DurableUploadFinalizeResult result = session->api->finalizeUpload(record, *record.fileHash, record.adoptedCanonicalBytes);
        std::optional<DurableUploadRecord> resulting;
        // A final state needs "accepted" with a receipt, "cancelled" or "failed". Other answers
        // leave resulting empty and are counted below like a failed request.
        if (result.state == QLatin1String("accepted") && result.receipt) {
            resulting = journal_->update(record.uploadId, DurableUploadUpdates::markAccepted(UploadPartDecisions::recordReceipt(*result.receipt)));
            if (resulting)
                finishAccepted(*resulting);
        } else if (result.state == QLatin1String("cancelled")) {
            resulting = journal_->update(record.uploadId, DurableUploadUpdates::markCancelled());
        } else if (result.state == QLatin1String("failed")) {
            resulting = journal_->update(record.uploadId, DurableUploadUpdates::blockReplaceFile(result.error));
        }
        if (resulting) {
            // finishAccepted has already published the accepted upload.
            if (resulting->phase != Phase::accepted)
                publish();
            return;
        }
    } catch (...) {
        // Errors other than a cancellation are not passed on: execution continues below, where the
        // attempt is counted.
        rethrowCancellation(std::current_exception());
    }
    // A failed attempt: counted, and tried again after the back-off until the limit, then blocked
    // rather than left "finishing" with nothing to move it.
    actor_.run([&] {
        publishSnapshots();
        const auto counted = journal_->update(record.uploadId, DurableUploadUpdates::countRetry());
        if (!counted)
            return;
        if (counted->retryCount > finalizeRetryLimit) {
            // The phase is checked again, so the limit does not turn a cancelled upload into a
            // blocked one.
            journal_->update(record.uploadId, [](DurableUploadRecord& r) {
                if (r.phase == Phase::finishing) {
                    r.phase = Phase::blocked;
                    r.blocker = Blocker{uploadsText("This upload could not finish. Try again."), DurableUploadRepair::retry};
                }
            });
            publishSnapshots();
            return;
        }
        // The count already includes this failure: a count of 1 gives back-off step 0, a count of
        // 2 gives step 1.
        const double delay = backoffSeconds(counted->retryCount - 1, *random_);
        scheduleFlow(delay, [uploadId = record.uploadId](BackgroundUploadManager& self) {
            const auto current = self.journal_->load(uploadId);
            // A cancel, block or removal during the wait has changed the stored record, and the
            // timer then does nothing.
            if (current && current->phase == Phase::finishing)
                self.finalize(*current);
        });
    });
}

// The common end for an accepted upload, whether the news came from finalize, a status read or the
// journal. The receipt must be in the journal before the call, because the snapshot published here
// is built from it.
void BackgroundUploadManager::finishAccepted(const DurableUploadRecord& record)
{
    // The parts folder is gone from its place before the snapshot says "accepted"; its bytes are
    // freed afterwards, off the serial thread, so the news does not wait for them.
    const QString setAside = actor_.run([&] {
        QString aside = journal_->setPartsAside(record);
        credentialStore()->deleteCredential(durableUploadIdText(record.uploadId));
        liveBytes_.remove(record.uploadId);
        publishSnapshots();
        return aside;
    });
    DurableUploadJournal::deletePartsSetAside(setAside);
}

// Carries out what partDidFinish decided; the outcome itself is already in the given record.
void BackgroundUploadManager::applyPartAction(qint64 part, const DurableUploadRecord& record, const PartAction& action)
{
    actor_.run([&] {
        const auto it = liveBytes_.find(record.uploadId);
        if (it != liveBytes_.end())
            it->remove(part);
    });
    switch (action.kind) {
    case Kind::retry:
        publish();
        // The record is loaded when the timer fires, so advance acts on the phase of that moment
        // and not on the one at the time of the failure.
        scheduleFlow(action.delay, [uploadId = record.uploadId](BackgroundUploadManager& self) {
            if (const auto current = self.journal_->load(uploadId))
                self.advance(*current);
        });
        return;
    case Kind::confirmed:
        // A part can still be confirmed after another part's failure has blocked the upload. It
        // counts, but no further parts are sent.
        if (record.phase == Phase::blocked)
            publish();
        else if (!record.missingPartIndices().isEmpty())
            submitParts(record);
        else
            finalize(record);
        return;
    case Kind::reconcile: reconcileUploads(); return;
    case Kind::blocked:
    case Kind::cancelled: publish(); return;
    }
}

// ---- reconciliation ----

void BackgroundUploadManager::reconcileUploads() { UploadReconciliation::run(*this); }

// Enabled unless switched off: the key is looked up first, so a preference that was never set
// gives true and a stored false gives false.
bool DurableUploadRollout::isEnabled(const UserDefaultsStore& preferences)
{
    const QString key = QString::fromLatin1(enabledKey);
    return !preferences.defaults()->object(key) || preferences.boolValue(PreferenceKey{key});
}

} // namespace sorvel
