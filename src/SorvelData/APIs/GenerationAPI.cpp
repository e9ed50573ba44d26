/*
 * Builds the JSON bodies that start flashcard, quiz and study-guide generation, posts them, and
 * decodes the handles the server answers with. The three inputs share a group of optional keys,
 * read and written by one pair of templates, while each input handles its own keys itself. A quiz
 * start has an extra step before that: `QuizInput::fromRequest` turns the app's request into a
 * body, deciding between the import and the generation shape. The settings and the replies are
 * decoded from field tables instead. No state is kept between calls.
 */
#include "SorvelData/APIs/GenerationAPI.h"

#include "SorvelData/APIs/ServerRejectionMapping.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// The keys every start body shares: the generation options and the scope's mode, chapter, query,
// top-K and pages.
template <class Input>
void readSharedKeys(const json::Reader& in, Input& input)
{
    // Works for any input type that has these eight members as optionals. A key added here must
    // also be added to `writeSharedKeys`, or a body read and written again loses it.
    input.reasoningTier = in.optional<QString>(QStringLiteral("reasoningTier"));
    input.chosenLanguage = in.optional<QString>(QStringLiteral("chosenLanguage"));
    input.promptInjection = in.optional<QString>(QStringLiteral("promptInjection"));
    input.mode = in.optional<GenerationScopeMode>(QStringLiteral("mode"));
    input.chapterId = in.optional<QString>(QStringLiteral("chapterId"));
    input.query = in.optional<QString>(QStringLiteral("query"));
    input.topK = in.optional<qint64>(QStringLiteral("topK"));
    input.pageIndices = in.optional<QList<qint64>>(QStringLiteral("pageIndices"));
}

// The counterpart of `readSharedKeys`. It appends to the caller's writer and returns that same
// writer, so the caller can finish with `.value()`; the keys the body has of its own are set
// before the call.
template <class Input>
json::Writer& writeSharedKeys(json::Writer& out, const Input& input)
{
    // An unset field leaves no key at all, which differs from sending null. A set but empty value,
    // such as an empty page list, still counts as present.
    return out.setIfPresent(QStringLiteral("reasoningTier"), input.reasoningTier)
        .setIfPresent(QStringLiteral("chosenLanguage"), input.chosenLanguage)
        .setIfPresent(QStringLiteral("promptInjection"), input.promptInjection)
        .setIfPresent(QStringLiteral("mode"), input.mode)
        .setIfPresent(QStringLiteral("chapterId"), input.chapterId)
        .setIfPresent(QStringLiteral("query"), input.query)
        .setIfPresent(QStringLiteral("topK"), input.topK)
        .setIfPresent(QStringLiteral("pageIndices"), input.pageIndices);
}

} // namespace

GenerationAPI::FlashcardsInput GenerationAPI::FlashcardsInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The subject id is the only required key. The other members start unset through their default
    // initialisers, so a key missing from the JSON stays distinguishable from one sent as false or
    // empty.
    FlashcardsInput input{.flashcardSetId = in.required<QString>(QStringLiteral("flashcardSetId"))};
    input.fileHash = in.optional<QString>(QStringLiteral("fileHash"));
    input.sourceSetDocumentId = in.optional<QString>(QStringLiteral("sourceSetDocumentId"));
    input.isBiteSizeMode = in.optional<bool>(QStringLiteral("isBiteSizeMode"));
    input.makeClozeCards = in.optional<bool>(QStringLiteral("makeClozeCards"));
    input.copyVerbatim = in.optional<bool>(QStringLiteral("copyVerbatim"));
    input.useKeywordGen = in.optional<bool>(QStringLiteral("useKeywordGen"));
    readSharedKeys(in, input);
    return input;
}

