// The planner-state beacon over any stored document in the database's wire form (an input that is
// not a document's fields reads as the missing document). Decoding never fails, never yields a
// negative revision or generation, and carries the plan position exactly when both of its parts read.
#include "FuzzSupport.h"

#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/Plan/PlanWatchSessions.h"

using namespace sorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    DocumentSnapshot snapshot(plannerStateDocumentPath(QStringLiteral("u1"), QStringLiteral("s1")));
    if (const std::optional<QJsonValue> json = json::parse(fuzz::bytes(data, size))) {
        try {
            snapshot.fields = firestore::decodeFields(*json, firestore::DatabaseName(QStringLiteral("p"), QStringLiteral("(default)")));
        } catch (const DecodingError&) {
        }
    }

    const PlannerStateBeacon beacon = decodePlannerStateBeacon(snapshot);
    FUZZ_CHECK(decodePlannerStateBeacon(snapshot) == beacon);
    FUZZ_CHECK(beacon.notification >= 0 && beacon.resetGeneration >= 0);
    if (!snapshot.exists())
        FUZZ_CHECK(beacon == PlannerStateBeacon{});
    const auto read = [&](const char* name) { return firestoreIntValue(snapshot.field(QLatin1String(name))); };
    const std::optional<qint64> generation = read("authoritativePlanResetGeneration");
    const std::optional<qint64> revision = read("authoritativePlanInputsRevision");
    FUZZ_CHECK(beacon.plan.has_value() == (generation && revision));
    if (beacon.plan)
        FUZZ_CHECK(*beacon.plan == (PlanTuple{*generation, *revision}));
    if (const std::optional<qint64> projection = read("projectionRevision"); projection && *projection >= 1)
        FUZZ_CHECK(beacon.notification == *projection);
    else
        FUZZ_CHECK(beacon.notification == 0);
    return 0;
}
