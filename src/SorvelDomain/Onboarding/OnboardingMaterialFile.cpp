/*
 * Reads, writes and hashes a picked file's record from one shared field table. A field added to
 * the struct but left out of the table would still count in the defaulted equality, yet would be
 * lost on a save and ignored by the hash.
 */
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// These keys are the stored form: renaming one cuts off records already saved under the old key.
// Only the first four must be present.
constexpr auto materialFileFields = json::fields(
    json::required("id", &OnboardingMaterialFile::id),
    json::required("fileName", &OnboardingMaterialFile::fileName),
    json::required("localURL", &OnboardingMaterialFile::localURL),
    json::required("byteCount", &OnboardingMaterialFile::byteCount),
    json::optional("fileHash", &OnboardingMaterialFile::fileHash),
    json::optional("requestId", &OnboardingMaterialFile::requestId),
    json::optional("outputsDismissed", &OnboardingMaterialFile::outputsDismissed),
    json::optional("membershipConfirmed", &OnboardingMaterialFile::membershipConfirmed),
    json::optional("extractedSubject", &OnboardingMaterialFile::extractedSubject),
    json::optional("examName", &OnboardingMaterialFile::examName));

} // namespace

OnboardingMaterialFile OnboardingMaterialFile::fromJson(const QJsonValue& value)
{
    return json::decodeFields(materialFileFields, value);
}

QJsonValue OnboardingMaterialFile::toJson() const { return json::encodeFields(materialFileFields, *this); }

size_t qHash(const OnboardingMaterialFile& file, size_t seed)
{
    return json::hashFields(materialFileFields, file, seed);
}

} // namespace sorvel
