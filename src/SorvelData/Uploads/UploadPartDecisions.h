#pragma once

#include "SorvelData/Uploads/BackgroundUploadTransport.h"
#include "SorvelData/Uploads/DurableUploadAPI.h"
#include "SorvelData/Uploads/DurableUploadRecord.h"
#include "SorvelDomain/Core/BuildConfig.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <exception>
#include <optional>

namespace sorvel {

class RandomSource;

// What to do once a part upload has finished.
struct UploadPartAction {
    enum class Kind { retry, blocked, confirmed, reconcile, cancelled };
    Kind kind = Kind::confirmed;
    // retry: seconds to wait.
    double delay = 0;
    std::optional<DurableUploadRecord::Blocker> blocker{};

    static UploadPartAction retryAfter(double seconds) { return {Kind::retry, seconds, std::nullopt}; }
    static UploadPartAction blockedBy(DurableUploadRecord::Blocker blocker) { return {Kind::blocked, 0, std::move(blocker)}; }
    static UploadPartAction of(Kind kind) { return {kind, 0, std::nullopt}; }
    bool operator==(const UploadPartAction&) const = default;
};

// The upload manager's decisions, pure apart from the random draw: what a part's outcome and a
// server error mean, the back-off, what an admission changes in a record, and where a part goes.
struct UploadPartDecisions {
    // The longest a server's Retry-After is waited; a shorter one than the shortest takes the back-off.
    static constexpr double longestRetryAfterSeconds = 3600;
    static constexpr double shortestRetryAfterSeconds = 1;

    static DurableUploadRecord::Blocker blockerForServerError(const std::exception_ptr& error);
    static UploadPartAction partAction(const DurableUploadPartOutcome& outcome, qint64 retryCount, bool signedURL,
                                       RandomSource& random);
    // A factor uniformly drawn from [0.8, 1.2], both ends included.
    static double jitter(RandomSource& random);
    // min(2 x 2^min(n, 6), 120) seconds, times the jitter.
    static double backoffSeconds(qint64 n, RandomSource& random);
    // The record changes of one finished part.
    static void recordPartOutcome(DurableUploadRecord& record, const DurableUploadPartOutcome& outcome,
                                  const UploadPartAction& action, const QDateTime& now);
    // Server part URLs that are not https (or loopback http in a development build) are dropped, so
    // those parts go through the uploads service.
    static void applyAdmission(DurableUploadRecord& record, const DurableUploadAdmission& admission, const BuildConfig& config);
    static DurableUploadPartRequest makePartRequest(qint64 part, const QString& partFile, const DurableUploadRecord& record,
                                                    const QUrl& uploadsBaseURL, const QString& fileHash,
                                                    const std::optional<QString>& credential);
    // Whether the admission is for this record as asked: its id, and the same kind of source.
    static bool admissionMatches(const DurableUploadAdmission& admission, const DurableUploadRecord& record);
    static DurableUploadRecord::Receipt recordReceipt(const DurableUploadReceipt& receipt);
    static std::optional<qint64> httpStatus(const std::exception_ptr& error);
    static std::optional<QString> httpMessage(const std::exception_ptr& error);
};

} // namespace sorvel
