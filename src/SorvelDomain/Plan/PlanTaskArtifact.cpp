/*
 * Turns a plan task's artifact records into typed values and back into JSON, and hashes them. Each
 * of the three records has one compile-time table pairing a JSON key with a member, and its
 * decoder, encoder and hash all walk that table. The records nest: a response may embed an
 * artifact, and an artifact holds a spec, so a change to the spec's table reaches the other two.
 * Equality is the exception, because the headers default it over the struct's members and not over
 * the table.
 */
#include "SorvelDomain/Plan/PlanTaskArtifact.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// A new member must be added to the struct and here together. If it is only in the struct, the
// defaulted equality compares it while decoding leaves it unset, so a spec written out and read
// back may no longer equal the one it came from. The quoted keys are the wire names: a member can
// be renamed freely, a key cannot.
constexpr auto planTaskArtifactSpecFields = json::fields(
    json::required("kind", &PlanTaskArtifactSpec::kind),
    json::required("taskId", &PlanTaskArtifactSpec::taskId),
    json::optional("fileHash", &PlanTaskArtifactSpec::fileHash),
    json::optional("pageIndices", &PlanTaskArtifactSpec::pageIndices),
    json::optional("mode", &PlanTaskArtifactSpec::mode),
    json::optional("chapterId", &PlanTaskArtifactSpec::chapterId),
    json::optional("query", &PlanTaskArtifactSpec::query),
    json::optional("topK", &PlanTaskArtifactSpec::topK),
    json::optional("quizSettings", &PlanTaskArtifactSpec::quizSettings),
    json::optional("provider", &PlanTaskArtifactSpec::provider),
    json::optional("model", &PlanTaskArtifactSpec::model),
    json::optional("voice", &PlanTaskArtifactSpec::voice),
    json::optional("speed", &PlanTaskArtifactSpec::speed),
    json::optional("audioFormat", &PlanTaskArtifactSpec::audioFormat),
    json::optional("segmenterVersion", &PlanTaskArtifactSpec::segmenterVersion),
    json::optional("silenceGapMs", &PlanTaskArtifactSpec::silenceGapMs),
    json::required("generatorVersion", &PlanTaskArtifactSpec::generatorVersion));
} // namespace

PlanTaskArtifactSpec PlanTaskArtifactSpec::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskArtifactSpecFields, value);
}

QJsonValue PlanTaskArtifactSpec::toJson() const { return json::encodeFields(planTaskArtifactSpecFields, *this); }

// Hash containers need equal specs to give equal hashes. Hashing only members that equality also
// compares keeps that rule, so nothing from outside the struct belongs in the table.
size_t qHash(const PlanTaskArtifactSpec& s, size_t seed)
{
    return json::hashFields(planTaskArtifactSpecFields, s, seed);
}

namespace {
// The task id and kind stand both here and inside the required spec. They are decoded separately
// and never compared, so the two copies may differ. An unlisted status text is kept as unknown,
// but an unlisted kind fails the record.
constexpr auto planTaskArtifactFields = json::fields(
    json::required("id", &PlanTaskArtifact::id),
    json::required("subjectId", &PlanTaskArtifact::subjectId),
    json::required("taskId", &PlanTaskArtifact::taskId),
    json::required("kind", &PlanTaskArtifact::kind),
    json::required("specHash", &PlanTaskArtifact::specHash),
    json::required("spec", &PlanTaskArtifact::spec),
    json::required("status", &PlanTaskArtifact::status),
    json::optional("quizId", &PlanTaskArtifact::quizId),
    json::optional("audioStoragePath", &PlanTaskArtifact::audioStoragePath),
    json::optional("manifestStoragePath", &PlanTaskArtifact::manifestStoragePath),
    json::optional("audioFingerprint", &PlanTaskArtifact::audioFingerprint),
    json::optional("manifestFingerprint", &PlanTaskArtifact::manifestFingerprint),
    json::optional("totalDurationMs", &PlanTaskArtifact::totalDurationMs),
    json::optional("segmentCount", &PlanTaskArtifact::segmentCount),
    json::optional("ttsCharacterCount", &PlanTaskArtifact::ttsCharacterCount),
    json::optional("ttsProviderLatencyMs", &PlanTaskArtifact::ttsProviderLatencyMs),
    json::optional("errorMessage", &PlanTaskArtifact::errorMessage),
    json::required("createdAt", &PlanTaskArtifact::createdAt),
    json::required("updatedAt", &PlanTaskArtifact::updatedAt),
    json::optional("startedAt", &PlanTaskArtifact::startedAt),
    json::optional("completedAt", &PlanTaskArtifact::completedAt),
    json::optional("failedAt", &PlanTaskArtifact::failedAt));
} // namespace

PlanTaskArtifact PlanTaskArtifact::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskArtifactFields, value);
}

QJsonValue PlanTaskArtifact::toJson() const { return json::encodeFields(planTaskArtifactFields, *this); }

size_t qHash(const PlanTaskArtifact& a, size_t seed)
{
    return json::hashFields(planTaskArtifactFields, a, seed);
}

namespace {
// Only the status is required, so a reply of just {"status": "generating"} decodes with everything
// else unset. Several keys repeat those of the embedded artifact, and nothing is copied between
// the two: when the quiz id is present only inside the artifact, the response's own quizId stays
// empty and the consumer has to look in the artifact.
constexpr auto planTaskArtifactResponseFields = json::fields(
    json::optional("artifact", &PlanTaskArtifactResponse::artifact),
    json::optional("artifactId", &PlanTaskArtifactResponse::artifactId),
    json::required("status", &PlanTaskArtifactResponse::status),
    json::optional("quizId", &PlanTaskArtifactResponse::quizId),
    json::optional("errorMessage", &PlanTaskArtifactResponse::errorMessage),
    json::optional("audioUrl", &PlanTaskArtifactResponse::audioUrl),
    json::optional("audioStreamUrl", &PlanTaskArtifactResponse::audioStreamUrl),
    json::optional("manifestUrl", &PlanTaskArtifactResponse::manifestUrl),
    json::optional("audioStoragePath", &PlanTaskArtifactResponse::audioStoragePath),
    json::optional("audioStreamStoragePath", &PlanTaskArtifactResponse::audioStreamStoragePath),
    json::optional("manifestStoragePath", &PlanTaskArtifactResponse::manifestStoragePath),
    json::optional("audioFingerprint", &PlanTaskArtifactResponse::audioFingerprint),
    json::optional("audioStreamFingerprint", &PlanTaskArtifactResponse::audioStreamFingerprint),
    json::optional("manifestFingerprint", &PlanTaskArtifactResponse::manifestFingerprint),
    json::optional("totalDurationMs", &PlanTaskArtifactResponse::totalDurationMs),
    json::optional("segmentCount", &PlanTaskArtifactResponse::segmentCount));
} // namespace

PlanTaskArtifactResponse PlanTaskArtifactResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planTaskArtifactResponseFields, value);
}

QJsonValue PlanTaskArtifactResponse::toJson() const
{
    return json::encodeFields(planTaskArtifactResponseFields, *this);
}

// The embedded artifact counts in the hash as well as in equality. Two replies with the same
// summary but a different updatedAt in their artifacts are therefore different values.
size_t qHash(const PlanTaskArtifactResponse& r, size_t seed)
{
    return json::hashFields(planTaskArtifactResponseFields, r, seed);
}

} // namespace sorvel
