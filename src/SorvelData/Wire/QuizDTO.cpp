#include "SorvelData/Wire/QuizDTO.h"

#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <QTimeZone>
#include <cmath>

namespace sorvel {

QuizSettingsDTO QuizSettingsDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.answerMode = in.optional<QString>("answerMode"),
            .questionCount = in.required<qint64>("questionCount"),
            .intent = in.lenient<QString>("intent"),
            .copyVerbatim = in.optional<bool>("copyVerbatim"),
            .questionFormat = in.lenient<QString>("questionFormat"),
            .difficulty = in.lenient<QString>("difficulty"),
            .revealMode = in.lenient<QString>("revealMode"),
            .grouped = in.lenient<bool>("grouped"),
            .targetGroupSize = in.lenient<qint64>("targetGroupSize"),
            .targetCognitiveMix = in.lenient<CognitiveMix>("targetCognitiveMix")};
}

QJsonValue QuizSettingsDTO::toJson() const
{
    return json::Writer()
        .setIfPresent("answerMode", answerMode)
        .set("questionCount", questionCount)
        .setIfPresent("intent", intent)
        .setIfPresent("copyVerbatim", copyVerbatim)
        .setIfPresent("questionFormat", questionFormat)
        .setIfPresent("difficulty", difficulty)
        .setIfPresent("revealMode", revealMode)
        .setIfPresent("grouped", grouped)
        .setIfPresent("targetGroupSize", targetGroupSize)
        .setIfPresent("targetCognitiveMix", targetCognitiveMix)
        .value();
}

QuizGenerationDTO QuizGenerationDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.mode = in.required<QString>("mode"),
            .chapterId = in.optional<QString>("chapterId"),
            .query = in.optional<QString>("query"),
            .topK = in.optional<qint64>("topK"),
            .pageIndices = in.optional<QList<qint64>>("pageIndices"),
            .primaryPageIndices = in.lenient<QList<qint64>>("primaryPageIndices")};
}

QJsonValue QuizGenerationDTO::toJson() const
{
    return json::Writer()
        .set("mode", mode)
        .setIfPresent("chapterId", chapterId)
        .setIfPresent("query", query)
        .setIfPresent("topK", topK)
        .setIfPresent("pageIndices", pageIndices)
        .setIfPresent("primaryPageIndices", primaryPageIndices)
        .value();
}

std::optional<QuizGeneration> QuizGenerationDTO::toDomain() const
{
    const auto domainMode = fromRaw<QuizGeneration::Mode>(mode);
    if (!domainMode)
        return std::nullopt;
    return QuizGeneration{*domainMode, chapterId, query, topK, pageIndices, primaryPageIndices};
}

std::optional<QString> QuizDTO::decodeTimestampString(const json::Reader& object, const QString& key)
{
    // 1. Text, taken unchanged.
    if (auto text = object.lenient<QString>(key))
        return text;

    // 2. A timestamp object; 3. a plain number of seconds.
    std::optional<double> instantSeconds;
    std::optional<FirestoreTimestampDTO> timestamp;
    try {
        timestamp = object.optional<FirestoreTimestampDTO>(key);
    } catch (const DecodingError&) {
    }
    if (timestamp) {
        const auto seconds = timestamp->_seconds ? timestamp->_seconds : timestamp->seconds;
        if (!seconds)
            return std::nullopt;
        const double nanoseconds = timestamp->_nanoseconds.value_or(timestamp->nanoseconds.value_or(0));
        instantSeconds = *seconds + nanoseconds / 1'000'000'000.0;
    } else {
        instantSeconds = object.lenient<double>(key);
    }
    if (!instantSeconds || !std::isfinite(*instantSeconds))
        return std::nullopt;

    // 4. Internet date-time with milliseconds, rounded to the nearest millisecond.
    const double millis = std::round(*instantSeconds * 1000.0);
    if (std::fabs(millis) > 9.0e15) // beyond what a date can hold
        return std::nullopt;
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(qint64(millis), QTimeZone::utc());
    const QString text = formatInternetDateTime(instant, DateTimePrecision::milliseconds);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QuizDTO QuizDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    QuizDTO quiz{
        .id = in.required<QString>("id"),
        .name = in.optional<QString>("name"),
        .fileHash = in.optional<QString>("fileHash"),
        .sourceSetDocumentId = in.optional<QString>("sourceSetDocumentId"),
        .generation = in.optional<QuizGenerationDTO>("generation"),
        .settings = in.required<QuizSettingsDTO>("settings"),
        .questions = in.optional<QList<QuizQuestion>>("questions"),
        .questionCount = in.optional<qint64>("questionCount"),
        .reasonsPending = in.optional<bool>("reasonsPending"),
        .createdAt = decodeTimestampString(in, QStringLiteral("createdAt")),
        .stimuli = in.optional<QList<QuizStimulus>>("stimuli"),
        .questionGroups = in.optional<QList<QuizQuestionGroup>>("questionGroups"),
        .planTaskId = in.optional<QString>("planTaskId"),
        .planTaskArtifactId = in.optional<QString>("planTaskArtifactId"),
        .planTaskArtifactSpecHash = in.optional<QString>("planTaskArtifactSpecHash"),
        .planTaskKind = in.lenient<QString>("planTaskKind"),
        .importRetryRequestId = in.optional<QString>("importRetryRequestId"),
        .suggestedAnswers = in.optional<QMap<QString, QString>>("suggestedAnswers"),
        .importSummary = in.optional<QuizImportSummary>("importSummary"),
        .generationError = in.optional<QString>("generationError"),
        .restartsRemaining = in.optional<qint64>("restartsRemaining"),
        .questionSliceOf = in.optional<QuizSliceLineage>("questionSliceOf"),
        .attemptPolicy = in.lenient<QuizAttemptPolicy>("attemptPolicy"),
    };
    if (quiz.restartsRemaining && *quiz.restartsRemaining < 0)
        quiz.restartsRemaining = 0;
    return quiz;
}

