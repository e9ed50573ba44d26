// A storage server's reply to one part of a durable upload, any status, header lines and body, as
// the transport reads it and the manager decides on it: the Retry-After the outcome keeps is a
// finite number only when the header is that number; the reply text is the body's first 512 bytes
// when they are UTF-8; every retry waits a finite time of no more than an hour, never a negative one,
// and one after many failures waits at all.
//
// Input: two bytes of status (little end first), then header lines up to an empty line, then the body.
#include "FuzzSupport.h"

#include "SorvelData/Uploads/BackgroundUploadTransport.h"
#include "SorvelData/Uploads/UploadPartDecisions.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <cmath>

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    if (size < 2)
        return 0;
    HttpReply reply;
    reply.statusCode = data[0] | data[1] << 8;
    const QByteArray rest = fuzz::bytes(data + 2, size - 2);
    const qsizetype headEnd = rest.indexOf("\r\n\r\n");
    const QByteArrayView head = QByteArrayView(rest).first(headEnd < 0 ? rest.size() : headEnd);
    reply.body = headEnd < 0 ? QByteArray() : rest.mid(headEnd + 4);
    // As the transport takes each line of a reply head: the name up to the first colon, both trimmed.
    for (const QByteArray& piece : head.toByteArray().split('\n')) {
        const QByteArrayView line = QByteArrayView(piece).trimmed();
        if (const qsizetype colon = line.indexOf(':'); colon > 0)
            reply.headers.append(line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray());
    }

    const BackgroundUploadTransport::TaskIdentity identity{QUuid(), 3, 1};
    const DurableUploadPartOutcome outcome = BackgroundUploadTransport::outcome(identity, reply, std::nullopt, QStringLiteral("failed"));
    FUZZ_CHECK(outcome.part == 3 && outcome.attempt == 1);
    FUZZ_CHECK(outcome.statusCode == (reply.statusCode > 0 ? std::optional<int>(reply.statusCode) : std::nullopt));
    if (outcome.retryAfterSeconds) {
        FUZZ_CHECK(std::isfinite(*outcome.retryAfterSeconds));
        FUZZ_CHECK(reply.headers.combinedValue("Retry-After")->toDouble() == *outcome.retryAfterSeconds);
    }
    FUZZ_CHECK(outcome.message);
    if (!reply.body.isEmpty() && *outcome.message != QLatin1String("failed"))
        FUZZ_CHECK(outcome.message->toUtf8() == reply.body.left(BackgroundUploadTransport::keptReplyBytes));

    SeededRandom random(size);
    for (const qint64 retries : {0, 7, 8, 100}) {
        for (const bool signedURL : {false, true}) {
            const UploadPartAction action = UploadPartDecisions::partAction(outcome, retries, signedURL, random);
            if (action.kind == UploadPartAction::Kind::retry) {
                FUZZ_CHECK(std::isfinite(action.delay) && action.delay >= 0);
                FUZZ_CHECK(action.delay <= UploadPartDecisions::longestRetryAfterSeconds);
                // However the server asks, a part that keeps failing is not sent again at once.
                FUZZ_CHECK(retries < 8 || action.delay > 0);
            }
        }
    }
    return 0;
}
