#include "SorvelDomain/Plan/PlanTaskArtifact.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/SubjectBuild/HashSupport.h"

namespace sorvel {

using detail::hashOptional;

PlanTaskArtifactSpec PlanTaskArtifactSpec::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.kind = in.required<PlanTaskArtifactKind>("kind"),
            .taskId = in.required<QString>("taskId"),
            .fileHash = in.optional<QString>("fileHash"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices"),
            .mode = in.optional<QString>("mode"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .topK = in.optional<qint64>("topK"),
            .quizSettings = in.optional<PlanTaskQuizLauncherSettings>("quizSettings"),
            .provider = in.optional<QString>("provider"),
            .model = in.optional<QString>("model"),
            .voice = in.optional<QString>("voice"),
            .speed = in.optional<double>("speed"),
            .audioFormat = in.optional<QString>("audioFormat"),
            .segmenterVersion = in.optional<QString>("segmenterVersion"),
            .silenceGapMs = in.optional<qint64>("silenceGapMs"),
            .generatorVersion = in.required<QString>("generatorVersion")};
}

QJsonValue PlanTaskArtifactSpec::toJson() const
{
    return json::Writer()
        .set("kind", kind)
        .set("taskId", taskId)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("pageIndices", pageIndices)
        .setIfPresent("mode", mode)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("topK", topK)
        .setIfPresent("quizSettings", quizSettings)
        .setIfPresent("provider", provider)
        .setIfPresent("model", model)
        .setIfPresent("voice", voice)
        .setIfPresent("speed", speed)
        .setIfPresent("audioFormat", audioFormat)
        .setIfPresent("segmenterVersion", segmenterVersion)
        .setIfPresent("silenceGapMs", silenceGapMs)
        .set("generatorVersion", generatorVersion)
        .value();
}

size_t qHash(const PlanTaskArtifactSpec& s, size_t seed)
{
    seed = qHashMulti(seed, s.kind, s.taskId);
    seed = hashOptional(s.fileHash, seed);
    seed = hashOptional(s.pageIndices, seed);
    seed = hashOptional(s.mode, seed);
    seed = hashOptional(s.chapterId, seed);
    seed = hashOptional(s.query, seed);
    seed = hashOptional(s.topK, seed);
    seed = hashOptional(s.quizSettings, seed);
    seed = hashOptional(s.provider, seed);
    seed = hashOptional(s.model, seed);
    seed = hashOptional(s.voice, seed);
    seed = hashOptional(s.speed, seed);
    seed = hashOptional(s.audioFormat, seed);
    seed = hashOptional(s.segmenterVersion, seed);
    seed = hashOptional(s.silenceGapMs, seed);
    return qHashMulti(seed, s.generatorVersion);
}

PlanTaskArtifact PlanTaskArtifact::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .subjectId = in.required<QString>("subjectId"),
            .taskId = in.required<QString>("taskId"),
            .kind = in.required<PlanTaskArtifactKind>("kind"),
            .specHash = in.required<QString>("specHash"),
            .spec = in.required<PlanTaskArtifactSpec>("spec"),
            .status = in.required<PlanTaskArtifactStatus>("status"),
            .quizId = in.optional<QString>("quizId"),
            .audioStoragePath = in.optional<QString>("audioStoragePath"),
            .manifestStoragePath = in.optional<QString>("manifestStoragePath"),
            .audioFingerprint = in.optional<QString>("audioFingerprint"),
            .manifestFingerprint = in.optional<QString>("manifestFingerprint"),
            .totalDurationMs = in.optional<qint64>("totalDurationMs"),
            .segmentCount = in.optional<qint64>("segmentCount"),
            .ttsCharacterCount = in.optional<qint64>("ttsCharacterCount"),
            .ttsProviderLatencyMs = in.optional<qint64>("ttsProviderLatencyMs"),
            .errorMessage = in.optional<QString>("errorMessage"),
            .createdAt = in.required<QString>("createdAt"),
            .updatedAt = in.required<QString>("updatedAt"),
            .startedAt = in.optional<QString>("startedAt"),
            .completedAt = in.optional<QString>("completedAt"),
            .failedAt = in.optional<QString>("failedAt")};
}

QJsonValue PlanTaskArtifact::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("subjectId", subjectId)
        .set("taskId", taskId)
        .set("kind", kind)
        .set("specHash", specHash)
        .set("spec", spec)
        .set("status", status)
        .setIfPresent("quizId", quizId)
        .setIfPresent("audioStoragePath", audioStoragePath)
        .setIfPresent("manifestStoragePath", manifestStoragePath)
        .setIfPresent("audioFingerprint", audioFingerprint)
        .setIfPresent("manifestFingerprint", manifestFingerprint)
        .setIfPresent("totalDurationMs", totalDurationMs)
        .setIfPresent("segmentCount", segmentCount)
        .setIfPresent("ttsCharacterCount", ttsCharacterCount)
        .setIfPresent("ttsProviderLatencyMs", ttsProviderLatencyMs)
        .setIfPresent("errorMessage", errorMessage)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .setIfPresent("startedAt", startedAt)
        .setIfPresent("completedAt", completedAt)
        .setIfPresent("failedAt", failedAt)
        .value();
}

