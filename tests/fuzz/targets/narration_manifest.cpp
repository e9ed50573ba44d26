// The narration cache's manifest of a plan task, any bytes, either found in the cache (even first
// byte) or downloaded into it (odd): a cached manifest that decodes is what is read; one that does
// not is removed and the download replaces it; a download that does not decode fails with an error
// of ours, never otherwise; what is read is stored and read back equal. File names made from the
// server's texts keep to the safe characters and to their length.
#include "FeatureFuzzSupport.h"

#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Plan/PlanTaskNarration.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"

#include <QFile>

using namespace sorvel;

namespace {

const QByteArray served = R"({"artifactId":"a1","subjectId":"s1","taskId":"t1","specHash":"h","title":"Cells",)"
                          R"("source":{"fileHash":"f","pageIndices":[0,1]},)"
                          R"("audio":{"storagePath":"n/a1.wav","format":"wav","sampleRateHz":24000,"channels":1,"totalDurationMs":1200},)"
                          R"("segments":[],"generatedAt":"2026-03-05T09:00:00Z"})";

class Server final : public UrlFetching {
public:
    Reply get(const QUrl&) override { return {200, body}; }
    QByteArray body;
};

std::optional<PlanTaskNarrationManifest> decoded(const QByteArray& bytes)
{
    try {
        return json::decodeBytes<PlanTaskNarrationManifest>(bytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    static const auto server = std::make_shared<Server>();
    static const ReadingNarrationCache cache(fuzz::scratchFolder(), server);
    static const std::optional<PlanTaskNarrationManifest> fromServer = decoded(served);
    if (size == 0)
        return 0;
    const bool cachedInput = data[0] % 2 == 0;
    const QByteArray bytes = fuzz::bytes(data + 1, size - 1);
    const QString file = fuzz::scratchFolder() + QStringLiteral("/a1-m1.json");
    {
        // A download replaces the file; a cached input is written in its place.
        QFile cached(file);
        if (cachedInput ? !cached.open(QIODevice::WriteOnly | QIODevice::Truncate) || cached.write(bytes) != bytes.size()
                        : cached.exists() && !cached.remove())
            std::abort();
    }
    server->body = cachedInput ? served : bytes;
    const std::optional<PlanTaskNarrationManifest> fromInput = decoded(bytes);
    std::optional<PlanTaskNarrationManifest> read;
    try {
        read = cache.loadManifest(file, QUrl(QStringLiteral("https://storage.example/m.json")));
    } catch (const Error&) {
        FUZZ_CHECK(!cachedInput && !fromInput);
    }
    if (cachedInput)
        FUZZ_CHECK(read == (fromInput ? fromInput : fromServer));
    else if (read)
        FUZZ_CHECK(read == fromInput);
    if (read)
        FUZZ_CHECK(fuzz::survivesJson(*read));

    const QString name = ReadingNarrationCache::safeName(QString::fromUtf8(bytes));
    FUZZ_CHECK(name.size() <= 100 && name == ReadingNarrationCache::safeName(QString::fromUtf8(bytes)));
    for (const QChar c : name)
        FUZZ_CHECK(c.isLetterOrNumber() ? c.unicode() < 128 : (c == u'.' || c == u'_' || c == u'-'));
    return 0;
}
