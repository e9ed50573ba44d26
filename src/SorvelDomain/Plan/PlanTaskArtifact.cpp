#include "SorvelDomain/Plan/PlanTaskArtifact.h"

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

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
    seed = qHash(hashOptional(s.fileHash), seed);
    seed = qHash(hashOptional(s.pageIndices), seed);
    seed = qHash(hashOptional(s.mode), seed);
    seed = qHash(hashOptional(s.chapterId), seed);
    seed = qHash(hashOptional(s.query), seed);
    seed = qHash(hashOptional(s.topK), seed);
    seed = qHash(hashOptional(s.quizSettings), seed);
    seed = qHash(hashOptional(s.provider), seed);
    seed = qHash(hashOptional(s.model), seed);
    seed = qHash(hashOptional(s.voice), seed);
    seed = qHash(hashOptional(s.speed), seed);
    seed = qHash(hashOptional(s.audioFormat), seed);
    seed = qHash(hashOptional(s.segmenterVersion), seed);
    seed = qHash(hashOptional(s.silenceGapMs), seed);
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
    seed = qHash(hashOptional(a.quizId), seed);
    seed = qHash(hashOptional(a.audioStoragePath), seed);
    seed = qHash(hashOptional(a.manifestStoragePath), seed);
    seed = qHash(hashOptional(a.audioFingerprint), seed);
    seed = qHash(hashOptional(a.manifestFingerprint), seed);
    seed = qHash(hashOptional(a.totalDurationMs), seed);
    seed = qHash(hashOptional(a.segmentCount), seed);
    seed = qHash(hashOptional(a.ttsCharacterCount), seed);
    seed = qHash(hashOptional(a.ttsProviderLatencyMs), seed);
    seed = qHash(hashOptional(a.errorMessage), seed);
    seed = qHashMulti(seed, a.createdAt, a.updatedAt);
    seed = qHash(hashOptional(a.startedAt), seed);
    seed = qHash(hashOptional(a.completedAt), seed);
    return qHash(hashOptional(a.failedAt), seed);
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
    seed = qHash(hashOptional(r.artifact), seed);
    seed = qHash(hashOptional(r.artifactId), seed);
    seed = qHash(r.status, seed);
    seed = qHash(hashOptional(r.quizId), seed);
    seed = qHash(hashOptional(r.errorMessage), seed);
    seed = qHash(hashOptional(r.audioUrl), seed);
    seed = qHash(hashOptional(r.audioStreamUrl), seed);
    seed = qHash(hashOptional(r.manifestUrl), seed);
    seed = qHash(hashOptional(r.audioStoragePath), seed);
    seed = qHash(hashOptional(r.audioStreamStoragePath), seed);
    seed = qHash(hashOptional(r.manifestStoragePath), seed);
    seed = qHash(hashOptional(r.audioFingerprint), seed);
    seed = qHash(hashOptional(r.audioStreamFingerprint), seed);
    seed = qHash(hashOptional(r.manifestFingerprint), seed);
    seed = qHash(hashOptional(r.totalDurationMs), seed);
    return qHash(hashOptional(r.segmentCount), seed);
}

} // namespace sorvel
