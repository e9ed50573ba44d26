#include "SorvelData/Wire/QuizDTO.h"

#include "SorvelData/Wire/LongAnswerGradeDTO.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QTimeZone>
#include <cmath>

namespace sorvel {

namespace {
// Only questionCount must be present. A number sent as difficulty costs just that field, but a
// number sent as answerMode fails the settings and, since quizFields requires them, the whole
// quiz.
constexpr auto quizSettingsDTOFields = json::fields(
    json::optional("answerMode", &QuizSettingsDTO::answerMode),
    json::required("questionCount", &QuizSettingsDTO::questionCount),
    json::lenient("intent", &QuizSettingsDTO::intent),
    json::optional("copyVerbatim", &QuizSettingsDTO::copyVerbatim),
    json::lenient("questionFormat", &QuizSettingsDTO::questionFormat),
    json::lenient("difficulty", &QuizSettingsDTO::difficulty),
    json::lenient("revealMode", &QuizSettingsDTO::revealMode),
    json::lenient("grouped", &QuizSettingsDTO::grouped),
    json::lenient("targetGroupSize", &QuizSettingsDTO::targetGroupSize),
    json::lenient("targetCognitiveMix", &QuizSettingsDTO::targetCognitiveMix));
} // namespace

QuizSettingsDTO QuizSettingsDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizSettingsDTOFields, value);
}

QJsonValue QuizSettingsDTO::toJson() const
{
    return json::encodeFields(quizSettingsDTOFields, *this);
}

namespace {
constexpr auto quizGenerationDTOFields = json::fields(
    json::required("mode", &QuizGenerationDTO::mode),
    json::optional("chapterId", &QuizGenerationDTO::chapterId),
    json::optional("query", &QuizGenerationDTO::query),
    json::optional("topK", &QuizGenerationDTO::topK),
    json::optional("pageIndices", &QuizGenerationDTO::pageIndices),
    json::lenient("primaryPageIndices", &QuizGenerationDTO::primaryPageIndices));
} // namespace

QuizGenerationDTO QuizGenerationDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizGenerationDTOFields, value);
}

QJsonValue QuizGenerationDTO::toJson() const
{
    return json::encodeFields(quizGenerationDTOFields, *this);
}

std::optional<QuizGeneration> QuizGenerationDTO::toDomain() const
{
    const auto domainMode = fromRaw<QuizGeneration::Mode>(mode);
    if (!domainMode)
        return std::nullopt;
    // Values are passed by position and must follow the member order of QuizGeneration. Neighbours
    // such as chapterId and query have the same type, so a swap might compile unnoticed.
    return QuizGeneration{*domainMode, chapterId, query, topK, pageIndices, primaryPageIndices};
}

