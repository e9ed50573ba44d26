#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"

#include <optional>

// The plan settings the server keeps on a subject's set document, read field by field from the
// stored values. Nothing here fails: a value of the wrong kind reads as absent (Booleans as false).
namespace sorvel {

// The whole set document: "learningPlanConfig" when it is a map, "plannerInputRevision" (0 unless
// positive) and "targetNewCardsPerDay" (as stored, negative included).
LearningPlanSettingsSnapshot decodeSetDocumentPlanFields(const DocumentFields& fields);

// The "learningPlanConfig" map; an empty map gives a configuration with every setting absent.
LearningPlanConfig learningPlanConfigFromFirestoreFields(const DocumentFields& map, std::optional<CognitiveMix> mix);
CognitiveMix cognitiveMixFromFirestoreFields(const DocumentFields& map);

// Missing or null: nothing; a Boolean as it is; a number true unless zero; any other value false.
std::optional<bool> firestoreBoolValue(const DocumentValue* value);
// Null: served without a day; a day 0 to 6: served with it; anything else: not served.
PlanServedValue<int> reviewWeekdayServedValue(bool isPresent, bool isNull, std::optional<qint64> day);

} // namespace sorvel
