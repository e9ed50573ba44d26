#pragma once

#include "SorvelDomain/Plan/PlanTaskLauncher.h"
#include "SorvelDomain/Plan/PlanVocabulary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// Content the server generates for a plan task (a quiz, or a narration of the task's reading) and
// the replies about it. The client only reads the server's state, waits and then uses the result:
// nothing here is repaired, trimmed, defaulted or checked against another field, and numbers are
// strict JSON numbers.
namespace sorvel {

// Closed: any other text fails the record that holds it.
enum class PlanTaskArtifactKind { quiz, narration };
SORVEL_ENUM_STRINGS(PlanTaskArtifactKind, {PlanTaskArtifactKind::quiz, "quiz"},
                    {PlanTaskArtifactKind::narration, "narration"})
inline size_t qHash(PlanTaskArtifactKind kind, size_t seed = 0) { return qHash(toRaw(kind), seed); }

// Where an artifact stands. Each client decides what a status means for it; an unknown one keeps
// its text.
enum class PlanTaskArtifactStatusCase { missing, generating, ready, stale, obsolete, failed, unknown };
SORVEL_ENUM_STRINGS(PlanTaskArtifactStatusCase, {PlanTaskArtifactStatusCase::missing, "missing"},
                    {PlanTaskArtifactStatusCase::generating, "generating"},
                    {PlanTaskArtifactStatusCase::ready, "ready"}, {PlanTaskArtifactStatusCase::stale, "stale"},
                    {PlanTaskArtifactStatusCase::obsolete, "obsolete"},
                    {PlanTaskArtifactStatusCase::failed, "failed"})
SORVEL_ENUM_FALLBACK(PlanTaskArtifactStatusCase, PlanTaskArtifactStatusCase::unknown)
using PlanTaskArtifactStatus = RawEnum<PlanTaskArtifactStatusCase>;

// What an artifact is generated from. `quizSettings` applies to quizzes, `provider` through
// `silenceGapMs` to narrations.
struct PlanTaskArtifactSpec {
    PlanTaskArtifactKind kind = PlanTaskArtifactKind::quiz;
    QString taskId;
    std::optional<QString> fileHash{};
    std::optional<QList<qint64>> pageIndices{};
    std::optional<QString> mode{};
    std::optional<QString> chapterId{};
    std::optional<QString> query{};
    std::optional<qint64> topK{};
    std::optional<PlanTaskQuizLauncherSettings> quizSettings{};
    std::optional<QString> provider{};
    std::optional<QString> model{};
    std::optional<QString> voice{};
    std::optional<double> speed{};
    std::optional<QString> audioFormat{};
    std::optional<QString> segmenterVersion{};
    std::optional<qint64> silenceGapMs{};
    QString generatorVersion;

    static PlanTaskArtifactSpec fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskArtifactSpec&) const = default;
};

size_t qHash(const PlanTaskArtifactSpec& spec, size_t seed = 0);

// The server's full record of one artifact. Timestamps are kept as the text received.
struct PlanTaskArtifact {
    QString id;
    QString subjectId;
    QString taskId;
    PlanTaskArtifactKind kind = PlanTaskArtifactKind::quiz;
    // Computed by the server; opaque to the client.
    QString specHash;
    PlanTaskArtifactSpec spec;
    PlanTaskArtifactStatus status;
    std::optional<QString> quizId{};
    std::optional<QString> audioStoragePath{};
    std::optional<QString> manifestStoragePath{};
    std::optional<QString> audioFingerprint{};
    std::optional<QString> manifestFingerprint{};
    std::optional<qint64> totalDurationMs{};
    std::optional<qint64> segmentCount{};
    std::optional<qint64> ttsCharacterCount{};
    std::optional<qint64> ttsProviderLatencyMs{};
    std::optional<QString> errorMessage{};
    QString createdAt;
    QString updatedAt;
    std::optional<QString> startedAt{};
    std::optional<QString> completedAt{};
    std::optional<QString> failedAt{};

    static PlanTaskArtifact fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskArtifact&) const = default;
};

size_t qHash(const PlanTaskArtifact& artifact, size_t seed = 0);

// The reply about one task's artifact. Clients act on the summary fields, above all `status`; the
// embedded artifact fills in where the summary leaves a value out. URLs are plain text here: a
// consumer parses them and treats one that does not parse as absent.
struct PlanTaskArtifactResponse {
    std::optional<PlanTaskArtifact> artifact{};
    std::optional<QString> artifactId{};
    PlanTaskArtifactStatus status;
    std::optional<QString> quizId{};
    std::optional<QString> errorMessage{};
    std::optional<QString> audioUrl{};
    std::optional<QString> audioStreamUrl{};
    // Where the narration manifest is downloaded from.
    std::optional<QString> manifestUrl{};
    std::optional<QString> audioStoragePath{};
    std::optional<QString> audioStreamStoragePath{};
    std::optional<QString> manifestStoragePath{};
    std::optional<QString> audioFingerprint{};
    std::optional<QString> audioStreamFingerprint{};
    std::optional<QString> manifestFingerprint{};
    std::optional<qint64> totalDurationMs{};
    std::optional<qint64> segmentCount{};

    static PlanTaskArtifactResponse fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PlanTaskArtifactResponse&) const = default;
};

size_t qHash(const PlanTaskArtifactResponse& response, size_t seed = 0);

} // namespace sorvel
