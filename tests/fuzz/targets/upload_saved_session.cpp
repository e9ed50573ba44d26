// A subject's saved upload list, any file content: decoding fails only with DecodingError and
// reads the same through the tree and through Qt's values; what decodes is written and read back
// equal, and its files come back as items that are done exactly when they have a hash.
#include "FeatureFuzzSupport.h"

#include "SorvelFeatureGeneration/Upload/UploadSavedSession.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    const QByteArray bytes = fuzz::bytes(data, size);
    std::optional<UploadSavedSession> session;
    try {
        session = json::decodeBytes<UploadSavedSession>(bytes);
    } catch (const DecodingError&) {
    }
    if (const std::optional<QJsonValue> value = json::parse(bytes)) {
        std::optional<UploadSavedSession> fromQt;
        try {
            fromQt = UploadSavedSession::fromJson(*value);
        } catch (const DecodingError&) {
        }
        FUZZ_CHECK(fromQt == session);
    }
    if (!session)
        return 0;
    FUZZ_CHECK(fuzz::survivesJson(*session));
    const QList<UploadItem> items = session->restoredItems();
    FUZZ_CHECK(items.size() == session->files.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        FUZZ_CHECK(items[i].id == session->files[i].id && items[i].fileHash == session->files[i].fileHash);
        FUZZ_CHECK((items[i].state == UploadItem::State::succeeded) == items[i].fileHash.has_value());
        FUZZ_CHECK(items[i].fileHash || items[i].message == UploadSavedSession::pausedMessage());
    }
    return 0;
}
