/*
 * Turns what came back from the server or the transport into changes of an upload record, with no
 * I/O of its own. A finished part goes through partAction, which picks an action from the outcome
 * and the retry count; recordPartOutcome then writes that action into the record. applyAdmission
 * stores the part URLs that makePartRequest later looks up. Retries and reconciles raise the same
 * retryCount, and a confirmed part sets it back to 0.
 */
#include "SorvelData/Uploads/UploadPartDecisions.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/TransferURLPolicy.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelData/Uploads/UploadStagingStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

using Phase = DurableUploadRecord::Phase;
using Blocker = DurableUploadRecord::Blocker;
using Kind = UploadPartAction::Kind;

QString uploadsText(const char* text) { return QCoreApplication::translate("Uploads", text); }

} // namespace

DurableUploadRecord::Receipt UploadPartDecisions::recordReceipt(const DurableUploadReceipt& receipt)
{
    return {receipt.acceptedAt, receipt.fileHash, receipt.fileName};
}

std::optional<qint64> UploadPartDecisions::httpStatus(const std::exception_ptr& error)
{
    std::optional<qint64> status;
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* http = dynamic_cast<const HTTPError*>(&failure))
            status = http->statusCode;
    });
    return status;
}

std::optional<QString> UploadPartDecisions::httpMessage(const std::exception_ptr& error)
{
    std::optional<QString> message;
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* http = dynamic_cast<const HTTPError*>(&failure))
            message = http->message;
    });
    return message;
}

bool UploadPartDecisions::admissionMatches(const DurableUploadAdmission& admission, const DurableUploadRecord& record)
{
    // Two absent source kinds compare equal and match, while an admission without an upload id
    // never does.
    const std::optional<QString> wanted =
        record.intent.sourceKind ? std::optional(toRaw(*record.intent.sourceKind)) : std::nullopt;
    return admission.uploadId && *admission.uploadId == record.uploadId && admission.sourceKind == wanted;
}

void UploadPartDecisions::recordPartOutcome(DurableUploadRecord& r, const DurableUploadPartOutcome& outcome,
                                                const UploadPartAction& action, const QDateTime& now)
{
    if (r.isTerminal())
        return;
    // Taken out before the action is looked at, so a cancelled or blocked part does not stay
    // listed as submitted.
    r.submittedParts.remove(outcome.part);
    switch (action.kind) {
    case Kind::retry:
        ++r.retryCount;
        ++r.attempt;
        r.earliestRetryAt = now.addMSecs(qint64(action.delay * 1000));
        break;
    case Kind::confirmed:
        r.confirmedParts.insert(outcome.part);
        r.retryCount = 0;
        r.earliestRetryAt.reset();
        // A part still on its way when the upload was blocked does not lift the block: the learner does.
        if (r.phase != Phase::blocked)
            r.blocker.reset();
        break;
    case Kind::reconcile: {
        // Parts sent together can expire together: of two parts sent in attempt 3, the first to
        // come back expired moves the record to attempt 4, and the second, with 3 < 4, raises no
        // counter and keeps the credential account.
        const bool expired = outcome.authorizationExpired();
        if (expired && outcome.attempt < r.attempt)
            break; // the expiry of an attempt already replaced
        ++r.attempt;
        ++r.retryCount;
        // Without an account name the reconciliation pass finds no credential and asks for a new
        // admission.
        if (expired || outcome.statusCode == 401)
            r.credentialAccount.reset();
        break;
    }
    case Kind::blocked:
        r.phase = Phase::blocked;
        r.blocker = action.blocker;
        break;
    case Kind::cancelled: break;
    }
}

