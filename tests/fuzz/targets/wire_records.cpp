// Every wire record over the same JSON input: a record that decodes is encoded, written as compact
// JSON and decoded again to an equal record, so what the client reads it can also send and store.
#include "FuzzSupport.h"

#include "SorvelData/Wire/AccountDTOs.h"
#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelData/Wire/QuizDTO.h"
#include "SorvelData/Wire/SetDocumentDTOs.h"
#include "SorvelData/Wire/UploadOutlineDTOs.h"
#include "SorvelDomain/Foundation/Json.h"

using namespace sorvel;

namespace {

template <class Record>
void roundTrip(const QJsonValue& value)
{
    std::optional<Record> record;
    try {
        record = Record::fromJson(value);
    } catch (const DecodingError&) {
        return;
    }
    const QByteArray written = json::toCompactJson(record->toJson());
    FUZZ_CHECK(json::decodeBytes<Record>(written) == *record);
}

template <class... Records>
void roundTripEach(const QJsonValue& value)
{
    (roundTrip<Records>(value), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const std::optional<QJsonValue> value = json::parse(fuzz::bytes(data, size));
    if (!value)
        return 0;
    roundTripEach<AccountEmailPreferencesDTO, AccountBootstrapDTO, AccountProfileDTO, AccountProfileUpdateDTO,
                  AccountSessionRegisterDTO, AccountSessionDTO, AccountTwoFactorStatusDTO,
                  AccountTwoFactorEnrollmentDTO, AccountTwoFactorConfirmDTO, AccountTwoFactorConfirmResponseDTO,
                  AccountTwoFactorDisableDTO, LongAnswerGradeDTO, FirestoreTimestampDTO, QuizSettingsDTO,
                  QuizGenerationDTO, QuizDTO, SetDocumentGenerationDTO, SetDocumentListItemDTO, SetDocumentDTO,
                  SetDocumentDTO::SourceHeadingPathDTO, CreateSetDocumentRequestDTO, UpdateSetDocumentRequestDTO,
                  UploadOutlineItemDTO, UploadOutlineItemDTO::PageRangeDTO, SemanticSearchHitDTO>(*value);
    return 0;
}