QJsonValue QuizDTO::toJson() const
{
    return json::Writer()
        .set("id", id)
        .setIfPresent("name", name)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("sourceSetDocumentId", sourceSetDocumentId)
        .setIfPresent("generation", generation)
        .set("settings", settings)
        .setIfPresent("questions", questions)
        .setIfPresent("questionCount", questionCount)
        .setIfPresent("reasonsPending", reasonsPending)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("stimuli", stimuli)
        .setIfPresent("questionGroups", questionGroups)
        .setIfPresent("planTaskId", planTaskId)
        .setIfPresent("planTaskArtifactId", planTaskArtifactId)
        .setIfPresent("planTaskArtifactSpecHash", planTaskArtifactSpecHash)
        .setIfPresent("planTaskKind", planTaskKind)
        .setIfPresent("importRetryRequestId", importRetryRequestId)
        .setIfPresent("suggestedAnswers", suggestedAnswers)
        .setIfPresent("importSummary", importSummary)
        .setIfPresent("generationError", generationError)
        .setIfPresent("restartsRemaining", restartsRemaining)
        .setIfPresent("questionSliceOf", questionSliceOf)
        .setIfPresent("attemptPolicy", attemptPolicy)
        .value();
}

Quiz QuizDTO::toDomain() const
{
    const auto answerModeValue = settings.answerMode ? fromRaw<QuizSettings::AnswerMode>(*settings.answerMode) : std::nullopt;
    QuizSettings domainSettings{.answerMode = answerModeValue.value_or(QuizSettings::AnswerMode::single),
                                .questionCount = settings.questionCount,
                                .intent = settings.intent,
                                .copyVerbatim = settings.copyVerbatim,
                                .questionFormat = settings.questionFormat,
                                .difficulty = settings.difficulty,
                                .revealMode = settings.revealMode,
                                .grouped = settings.grouped,
                                .targetGroupSize = settings.targetGroupSize,
                                .targetCognitiveMix = settings.targetCognitiveMix};
    return Quiz::make({
        .id = id,
        .name = name,
        .fileHash = fileHash,
        .sourceSetDocumentId = sourceSetDocumentId,
        .generation = generation ? generation->toDomain() : std::nullopt,
        .settings = domainSettings,
        .questions = questions,
        .questionCount = questionCount,
        .reasonsPending = reasonsPending,
        .createdAt = parseISO8601Date(createdAt),
        .stimuli = stimuli,
        .questionGroups = questionGroups,
        .planTaskId = planTaskId,
        .planTaskArtifactId = planTaskArtifactId,
        .planTaskArtifactSpecHash = planTaskArtifactSpecHash,
        .planTaskKind = planTaskKind,
        .importRetryRequestId = importRetryRequestId,
        .suggestedAnswers = suggestedAnswers,
        .importSummary = importSummary,
        .generationError = generationError,
        .restartsRemaining = restartsRemaining,
        .questionSliceOf = questionSliceOf,
        .attemptPolicy = attemptPolicy,
    });
}

} // namespace sorvel