Blocker UploadPartDecisions::blockerForServerError(const std::exception_ptr& error)
{
    std::optional<Blocker> blocker;
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* staging = dynamic_cast<const UploadStagingFailure*>(&failure)) {
            // The other staging errors, such as a source that changed while a part was cut, ask
            // for the file again.
            if (staging->kind() == UploadStagingError::insufficientStorage)
                blocker = Blocker{uploadsText("Not enough space on this device to prepare the file."), DurableUploadRepair::freeStorage};
            else
                blocker = Blocker{uploadsText("That file could not be read. Add it again."), DurableUploadRepair::replaceFile};
        } else if (const auto* sorvel = dynamic_cast<const SorvelError*>(&failure);
                   sorvel && sorvel->errorCase() == SorvelError::Case::unauthorized) {
            blocker = Blocker{uploadsText("Sign in to finish this upload."), DurableUploadRepair::signIn};
        } else if (const auto* http = dynamic_cast<const HTTPError*>(&failure)) {
            blocker = Blocker{http->message, DurableUploadRepair::retry};
        } else {
            blocker = Blocker{errorDescription(failure), DurableUploadRepair::retry};
        }
    });
    // Covers the case where the lambda set nothing, so the caller gets a blocker either way.
    return blocker.value_or(Blocker{uploadsText("This upload stopped. Try again."), DurableUploadRepair::retry});
}

double UploadPartDecisions::jitter(RandomSource& random)
{
    constexpr quint64 top = quint64(1) << 53;
    // There are 2^53 + 1 possible values; the top one is returned as 1.2 directly. k = 0 gives 0.8
    // and k = 2^52 gives about 1.0.
    const quint64 k = random.next64() % (top + 1);
    if (k == top)
        return 1.2;
    return 0.8 + 0.3999999999999999 * double(k) * std::ldexp(1.0, -53);
}

double UploadPartDecisions::backoffSeconds(qint64 n, RandomSource& random)
{
    // n = 3 gives 2 x 8 = 16 seconds before the jitter; n = 6 gives 128, cut to 120, so that wait
    // lies between 96 and 144 seconds. The clamp also keeps the shift valid for a negative or very
    // large n.
    const qint64 exponent = std::clamp<qint64>(n, 0, 6);
    const double base = std::min(2.0 * double(qint64(1) << exponent), 120.0);
    return base * jitter(random);
}

UploadPartAction UploadPartDecisions::partAction(const DurableUploadPartOutcome& outcome, qint64 retryCount,
                                                                        bool signedURL, RandomSource& random)
{
    const auto messageOr = [&](const char* text) { return outcome.message.value_or(uploadsText(text)); };
    // Retries of one part end at the ninth failure in a row, whatever the server said to wait:
    // a server that keeps refusing would otherwise leave the upload shown as sending for ever.
    const auto retryOrBlock = [&](std::optional<double> wait = std::nullopt) {
        // retryCount is the number before this failure: at 7 the part still waits, at 8 the upload
        // blocks.
        if (retryCount > 7)
            return UploadPartAction::blockedBy({messageOr("This upload could not finish. Try again."), DurableUploadRepair::retry});
        // The back-off is computed even when a wait is given, so a random number is drawn in both
        // cases.
        return UploadPartAction::retryAfter(wait.value_or(backoffSeconds(retryCount, random)));
    };
    // A transport error is settled before the status is looked at. Only -999 becomes cancelled,
    // which leaves the retry count alone.
    if (outcome.urlErrorCode)
        return *outcome.urlErrorCode == -999 ? UploadPartAction::of(Kind::cancelled) : retryOrBlock();
    if (!outcome.statusCode)
        return retryOrBlock();
    const int status = *outcome.statusCode;
    if (status >= 200 && status <= 299)
        return UploadPartAction::of(Kind::confirmed);
    if ((status >= 500 && status <= 599) || status == 408)
        return retryOrBlock();
    if (status == 429) {
        // The server's wait, within reason: one that is negative, no number, or under a second (a
        // "Retry-After: 0" asked again at once would loop without end) takes the back-off.
        const std::optional<double> after = outcome.retryAfterSeconds;
        // A wait of 30 is taken as it is, without jitter, 7200 becomes 3600, and 0.5 falls to the
        // back-off. All three still count towards the retry limit.
        if (after && std::isfinite(*after) && *after >= UploadPartDecisions::shortestRetryAfterSeconds)
            return retryOrBlock(std::min(*after, UploadPartDecisions::longestRetryAfterSeconds));
        return retryOrBlock();
    }
    // An expired token can arrive as a 400 that names it in the body. It has to be picked out
    // ahead of the plain 400 below, which would block and ask for the file again.
    const bool expiredToken = status == 400 && outcome.message && outcome.message->contains(QLatin1String("<Code>ExpiredToken</Code>"));
    const auto reconcileOrBlock = [&] {
        // The same limit as for retries: at 7 the upload is reconciled and recordPartOutcome can
        // raise the count to 8, where the next such failure blocks.
        if (retryCount < 8)
            return UploadPartAction::of(Kind::reconcile);
        return UploadPartAction::blockedBy({messageOr("This upload could not finish. Try again."), DurableUploadRepair::retry});
    };
    // A 403 on a request without a signed URL is not caught here; it reaches the later 403 case
    // and blocks.
    if ((status == 403 || expiredToken) && signedURL)
        return reconcileOrBlock();
    if (status == 400 || status == 413 || status == 422)
        return UploadPartAction::blockedBy({messageOr("This file could not be uploaded. Add it again."), DurableUploadRepair::replaceFile});
    if (status == 401 || status == 409)
        return reconcileOrBlock();
    if (status == 403)
        return UploadPartAction::blockedBy({messageOr("This upload could not be authorised. Add the file again."), DurableUploadRepair::replaceFile});
    // Whatever is left, such as a 404 or a redirect status, blocks but offers a retry.
    return UploadPartAction::blockedBy({messageOr("This upload stopped. Try again."), DurableUploadRepair::retry});
}

