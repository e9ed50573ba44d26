// HTTPError from a status and a reply body: the first two bytes are the status (0-65535), the rest
// is the body. Making the error and reading every accessor never fails, and what they report holds
// together.
#include "FuzzSupport.h"

#include "SorvelData/Rest/HTTPError.h"
#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    if (size < 2)
        return 0;
    const qint64 status = data[0] | data[1] << 8;
    const QByteArray body = fuzz::bytes(data + 2, size - 2);

    const HTTPError error = HTTPError::fromResponse(status, body);
    FUZZ_CHECK(error.statusCode == status);
    FUZZ_CHECK(error.httpResponseBody() == body);
    FUZZ_CHECK(!error.description().isEmpty());
    FUZZ_CHECK(text::graphemeCount(error.message) <= 200);

    if (const auto server = error.serverMessage()) {
        FUZZ_CHECK(server->first == status && status >= 400);
        FUZZ_CHECK(!server->second.isEmpty() && server->second == text::trimmed(server->second));
    }
    if (const auto remaining = error.restartLimitRemaining())
        FUZZ_CHECK(status == 409 && remaining->restartsRemaining >= 0);
    if (error.restartsRemaining)
        FUZZ_CHECK(*error.restartsRemaining >= 0);
    if (error.isQuizSpecSupersededRestart())
        FUZZ_CHECK(status == 410 && error.retryable == false && error.preserveAttempt == true);
    if (const auto retryable = error.plannerMutationInProgressRetryable(); retryable && *retryable)
        FUZZ_CHECK(status == 503 && error.code == HTTPError::plannerMutationInProgressCode);
    (void)error.quizAttemptConflict();

    // The same body without a status, as a transport-level error would carry it.
    const HTTPError bare(QStringLiteral("failed"), std::nullopt, body);
    FUZZ_CHECK(!bare.serverMessage() && !bare.restartLimitRemaining());
    FUZZ_CHECK(bare.code == error.code && bare.attemptConflict == error.attemptConflict);
    return 0;
}
