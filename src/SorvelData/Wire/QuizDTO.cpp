#include "SorvelData/Wire/QuizDTO.h"

#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <QTimeZone>
#include <cmath>

namespace sorvel {

QuizSettingsDTO QuizSettingsDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.answerMode = in.optional<QString>(QStringLiteral("answerMode")),
            .questionCount = in.required<qint64>(QStringLiteral("questionCount")),
            .intent = in.lenient<QString>(QStringLiteral("intent")),
            .copyVerbatim = in.optional<bool>(QStringLiteral("copyVerbatim")),
            .questionFormat = in.lenient<QString>(QStringLiteral("questionFormat")),
            .difficulty = in.lenient<QString>(QStringLiteral("difficulty")),
            .revealMode = in.lenient<QString>(QStringLiteral("revealMode")),
            .grouped = in.lenient<bool>(QStringLiteral("grouped")),
            .targetGroupSize = in.lenient<qint64>(QStringLiteral("targetGroupSize")),
            .targetCognitiveMix = in.lenient<CognitiveMix>(QStringLiteral("targetCognitiveMix"))};
}

QJsonValue QuizSettingsDTO::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("answerMode"), answerMode)
        .set(QStringLiteral("questionCount"), questionCount)
        .setIfPresent(QStringLiteral("intent"), intent)
        .setIfPresent(QStringLiteral("copyVerbatim"), copyVerbatim)
        .setIfPresent(QStringLiteral("questionFormat"), questionFormat)
        .setIfPresent(QStringLiteral("difficulty"), difficulty)
        .setIfPresent(QStringLiteral("revealMode"), revealMode)
        .setIfPresent(QStringLiteral("grouped"), grouped)
        .setIfPresent(QStringLiteral("targetGroupSize"), targetGroupSize)
        .setIfPresent(QStringLiteral("targetCognitiveMix"), targetCognitiveMix)
        .value();
}

QuizGenerationDTO QuizGenerationDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.mode = in.required<QString>(QStringLiteral("mode")),
            .chapterId = in.optional<QString>(QStringLiteral("chapterId")),
            .query = in.optional<QString>(QStringLiteral("query")),
            .topK = in.optional<qint64>(QStringLiteral("topK")),
            .pageIndices = in.optional<QList<qint64>>(QStringLiteral("pageIndices")),
            .primaryPageIndices = in.lenient<QList<qint64>>(QStringLiteral("primaryPageIndices"))};
}

QJsonValue QuizGenerationDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("mode"), mode)
        .setIfPresent(QStringLiteral("chapterId"), chapterId)
        .setIfPresent(QStringLiteral("query"), query)
        .setIfPresent(QStringLiteral("topK"), topK)
        .setIfPresent(QStringLiteral("pageIndices"), pageIndices)
        .setIfPresent(QStringLiteral("primaryPageIndices"), primaryPageIndices)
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
        .id = in.required<QString>(QStringLiteral("id")),
        .name = in.optional<QString>(QStringLiteral("name")),
        .fileHash = in.optional<QString>(QStringLiteral("fileHash")),
        .sourceSetDocumentId = in.optional<QString>(QStringLiteral("sourceSetDocumentId")),
        .generation = in.optional<QuizGenerationDTO>(QStringLiteral("generation")),
        .settings = in.required<QuizSettingsDTO>(QStringLiteral("settings")),
        .questions = in.optional<QList<QuizQuestion>>(QStringLiteral("questions")),
        .questionCount = in.optional<qint64>(QStringLiteral("questionCount")),
        .reasonsPending = in.optional<bool>(QStringLiteral("reasonsPending")),
        .createdAt = decodeTimestampString(in, QStringLiteral("createdAt")),
        .stimuli = in.optional<QList<QuizStimulus>>(QStringLiteral("stimuli")),
        .questionGroups = in.optional<QList<QuizQuestionGroup>>(QStringLiteral("questionGroups")),
        .planTaskId = in.optional<QString>(QStringLiteral("planTaskId")),
        .planTaskArtifactId = in.optional<QString>(QStringLiteral("planTaskArtifactId")),
        .planTaskArtifactSpecHash = in.optional<QString>(QStringLiteral("planTaskArtifactSpecHash")),
        .planTaskKind = in.lenient<QString>(QStringLiteral("planTaskKind")),
        .importRetryRequestId = in.optional<QString>(QStringLiteral("importRetryRequestId")),
        .suggestedAnswers = in.optional<QMap<QString, QString>>(QStringLiteral("suggestedAnswers")),
        .importSummary = in.optional<QuizImportSummary>(QStringLiteral("importSummary")),
        .generationError = in.optional<QString>(QStringLiteral("generationError")),
        .restartsRemaining = in.optional<qint64>(QStringLiteral("restartsRemaining")),
        .questionSliceOf = in.optional<QuizSliceLineage>(QStringLiteral("questionSliceOf")),
        .attemptPolicy = in.lenient<QuizAttemptPolicy>(QStringLiteral("attemptPolicy")),
    };
    if (quiz.restartsRemaining && *quiz.restartsRemaining < 0)
        quiz.restartsRemaining = 0;
    return quiz;
}

QJsonValue QuizDTO::toJson() const
{
    return json::Writer()
        .set(QStringLiteral("id"), id)
        .setIfPresent(QStringLiteral("name"), name)
        .setIfPresent(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("sourceSetDocumentId"), sourceSetDocumentId)
        .setIfPresent(QStringLiteral("generation"), generation)
        .set(QStringLiteral("settings"), settings)
        .setIfPresent(QStringLiteral("questions"), questions)
        .setIfPresent(QStringLiteral("questionCount"), questionCount)
        .setIfPresent(QStringLiteral("reasonsPending"), reasonsPending)
        .setIfPresent(QStringLiteral("createdAt"), createdAt)
        .setIfPresent(QStringLiteral("stimuli"), stimuli)
        .setIfPresent(QStringLiteral("questionGroups"), questionGroups)
        .setIfPresent(QStringLiteral("planTaskId"), planTaskId)
        .setIfPresent(QStringLiteral("planTaskArtifactId"), planTaskArtifactId)
        .setIfPresent(QStringLiteral("planTaskArtifactSpecHash"), planTaskArtifactSpecHash)
        .setIfPresent(QStringLiteral("planTaskKind"), planTaskKind)
        .setIfPresent(QStringLiteral("importRetryRequestId"), importRetryRequestId)
        .setIfPresent(QStringLiteral("suggestedAnswers"), suggestedAnswers)
        .setIfPresent(QStringLiteral("importSummary"), importSummary)
        .setIfPresent(QStringLiteral("generationError"), generationError)
        .setIfPresent(QStringLiteral("restartsRemaining"), restartsRemaining)
        .setIfPresent(QStringLiteral("questionSliceOf"), questionSliceOf)
        .setIfPresent(QStringLiteral("attemptPolicy"), attemptPolicy)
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