// Works by trying one key as one type after another, which is why it takes the reader and the key
// instead of a decoded value. For example, _seconds 1700000000 with _nanoseconds 250000000 becomes
// 1700000000.25 seconds, then 1700000000250 milliseconds, and then text.
std::optional<QString> QuizDTO::decodeTimestampString(const json::Reader& object, const json::Key& key)
{
    // 1. Text, taken unchanged.
    if (auto text = object.lenient<QString>(key))
        return text;

    // 2. A timestamp object; 3. a plain number of seconds.
    std::optional<double> instantSeconds;
    std::optional<FirestoreTimestampDTO> timestamp;
    // A value that is present but no timestamp object, such as a plain number, throws here.
    // Swallowing the error leaves timestamp empty, which leads to the number branch below.
    try {
        timestamp = object.optional<FirestoreTimestampDTO>(key);
    } catch (const DecodingError&) {
    }
    if (timestamp) {
        const auto seconds = timestamp->_seconds ? timestamp->_seconds : timestamp->seconds;
        // An object without either seconds field ends the search; nanoseconds alone do not fix a
        // moment.
        if (!seconds)
            return std::nullopt;
        // Missing nanoseconds count as 0. An explicit _nanoseconds of 0 still wins over a nonzero
        // nanoseconds.
        const double nanoseconds = timestamp->_nanoseconds.value_or(timestamp->nanoseconds.value_or(0));
        instantSeconds = *seconds + nanoseconds / 1'000'000'000.0;
    } else {
        instantSeconds = object.lenient<double>(key);
    }
    // NaN has to stop here: each comparison with it is false, so it would slip past the size check
    // below and reach the integer cast.
    if (!instantSeconds || !std::isfinite(*instantSeconds))
        return std::nullopt;

    // 4. Internet date-time with milliseconds, rounded to the nearest millisecond.
    const double millis = std::round(*instantSeconds * 1000.0);
    // The check is done on the double, before the cast, because casting a double outside the range
    // of qint64 is undefined. The limit also lies below 2^53, where a double still holds whole
    // milliseconds exactly.
    if (std::fabs(millis) > 9.0e15) // beyond what a date can hold
        return std::nullopt;
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(qint64(millis), QTimeZone::utc());
    const QString text = formatInternetDateTime(instant, DateTimePrecision::milliseconds);
    // An empty text would otherwise be stored as a creation time that is present but says nothing.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

namespace {
// Only id and settings are required, so a quiz without questions decodes. The createdAt entry
// names its own decoder because the value may come in three forms.
constexpr auto quizFields = json::fields(
    json::required("id", &QuizDTO::id),
    json::optional("name", &QuizDTO::name),
    json::optional("fileHash", &QuizDTO::fileHash),
    json::optional("sourceSetDocumentId", &QuizDTO::sourceSetDocumentId),
    json::optional("generation", &QuizDTO::generation),
    json::required("settings", &QuizDTO::settings),
    json::optional("questions", &QuizDTO::questions),
    json::optional("questionCount", &QuizDTO::questionCount),
    json::optional("reasonsPending", &QuizDTO::reasonsPending),
    json::custom("createdAt", &QuizDTO::createdAt, &QuizDTO::decodeTimestampString),
    json::optional("stimuli", &QuizDTO::stimuli),
    json::optional("questionGroups", &QuizDTO::questionGroups),
    json::optional("planTaskId", &QuizDTO::planTaskId),
    json::optional("planTaskArtifactId", &QuizDTO::planTaskArtifactId),
    json::optional("planTaskArtifactSpecHash", &QuizDTO::planTaskArtifactSpecHash),
    json::lenient("planTaskKind", &QuizDTO::planTaskKind),
    json::optional("importRetryRequestId", &QuizDTO::importRetryRequestId),
    json::optional("suggestedAnswers", &QuizDTO::suggestedAnswers),
    json::optional("importSummary", &QuizDTO::importSummary),
    json::optional("generationError", &QuizDTO::generationError),
    json::optional("restartsRemaining", &QuizDTO::restartsRemaining),
    json::optional("questionSliceOf", &QuizDTO::questionSliceOf),
    json::lenient("attemptPolicy", &QuizDTO::attemptPolicy));
} // namespace

QuizDTO QuizDTO::fromJson(const QJsonValue& value)
{
    QuizDTO quiz = json::decodeFields(quizFields, value);
    // The clamp runs only on decoding; a QuizDTO filled in by code keeps whatever it is given. An
    // absent count stays absent and is not turned into 0.
    if (quiz.restartsRemaining && *quiz.restartsRemaining < 0)
        quiz.restartsRemaining = 0;
    return quiz;
}

// The result can differ from the reply that was decoded: dropped lenient values are gone, a
// negative restart count has become 0, and createdAt is held as text even if it came as a number.
QJsonValue QuizDTO::toJson() const
{
    return json::encodeFields(quizFields, *this);
}

Quiz QuizDTO::toDomain() const
{
    // A missing answer mode and an unknown one both end as single in the domain, so the original
    // word can no longer be seen there.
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
    // Generation ends up empty both when none was sent and when its mode is unknown. One date
    // parser is enough for createdAt, since decoding has already turned objects and numbers into
    // text. Designated initializers must keep the declaration order, and a field left out here
    // silently takes its default.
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
