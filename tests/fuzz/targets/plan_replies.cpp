// Every other planner reply the plan API reads, over the same JSON input: decoding is all or
// nothing and gives the same value twice; a study focus that reads is written and read back
// unchanged; the refusal-body readers never fail on any bytes.
#include "FuzzSupport.h"

#include "SorvelData/APIs/PlanAPI.h"
#include "SorvelData/Wire/PlanWire.h"
#include "SorvelDomain/Progress/StudyFocuses.h"

using namespace sorvel;

namespace {

template <class Reply>
void decodesTheSameTwice(const QJsonValue& value)
{
    std::optional<Reply> reply;
    try {
        reply = Reply::fromJson(value);
    } catch (const DecodingError&) {
        return;
    }
    FUZZ_CHECK(Reply::fromJson(value) == *reply);
}

template <class... Replies>
void decodeEach(const QJsonValue& value)
{
    (decodesTheSameTwice<Replies>(value), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QByteArray bytes = fuzz::bytes(data, size);
    SourceScheduleIssues::codesOf(bytes);
    NotFoundWire::reportsAbsence(bytes);
    const std::optional<QJsonValue> value = json::parse(bytes);
    if (!value)
        return 0;
    decodeEach<ActivitySettlementWire, AssessmentAdmissionWire, AssessmentFinalizeWire, SectionStructureWire,
               SectionScheduleReplyWire, SourceScheduleReplyWire, SourceScheduleIssues, NotFoundWire>(*value);
    try {
        const auto done = PlanAPI::DoneTodayWire::fromJson(*value);
        for (const DoneTodayItem& item : done.items)
            FUZZ_CHECK(!item.completionReference(QStringLiteral("s")) || item.id() == item.completionEventId);
    } catch (const DecodingError&) {
    }
    try {
        const StudyFocuses focuses = StudyFocuses::fromJson(*value);
        FUZZ_CHECK(StudyFocuses::fromJson(*value) == focuses);
        for (const StudyFocus& focus : focuses.focuses)
            FUZZ_CHECK(StudyFocus::fromJson(json::parseOrThrow(json::toCompactJson(focus.toJson()))) == focus);
    } catch (const DecodingError&) {
        FUZZ_CHECK(!value->isObject());
    }
    return 0;
}