QJsonValue GenerationAPI::FlashcardsInput::toJson() const
{
    json::Writer out;
    // `set` writes the subject id unconditionally, matching the `required` read in `fromJson`; the
    // rest is written only when set.
    out.set(QStringLiteral("flashcardSetId"), flashcardSetId)
        .setIfPresent(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("sourceSetDocumentId"), sourceSetDocumentId)
        .setIfPresent(QStringLiteral("isBiteSizeMode"), isBiteSizeMode)
        .setIfPresent(QStringLiteral("makeClozeCards"), makeClozeCards)
        .setIfPresent(QStringLiteral("copyVerbatim"), copyVerbatim)
        .setIfPresent(QStringLiteral("useKeywordGen"), useKeywordGen);
    return writeSharedKeys(out, *this).value();
}

namespace {
// Every setting is optional, so `{}` decodes to settings with nothing set. The same table encodes
// them, which keeps reading and writing on the same keys.
constexpr auto quizSettingsInputFields = json::fields(
    json::optional("questionCount", &GenerationAPI::QuizSettingsInput::questionCount),
    json::optional("questionFormat", &GenerationAPI::QuizSettingsInput::questionFormat),
    json::optional("answerMode", &GenerationAPI::QuizSettingsInput::answerMode),
    json::optional("difficulty", &GenerationAPI::QuizSettingsInput::difficulty),
    json::optional("revealMode", &GenerationAPI::QuizSettingsInput::revealMode),
    json::optional("copyVerbatim", &GenerationAPI::QuizSettingsInput::copyVerbatim),
    json::optional("grouped", &GenerationAPI::QuizSettingsInput::grouped),
    json::optional("targetGroupSize", &GenerationAPI::QuizSettingsInput::targetGroupSize),
    json::optional("targetCognitiveMix", &GenerationAPI::QuizSettingsInput::targetCognitiveMix));
} // namespace

GenerationAPI::QuizSettingsInput GenerationAPI::QuizSettingsInput::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizSettingsInputFields, value);
}

QJsonValue GenerationAPI::QuizSettingsInput::toJson() const
{
    return json::encodeFields(quizSettingsInputFields, *this);
}

// Works in three steps: settle the intent and the shape, fill what both shapes share, then add
// either the import flag or the generation options. The intent that is sent and the shape that is
// chosen are kept in separate variables, because an unrecognised intent is sent as given while
// `copyVerbatim` decides the shape.
GenerationAPI::QuizInput GenerationAPI::QuizInput::fromRequest(const QuizGenerationRequest& request)
{
    // Unset and false both count as false here. The request's own value is still used further
    // down, so an unset flag stays unset in a generation body.
    const bool copyVerbatim = request.copyVerbatim == true;
    std::optional<QString> intent = request.intent;
    // The starting value is the fallback for a missing or unrecognised intent; only the two known
    // intents below override it. For example, an intent of "other" with `copyVerbatim` true is
    // sent as "other" but in the import shape.
    bool importing = copyVerbatim;
    if (!intent) {
        // An import is spelled out for the server when only the flag asked for it. Without the
        // flag the intent stays unset and its key is left out; "generate" is not filled in.
        if (copyVerbatim)
            intent = QStringLiteral("import");
    } else if (*intent == QLatin1String("import")) {
        // An explicit import wins over the flag: with `copyVerbatim` false or unset the body still
        // takes the import shape, and its settings say `copyVerbatim` true.
        importing = true;
    } else if (*intent == QLatin1String("generate")) {
        // An explicit "generate" wins as well: with `copyVerbatim` true the body keeps all
        // generation options, and the true flag travels along in the settings.
        importing = false;
    }

    const GenerationRequestScope& scope = request.scope;
    // Holds what both shapes send, the reasoning tier and the quiz name included. Designated
    // initialisers must follow the declaration order of the members, so a new field goes in at its
    // declared place. Members not named here stay unset, and the generation branch below fills in
    // the ones it needs.
    QuizInput input{
        .intent = intent,
        .requestId = request.requestId,
        .flashcardSetId = request.setId,
        .fileHash = scope.fileHash,
        .sourceSetDocumentId = scope.sourceSetDocumentId,
        .reasoningTier = request.reasoningTier,
        .quizName = request.quizName,
        .mode = scope.mode,
        .chapterId = scope.chapterId,
        .query = scope.query,
        .topK = scope.topK,
        .pageIndices = request.pageIndices,
    };
    // `revealMode` is set before the branch because it applies to imported and generated quizzes
    // alike.
    QuizSettingsInput settings{.revealMode = request.revealMode};
    if (importing) {
        // Set to a plain true rather than copied from the request, since an import chosen by its
        // intent may come with the flag unset or false.
        settings.copyVerbatim = true;
    } else {
        // These four belong to the body itself, the ones after them to the nested settings. An
        // option added only here stays out of import bodies; one that imports also need has to be
        // set before the branch.
        input.chosenLanguage = request.chosenLanguage;
        input.promptInjection = request.promptInjection;
        input.generationInstruction = request.generationInstruction;
        input.instructionDriven = request.instructionDriven;
        settings.questionCount = request.questionCount;
        settings.questionFormat = request.questionFormat;
        settings.answerMode = request.answerMode;
        settings.difficulty = request.difficulty;
        // Copied as the optional it is, so unset, false and true stay three different bodies.
        settings.copyVerbatim = request.copyVerbatim;
        settings.grouped = request.grouped;
        settings.targetGroupSize = request.targetGroupSize;
        settings.targetCognitiveMix = request.targetCognitiveMix;
    }
    // Assigned in both shapes, so the "settings" key is present even when no setting has a value.
    // The local is moved from here and must not be read afterwards.
    input.settings = std::move(settings);
    return input;
}