size_t qHash(const PlanTaskArtifact& a, size_t seed)
{
    seed = qHashMulti(seed, a.id, a.subjectId, a.taskId, a.kind, a.specHash, a.spec, a.status);
    seed = hashOptional(a.quizId, seed);
    seed = hashOptional(a.audioStoragePath, seed);
    seed = hashOptional(a.manifestStoragePath, seed);
    seed = hashOptional(a.audioFingerprint, seed);
    seed = hashOptional(a.manifestFingerprint, seed);
    seed = hashOptional(a.totalDurationMs, seed);
    seed = hashOptional(a.segmentCount, seed);
    seed = hashOptional(a.ttsCharacterCount, seed);
    seed = hashOptional(a.ttsProviderLatencyMs, seed);
    seed = hashOptional(a.errorMessage, seed);
    seed = qHashMulti(seed, a.createdAt, a.updatedAt);
    seed = hashOptional(a.startedAt, seed);
    seed = hashOptional(a.completedAt, seed);
    return hashOptional(a.failedAt, seed);
}

PlanTaskArtifactResponse PlanTaskArtifactResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.artifact = in.optional<PlanTaskArtifact>("artifact"),
            .artifactId = in.optional<QString>("artifactId"),
            .status = in.required<PlanTaskArtifactStatus>("status"),
            .quizId = in.optional<QString>("quizId"),
            .errorMessage = in.optional<QString>("errorMessage"),
            .audioUrl = in.optional<QString>("audioUrl"),
            .audioStreamUrl = in.optional<QString>("audioStreamUrl"),
            .manifestUrl = in.optional<QString>("manifestUrl"),
            .audioStoragePath = in.optional<QString>("audioStoragePath"),
            .audioStreamStoragePath = in.optional<QString>("audioStreamStoragePath"),
            .manifestStoragePath = in.optional<QString>("manifestStoragePath"),
            .audioFingerprint = in.optional<QString>("audioFingerprint"),
            .audioStreamFingerprint = in.optional<QString>("audioStreamFingerprint"),
            .manifestFingerprint = in.optional<QString>("manifestFingerprint"),
            .totalDurationMs = in.optional<qint64>("totalDurationMs"),
            .segmentCount = in.optional<qint64>("segmentCount")};
}

QJsonValue PlanTaskArtifactResponse::toJson() const
{
    return json::Writer()
        .setIfPresent("artifact", artifact)
        .setIfPresent("artifactId", artifactId)
        .set("status", status)
        .setIfPresent("quizId", quizId)
        .setIfPresent("errorMessage", errorMessage)
        .setIfPresent("audioUrl", audioUrl)
        .setIfPresent("audioStreamUrl", audioStreamUrl)
        .setIfPresent("manifestUrl", manifestUrl)
        .setIfPresent("audioStoragePath", audioStoragePath)
        .setIfPresent("audioStreamStoragePath", audioStreamStoragePath)
        .setIfPresent("manifestStoragePath", manifestStoragePath)
        .setIfPresent("audioFingerprint", audioFingerprint)
        .setIfPresent("audioStreamFingerprint", audioStreamFingerprint)
        .setIfPresent("manifestFingerprint", manifestFingerprint)
        .setIfPresent("totalDurationMs", totalDurationMs)
        .setIfPresent("segmentCount", segmentCount)
        .value();
}

size_t qHash(const PlanTaskArtifactResponse& r, size_t seed)
{
    seed = hashOptional(r.artifact, seed);
    seed = hashOptional(r.artifactId, seed);
    seed = qHash(r.status, seed);
    seed = hashOptional(r.quizId, seed);
    seed = hashOptional(r.errorMessage, seed);
    seed = hashOptional(r.audioUrl, seed);
    seed = hashOptional(r.audioStreamUrl, seed);
    seed = hashOptional(r.manifestUrl, seed);
    seed = hashOptional(r.audioStoragePath, seed);
    seed = hashOptional(r.audioStreamStoragePath, seed);
    seed = hashOptional(r.manifestStoragePath, seed);
    seed = hashOptional(r.audioFingerprint, seed);
    seed = hashOptional(r.audioStreamFingerprint, seed);
    seed = hashOptional(r.manifestFingerprint, seed);
    seed = hashOptional(r.totalDurationMs, seed);
    return hashOptional(r.segmentCount, seed);
}

} // namespace sorvel
