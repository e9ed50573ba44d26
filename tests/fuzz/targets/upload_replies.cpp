// The upload replies over any bytes: the chunked session, the uploads API's replies and the
// finished-upload reply either decode or fail with their own errors, never otherwise; what decodes
// keeps its promises (part URLs with a scheme, parts that add up to the file, a trimmed non-blank
// hash and name) and the typed records written back read the same.
#include "FuzzSupport.h"

#include "SorvelData/APIs/ChunkedUploadAPI.h"
#include "SorvelData/APIs/UploadsAPI.h"
#include "SorvelDomain/Core/SorvelError.h"

using namespace sorvel;

namespace {

template <class Record>
std::optional<Record> decoded(const QByteArray& bytes)
{
    try {
        return json::decodeBytes<Record>(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

template <class Record>
void roundTrips(const QByteArray& bytes)
{
    if (const auto record = decoded<Record>(bytes))
        FUZZ_CHECK(fuzz::survivesJson(*record));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);

    if (const auto session = decoded<ChunkedUploadAPI::Session>(bytes)) {
        for (auto it = session->partUrls.value_or(QMap<qint64, QUrl>()).cbegin();
             session->partUrls && it != session->partUrls->cend(); ++it)
            FUZZ_CHECK(it.value().isValid() && !it.value().scheme().isEmpty());
        if (session->partSize > 0 && session->partSize < (qint64(1) << 40)) {
            const qint64 fileSize = session->partSize * 3 + 1;
            const qint64 count = ChunkedUploadAPI::partCount(fileSize, session->partSize);
            qint64 total = 0;
            for (qint64 part = 0; part < count && part < 8; ++part)
                total += ChunkedUploadAPI::partLength(part, fileSize, session->partSize);
            FUZZ_CHECK(count == 4 && total == fileSize);
        }
    }
    roundTrips<UploadsAPI::ChaptersResponseDTO>(bytes);
    // Free-form metadata keeps whole numbers and doubles apart, so it is read, not round-tripped.
    decoded<UploadsAPI::OutlinesResponseDTO>(bytes);
    roundTrips<UploadsAPI::PdfUrlResponseDTO>(bytes);
    roundTrips<UploadsAPI::SemanticSearchResponseDTO>(bytes);
    decoded<UploadsAPI::PreparationResponse>(bytes);
    decoded<UploadsAPI::RetryPreparationResponse>(bytes);
    decoded<UploadsAPI::QuestionBankModeBody>(bytes);

    try {
        const UploadedPdf uploaded = UploadedPdfResponseDecoder::decode(bytes, QStringLiteral("fallback.pdf"));
        FUZZ_CHECK(!uploaded.fileHash.isEmpty() && uploaded.fileHash == uploaded.fileHash.trimmed());
        FUZZ_CHECK(!uploaded.fileName.isEmpty() && uploaded.fileName == uploaded.fileName.trimmed());
    } catch (const SorvelError& error) {
        FUZZ_CHECK(error.errorCase() == SorvelError::Case::validation);
    }
    return 0;
}