GenerationAPI::QuizInput GenerationAPI::QuizInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // Reads a body back as it stands: the intent and the settings are taken over without the rules
    // of `fromRequest`, so a missing "settings" key stays unset.
    QuizInput input{.flashcardSetId = in.required<QString>(QStringLiteral("flashcardSetId"))};
    input.intent = in.optional<QString>(QStringLiteral("intent"));
    input.requestId = in.optional<QString>(QStringLiteral("requestId"));
    input.fileHash = in.optional<QString>(QStringLiteral("fileHash"));
    input.sourceSetDocumentId = in.optional<QString>(QStringLiteral("sourceSetDocumentId"));
    input.quizName = in.optional<QString>(QStringLiteral("quizName"));
    input.generationInstruction = in.optional<QString>(QStringLiteral("generationInstruction"));
    input.instructionDriven = in.optional<bool>(QStringLiteral("instructionDriven"));
    input.settings = in.optional<QuizSettingsInput>(QStringLiteral("settings"));
    readSharedKeys(in, input);
    return input;
}

QJsonValue GenerationAPI::QuizInput::toJson() const
{
    json::Writer out;
    // The subject id is the one key written unconditionally. The settings are nested as an object
    // of their own, so their `copyVerbatim` does not sit beside the top-level keys.
    out.setIfPresent(QStringLiteral("intent"), intent)
        .setIfPresent(QStringLiteral("requestId"), requestId)
        .set(QStringLiteral("flashcardSetId"), flashcardSetId)
        .setIfPresent(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("sourceSetDocumentId"), sourceSetDocumentId)
        .setIfPresent(QStringLiteral("quizName"), quizName)
        .setIfPresent(QStringLiteral("generationInstruction"), generationInstruction)
        .setIfPresent(QStringLiteral("instructionDriven"), instructionDriven)
        .setIfPresent(QStringLiteral("settings"), settings);
    return writeSharedKeys(out, *this).value();
}

GenerationAPI::StudyGuideInput GenerationAPI::StudyGuideInput::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    // The file hash is required here, while flashcards and quizzes treat it as optional because
    // they can name a set document instead.
    StudyGuideInput input{.flashcardSetId = in.required<QString>(QStringLiteral("flashcardSetId")),
                          .fileHash = in.required<QString>(QStringLiteral("fileHash"))};
    input.copyVerbatim = in.optional<bool>(QStringLiteral("copyVerbatim"));
    input.idempotencyKey = in.optional<QString>(QStringLiteral("idempotencyKey"));
    readSharedKeys(in, input);
    return input;
}

