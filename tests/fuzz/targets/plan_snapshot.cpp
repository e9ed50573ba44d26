// The plan snapshot and task ids over any input: an even first byte reads the rest as a snapshot
// (JSON), which written back reads the same, and which reads from the bytes (through a parsed tree)
// exactly as from Qt's value, errors included; an odd one reads it as two task ids (UTF-16, split
// at the first line feed), whose keys are trimmed, composed and few, and whose matching is
// symmetric and reflexive.
#include "FuzzSupport.h"

#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"
#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

namespace {

void snapshot(const QByteArray& bytes)
{
    const std::optional<QJsonValue> value = json::parse(bytes);
    std::optional<SubjectPlanSnapshot> fromBytes;
    QString bytesError;
    try {
        fromBytes = json::decodeBytes<SubjectPlanSnapshot>(bytes);
    } catch (const DecodingError& error) {
        bytesError = error.description();
    }
    if (!value) {
        FUZZ_CHECK(!json::Tree::parse(bytes));
        FUZZ_CHECK(!fromBytes);
        return;
    }
    std::optional<SubjectPlanSnapshot> read;
    try {
        read = SubjectPlanSnapshot::fromJson(*value);
    } catch (const DecodingError& error) {
        FUZZ_CHECK(!fromBytes && bytesError == error.description());
        return;
    }
    FUZZ_CHECK(fromBytes == read);
    FUZZ_CHECK(fuzz::survivesJson(*read));
    FUZZ_CHECK(SubjectPlanSnapshot::fromJson(read->toJson()) == *read);
}

void checkKeys(const QString& id)
{
    const PlanTaskIdentityKeys keys = PlanTaskIdentity::parse(id);
    FUZZ_CHECK(keys.isEmpty() == text::trimmed(id).isEmpty());
    FUZZ_CHECK(keys.size() <= 4);
    for (const QString& form : keys.forms()) {
        FUZZ_CHECK(!form.isEmpty());
        FUZZ_CHECK(form == form.normalized(QString::NormalizationForm_C));
        FUZZ_CHECK(PlanTaskIdentity::idsMatch(form, id));
    }
    if (!keys.isEmpty())
        FUZZ_CHECK(PlanTaskIdentity::idsMatch(id, id));
}

void identities(const QString& text)
{
    const qsizetype split = text.indexOf(u'\n');
    const QString a = split < 0 ? text : text.left(split);
    const QString b = split < 0 ? QString() : text.mid(split + 1);
    checkKeys(a);
    checkKeys(b);
    FUZZ_CHECK(PlanTaskIdentity::idsMatch(a, b) == PlanTaskIdentity::idsMatch(b, a));
    FUZZ_CHECK(PlanTaskIdentity::idsMatch(a, b)
               == !PlanTaskIdentity::isDisjoint(PlanTaskIdentity::parse(a), PlanTaskIdentity::parse(b)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    if (data[0] & 1)
        identities(fuzz::utf16(data + 1, size - 1));
    else
        snapshot(fuzz::bytes(data + 1, size - 1));
    return 0;
}
