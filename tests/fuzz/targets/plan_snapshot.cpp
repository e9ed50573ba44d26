// The plan snapshot, the planner home and task ids over any input. A first byte of 0 modulo 4
// reads the rest as a snapshot (JSON), which written back reads the same; 2 modulo 4 reads it as
// the planner home (the dashboard's cache, many fields of many records); each reads from the bytes
// (through a parsed tree, its fields found in one walk) exactly as from Qt's value, errors
// included. An odd one reads it as two task ids (UTF-16, split at the first line feed), whose keys
// are trimmed, composed and few, and whose matching is symmetric and reflexive.
#include "FuzzSupport.h"

#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlanTaskIdentity.h"
#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

namespace {

// The record read from the bytes and from Qt's value of them: the same, or the same error.
template <class Record>
std::optional<Record> readBothWays(const QByteArray& bytes)
{
    const std::optional<QJsonValue> value = json::parse(bytes);
    std::optional<Record> fromBytes;
    QString bytesError;
    try {
        fromBytes = json::decodeBytes<Record>(bytes);
    } catch (const DecodingError& error) {
        bytesError = error.description();
    }
    if (!value) {
        FUZZ_CHECK(!json::Tree::parse(bytes));
        FUZZ_CHECK(!fromBytes);
        return std::nullopt;
    }
    std::optional<Record> read;
    try {
        read = Record::fromJson(*value);
    } catch (const DecodingError& error) {
        FUZZ_CHECK(!fromBytes && bytesError == error.description());
        return std::nullopt;
    }
    FUZZ_CHECK(fromBytes == read);
    return read;
}

void snapshot(const QByteArray& bytes)
{
    if (const std::optional<SubjectPlanSnapshot> read = readBothWays<SubjectPlanSnapshot>(bytes)) {
        FUZZ_CHECK(fuzz::survivesJson(*read));
        FUZZ_CHECK(SubjectPlanSnapshot::fromJson(read->toJson()) == *read);
    }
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
    else if (data[0] & 2)
        readBothWays<PlannerHomeResponse>(fuzz::bytes(data + 1, size - 1));
    else
        snapshot(fuzz::bytes(data + 1, size - 1));
    return 0;
}