QJsonValue GenerationAPI::StudyGuideInput::toJson() const
{
    json::Writer out;
    // Both identifying keys are written even if they are empty strings; no check is made here that
    // they hold something.
    out.set(QStringLiteral("flashcardSetId"), flashcardSetId)
        .set(QStringLiteral("fileHash"), fileHash)
        .setIfPresent(QStringLiteral("copyVerbatim"), copyVerbatim)
        .setIfPresent(QStringLiteral("idempotencyKey"), idempotencyKey);
    return writeSharedKeys(out, *this).value();
}

namespace {
// The run id is the one handle a flashcard start must return; the progress channel and key may be
// missing, so callers have to cope without them.
constexpr auto flashcardsStartResponseFields = json::fields(
    json::required("runId", &GenerationAPI::FlashcardsStartResponse::runId),
    json::optional("progressChannel", &GenerationAPI::FlashcardsStartResponse::progressChannel),
    json::optional("progressKey", &GenerationAPI::FlashcardsStartResponse::progressKey));

// Neither id is required, so a reply of `{}` decodes without error and yields no handle. Callers
// must test both members before following the quiz.
constexpr auto quizStartResponseFields = json::fields(
    json::optional("quizId", &GenerationAPI::QuizStartResponse::quizId),
    json::optional("requestId", &GenerationAPI::QuizStartResponse::requestId));

// Nothing is required here either; a caller must check which handles came back before it relies on
// one.
constexpr auto studyGuideStartResponseFields = json::fields(
    json::optional("studyGuideId", &GenerationAPI::StudyGuideStartResponse::studyGuideId),
    json::optional("documentId", &GenerationAPI::StudyGuideStartResponse::documentId),
    json::optional("runId", &GenerationAPI::StudyGuideStartResponse::runId),
    json::optional("progressChannel", &GenerationAPI::StudyGuideStartResponse::progressChannel),
    json::optional("progressKey", &GenerationAPI::StudyGuideStartResponse::progressKey),
    json::optional("status", &GenerationAPI::StudyGuideStartResponse::status));
} // namespace

GenerationAPI::FlashcardsStartResponse GenerationAPI::FlashcardsStartResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardsStartResponseFields, value);
}

GenerationAPI::QuizStartResponse GenerationAPI::QuizStartResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizStartResponseFields, value);
}

GenerationAPI::StudyGuideStartResponse GenerationAPI::StudyGuideStartResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(studyGuideStartResponseFields, value);
}

GenerationAPI::FlashcardsStartResponse GenerationAPI::startFlashcards(const FlashcardsInput& input) const
{
    // This body has no idempotency key among its fields, so repeating the call could start a
    // second run.
    return rest.send<FlashcardsStartResponse>(QStringLiteral("create-flashcards-from-hash"), HTTPMethod::post,
                                              json::toCompactJson(input.toJson()));
}

GenerationAPI::QuizStartResponse GenerationAPI::startQuiz(const QuizInput& input) const
{
    // The mapping covers the quiz start only; errors from the other two starts leave as `rest`
    // throws them.
    return mappingServerRejection([&] {
        return rest.send<QuizStartResponse>(QStringLiteral("create-quiz-from-hash"), HTTPMethod::post,
                                            json::toCompactJson(input.toJson()));
    });
}

GenerationAPI::StudyGuideStartResponse GenerationAPI::startStudyGuide(const StudyGuideInput& input) const
{
    // `post` is given the typed input and not ready-made bytes, so the body is not encoded here as
    // it is in the two `send` calls. The explicit optional matches the parameter it takes.
    return rest.post<StudyGuideStartResponse>(QStringLiteral("create-study-guide-from-hash"),
                                              std::optional<StudyGuideInput>(input));
}

} // namespace sorvel