void UploadPartDecisions::applyAdmission(DurableUploadRecord& r, const DurableUploadAdmission& admission, const BuildConfig& config)
{
    // A size below 1 leaves the stored one in force. This comes before the alreadyAvailable
    // branch, which counts the parts.
    if (admission.partSize >= 1)
        r.partSize = admission.partSize;
    r.expiresAt = admission.expiresAt;
    // Replaces the set instead of adding to it, so a part the server does not list no longer
    // counts as confirmed.
    r.confirmedParts = admission.receivedParts;
    r.partUrls.reset();
    if (admission.partUrls) {
        QMap<qint64, QUrl> allowed;
        for (auto it = admission.partUrls->constBegin(); it != admission.partUrls->constEnd(); ++it)
            if (isAllowedTransferURL(it.value(), config))
                allowed.insert(it.key(), it.value());
        r.partUrls = allowed;
    }
    // Only the account name goes into the record; it is the same text reconciliation uses to
    // delete the credential.
    if (admission.credential)
        r.credentialAccount = durableUploadIdText(r.uploadId);
    // Both are needed: a receipt with another state, or "accepted" without a receipt, carries on
    // as an ordinary admission.
    if (admission.receipt && admission.state == QLatin1String("accepted")) {
        r.receipt = recordReceipt(*admission.receipt);
        r.phase = Phase::accepted;
        return;
    }
    if (admission.alreadyAvailable) {
        r.confirmedParts.clear();
        // Marks each part as confirmed, so three parts give {0, 1, 2}. With no part size yet there
        // is nothing to count by, and the set stays empty.
        if (r.partSize > 0)
            for (qint64 part = 0; part < r.partCount(); ++part)
                r.confirmedParts.insert(part);
        r.adoptedCanonicalBytes = true;
    }
    r.phase = Phase::admitted;
    r.blocker.reset();
}

DurableUploadPartRequest UploadPartDecisions::makePartRequest(qint64 part, const QString& partFile, const DurableUploadRecord& record,
                                                                  const QUrl& uploadsBaseURL, const QString& fileHash,
                                                                  const std::optional<QString>& credential)
{
    // The attempt number goes along with the request, since recordPartOutcome tells late expiries
    // apart by attempt.
    DurableUploadPartRequest request{record.uploadId, part, record.attempt, {}, partFile, credential, std::nullopt, std::nullopt};
    if (record.partUrls && record.partUrls->contains(part)) {
        request.url = record.partUrls->value(part);
        request.signedLength = record.partLength(part);
        return request;
    }
    // Also the way for a part whose server URL applyAdmission dropped. The path starts with a
    // slash, so resolved() replaces any path the base URL has.
    const QUrl url = uploadsBaseURL.resolved(QUrl(QStringLiteral("/api/upload-files/chunked/") + fileHash + QStringLiteral("/parts/")
                                                  + QString::number(part)));
    request.url = url.isValid() ? url : uploadsBaseURL;
    return request;
}

} // namespace sorvel
