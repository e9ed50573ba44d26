// The chat and tutor records over any JSON bytes: the strict records either decode or fail with
// DecodingError, the tree and Qt's values read them alike, what decodes is written and read back
// equal, and the proposal reader never fails and gives only what it promises. The message payload
// envelope either decodes or fails with DecodingError, reads a message's payload without failing,
// and what it decodes is stored and read back the same; the card dictionaries answer every reader.
#include "FeatureFuzzSupport.h"

#include "SorvelDomain/Chat/AssistantDeltaReducer.h"
#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Chat/TovoProfile.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"

using namespace sorvel;

namespace {

// Decodes straight from the bytes. Only DecodingError becomes an empty result; other exceptions
// escape and are reported.
template <class Record>
std::optional<Record> read(const QByteArray& bytes)
{
    try {
        return json::decodeBytes<Record>(bytes);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Decodes the same input by two routes, from the bytes and from Qt's parsed value. The value must
// be present, since it is dereferenced without a test; the entry point returns early when parsing
// fails.
template <class Record>
void check(const QByteArray& bytes, const std::optional<QJsonValue>& value)
{
    const std::optional<Record> fromBytes = read<Record>(bytes);
    std::optional<Record> fromQt;
    try {
        fromQt = json::decode<Record>(*value);
    } catch (const DecodingError&) {
    }
    // Comparing the optionals covers refusals as well: both routes must refuse, or both must give
    // equal records. One route accepting what the other refuses fails here.
    FUZZ_CHECK(fromBytes == fromQt);
    if (fromBytes)
        FUZZ_CHECK(fuzz::survivesJson(*fromBytes));
}

void checkProposal(const AnyCodable::Object& raw)
{
    const std::optional<ChatActionProposal> proposal = ChatActionProposal::decodeFields(raw);
    if (!proposal)
        return;
    static const QList<QString> areas{QStringLiteral("library"), QStringLiteral("subjects"), QStringLiteral("cards"),
                                      QStringLiteral("plan"), QStringLiteral("structure"), QStringLiteral("settings")};
    FUZZ_CHECK(!proposal->proposalId.isEmpty() && proposal->raw == raw);
    qsizetype last = -1;
    for (const QString& area : proposal->areas) {
        const qsizetype at = areas.indexOf(area);
        // One comparison enforces three rules: areas are known, unrepeated and in the list's
        // order. "subjects" then "plan" gives 1 then 3 and passes; a repeat gives 3 > 3 and fails;
        // an unknown name gives -1, which is never above last.
        FUZZ_CHECK(at > last);
        last = at;
    }
    for (const ChatActionProposal::Line& line : proposal->lines)
        FUZZ_CHECK(!line.tone || *line.tone == u"muted" || *line.tone == u"warning");
    const ChatMessagePayload payload{raw};
    // A payload is not older than itself, so receiving the same revision twice must not count as
    // going back.
    FUZZ_CHECK(!ChatActionProposal::isOlderRevision(payload, payload));
}

// Decodes the envelope, turns it back into a raw dictionary and reads that as a message's payload.
// The second read has no try around it, so an exception there is a finding.
void checkPayload(const QJsonValue& value)
{
    std::optional<ChatUiPayload> payload;
    try {
        payload = ChatUiPayload::fromJson(value);
    } catch (const DecodingError&) {
    }
    if (!payload)
        return;
    const AnyCodable::Object stored = payload->rawDictionary();
    const std::optional<ChatUiPayload> again = ChatUiPayload::fromMessage(ChatMessagePayload{stored});
    // Must come before the uses of again below: a failed check does not return, so again is known
    // to hold a value from here on.
    FUZZ_CHECK(again.has_value());
    if (const auto* unknown = std::get_if<ChatUiPayload::Unknown>(&payload->value)) {
        const auto* reread = std::get_if<ChatUiPayload::Unknown>(&again->value);
        // For an unknown payload only the kind is compared, not the whole value; the other kinds
        // must come back equal in full.
        FUZZ_CHECK(reread && reread->rawKind == unknown->rawKind);
    } else {
        FUZZ_CHECK(again == payload);
    }
}

// Wraps the same arbitrary object in each card type, whatever kind it claims to be, so the
// accessors must cope with missing and mistyped fields.
void checkCards(const AnyCodable::Object& raw)
{
    FUZZ_CHECK(ChatUiPayload::fromMessage(ChatMessagePayload{raw}).has_value());
    const ChatUiFileChoice choice{raw};
    for (const auto& options : {choice.options(), choice.chosenFiles()})
        for (const ChatUiFileChoice::Option& option : options)
            FUZZ_CHECK(!option.ref.fileHash.isEmpty());
    FUZZ_CHECK(choice.searchedFiles().size() == choice.chosenFiles().size());
    // A card made from a file offer must start out usable: it has an id and its state is "open".
    if (const auto card = ChatUiFileChoice::fromFileOffer(ChatMessagePayload{raw}))
        FUZZ_CHECK(!ChatUiFileChoice{*card}.id().isEmpty() && ChatUiFileChoice{*card}.state() == u"open");
    const ChatUiAssessmentProposal proposal{raw};
    FUZZ_CHECK(!proposal.tokens().isEmpty());
    for (const auto& pathway : proposal.pathwayOptions())
        FUZZ_CHECK(!pathway.id.isEmpty());
    // An implication: a proposal that resolves to nothing must have the status "preview", while a
    // preview may well resolve to something.
    FUZZ_CHECK(!proposal.resolvesToNothing() || proposal.status() == u"preview");
    proposal.items();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUpFeatures();
    // The raw bytes are kept beside the parsed value because check() needs both.
    const QByteArray bytes = fuzz::bytes(data, size);
    const std::optional<QJsonValue> value = json::parse(bytes);
    if (!value)
        return 0;

    check<ChatMessage>(bytes, value);
    check<TovoMessageRecord>(bytes, value);
    check<TovoThread>(bytes, value);
    check<TovoBootstrapResponse>(bytes, value);
    check<AssistantDeltaEvent>(bytes, value);
    check<ChatUiChoiceOption>(bytes, value);
    check<ChatUiPlanSummary>(bytes, value);
    checkPayload(*value);
    if (const auto message = read<TovoMessageRecord>(bytes))
        FUZZ_CHECK(message->makeChatMessage().id == message->id);
    // asObject() is dereferenced below without a test, so values that are not objects must be kept
    // out. The object is checked as it stands and again as the raw fields of a decoded message
    // payload.
    if (value->isObject()) {
        checkProposal(*AnyCodable::fromJson(*value).asObject());
        checkProposal(ChatMessagePayload::fromJson(*value).raw);
        checkCards(*AnyCodable::fromJson(*value).asObject());
    }
    return 0;
}
