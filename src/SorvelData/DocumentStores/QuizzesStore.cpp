/*
 * Lists and counts the quizzes of a subject and decodes their documents. quizFromDocument works in
 * two passes: decodeQuiz reads field by field, so that one bad value does not lose the quiz, and
 * QuizImportFields then decodes the whole document as one record and supplies the import outcome
 * and the intent. The second pass has to come last because it writes into the quiz made by the
 * first. The static readers take a pointer that is null for a missing field and answer with an
 * empty optional. The store keeps a pointer to the services object, which must outlive it.
 */
#include "SorvelData/DocumentStores/QuizzesStore.h"

#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

namespace {

// The import outcome and the intent, decoded from the whole document as one record: a wrong type
// of either text fails it all; a summary or settings that do not decode are absent.
struct QuizImportFields {
    struct Settings {
        // The only setting read through this record; decodeSettings reads the others.
        std::optional<QString> intent;

        static Settings fromJson(const QJsonValue& value)
        {
            return {json::Reader(value).optional<QString>(QStringLiteral("intent"))};
        }
        QJsonValue toJson() const { return json::Writer().setIfPresent(QStringLiteral("intent"), intent).value(); }
    };

    std::optional<QString> generationError;
    std::optional<QString> importRetryRequestId;
    std::optional<QuizImportSummary> importSummary;
    std::optional<Settings> settings;

    static QuizImportFields from(const DocumentFields& fields);
};

constexpr auto quizImportFields = json::fields(
    json::optional("generationError", &QuizImportFields::generationError),
    json::optional("importRetryRequestId", &QuizImportFields::importRetryRequestId),
    json::lenient("importSummary", &QuizImportFields::importSummary),
    json::lenient("settings", &QuizImportFields::settings));

QuizImportFields QuizImportFields::from(const DocumentFields& fields)
{
    return json::decodeFields(quizImportFields, json::Reader(documentFieldsToJson(fields)));
}

} // namespace

QuizzesStore::QuizzesStore(QString uid, const HostedServices& app) : uid_(std::move(uid)), app_(&app) {}

CollectionPath QuizzesStore::quizzes(const QString& setId) const
{
    return StorePaths::subject(uid_, setId).collection(QStringLiteral("quizzes"));
}

// The real path for failure logs, with the ids filled in; the skip event in listQuizzes uses a
// template with placeholders instead. It has to be kept in step with quizzes(), which builds the
// path that is actually queried.
QString QuizzesStore::loggedPath(const QString& setId) const
{
    return QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets/") + setId + QStringLiteral("/quizzes");
}

std::optional<qint64> QuizzesStore::readInt(const DocumentValue* value) { return firestoreIntValue(value); }

std::optional<QList<qint64>> QuizzesStore::readIntArray(const DocumentValue* value)
{
    const DocumentValue::Array* array = value ? value->asArray() : nullptr;
    if (!array)
        return std::nullopt;
    QList<qint64> numbers;
    for (const DocumentValue& element : *array) {
        // Elements that are not numbers are dropped one by one, while order and duplicates are
        // kept: [3, "x", 5] gives [3, 5].
        if (auto number = readInt(&element))
            numbers.append(*number);
    }
    // An empty array and one without a single number read like a missing field, so a list that is
    // returned has at least one element.
    if (numbers.isEmpty())
        return std::nullopt;
    return numbers;
}

std::optional<bool> QuizzesStore::readBool(const DocumentValue* value) { return booleanOrNumber(value); }

std::optional<QDateTime> QuizzesStore::readDate(const DocumentValue* value) { return timestampDate(value); }

std::optional<CognitiveMix> QuizzesStore::decodeCognitiveMix(const DocumentValue* value)
{
    const DocumentFields* map = mapValue(value);
    if (!map)
        return std::nullopt;
    // Every value in the map must be a number, even under a key that is not read below:
    // {"knowledge": 0.5, "note": "x"} gives no mix at all. A share that is merely missing is fine,
    // so {"knowledge": 0.5} gives a mix with the other two absent.
    for (const DocumentValue& share : *map) {
        if (!numberAsDouble(&share))
            return std::nullopt;
    }
    return CognitiveMix{.knowledge = numberAsDouble(documentField(*map, QStringLiteral("knowledge"))),
                        .understanding = numberAsDouble(documentField(*map, QStringLiteral("understanding"))),
                        .thinking = numberAsDouble(documentField(*map, QStringLiteral("thinking")))};
}

QuizSettings QuizzesStore::decodeSettings(const DocumentValue* value, std::optional<qint64> fallbackCount)
{
    QuizSettings settings;
    // The fallback is set first so that it also holds when there is no settings map. With a
    // fallback of 12, settings that say 10 give 10 and settings without a count give 12; with
    // neither number the result is 0.
    settings.questionCount = fallbackCount.value_or(0);
    const DocumentFields* map = mapValue(value);
    if (!map)
        return settings;
    const auto field = [&](const char* key) { return documentField(*map, QString::fromLatin1(key)); };
    const auto answerMode = stringField(*map, QStringLiteral("answerMode"));
    // A missing mode and one the enum does not know both become single, as this member always has
    // a value; the optional settings below stay absent instead.
    settings.answerMode = (answerMode ? fromRaw<QuizSettings::AnswerMode>(*answerMode) : std::nullopt).value_or(QuizSettings::AnswerMode::single);
    settings.questionCount = readInt(field("questionCount")).value_or(settings.questionCount);
    settings.copyVerbatim = readBool(field("copyVerbatim"));
    settings.questionFormat = stringField(*map, QStringLiteral("questionFormat"));
    settings.difficulty = stringField(*map, QStringLiteral("difficulty"));
    settings.revealMode = stringField(*map, QStringLiteral("revealMode"));
    settings.grouped = readBool(field("grouped"));
    settings.targetGroupSize = readInt(field("targetGroupSize"));
    settings.targetCognitiveMix = decodeCognitiveMix(field("targetCognitiveMix"));
    // The intent is not set here; quizFromDocument adds it from its second pass.
    return settings;
}

std::optional<QuizGeneration> QuizzesStore::decodeGeneration(const DocumentValue* value)
{
    const DocumentFields* map = mapValue(value);
    const auto mode = map ? stringField(*map, QStringLiteral("mode")) : std::nullopt;
    const auto known = mode ? fromRaw<QuizGeneration::Mode>(*mode) : std::nullopt;
    // The mode is the one required part: without a known one the other fields are dropped as well.
    // Passing this test also proves that the map is not null, which the dereferences below rely
    // on.
    if (!known)
        return std::nullopt;
    return QuizGeneration{.mode = *known,
                          .chapterId = stringField(*map, QStringLiteral("chapterId")),
                          .query = stringField(*map, QStringLiteral("query")),
                          .topK = readInt(documentField(*map, QStringLiteral("topK"))),
                          .pageIndices = readIntArray(documentField(*map, QStringLiteral("pageIndices"))),
                          .primaryPageIndices = readIntArray(documentField(*map, QStringLiteral("primaryPageIndices")))};
}

Quiz QuizzesStore::decodeQuiz(const DocumentFields& fields, const QString& documentId)
{
    const auto field = [&](const char* key) { return documentField(fields, QString::fromLatin1(key)); };
    // Trimmed so that an id of only whitespace counts as missing and the document id takes its
    // place below.
    const QString storedId = text::trimmed(stringField(fields, QStringLiteral("id")).value_or(QString()));
    std::optional<qint64> questionCount = readInt(field("questionCount"));
    // A stored count wins, even a stored 0. Only without one is the length of the embedded
    // question array taken, whatever its elements are: eight entries give 8. With neither, the
    // count stays absent.
    if (!questionCount) {
        if (const DocumentValue::Array* questions = field("questions") ? field("questions")->asArray() : nullptr)
            questionCount = questions->size();
    }
    std::optional<QuizSliceLineage> slice;
    if (const DocumentValue* lineage = field("questionSliceOf")) {
        // The lineage is decoded strictly as one record; when that fails the slice stays empty and
        // the rest of the quiz is still read.
        try {
            slice = decodeDocumentRecord<std::optional<QuizSliceLineage>>(*lineage);
        } catch (const DecodingError&) {
        }
    }
    Quiz quiz;
    quiz.id = storedId.isEmpty() ? documentId : storedId;
    quiz.name = stringField(fields, QStringLiteral("name"));
    quiz.fileHash = stringField(fields, QStringLiteral("fileHash"));
    quiz.sourceSetDocumentId = stringField(fields, QStringLiteral("sourceSetDocumentId"));
    quiz.generation = decodeGeneration(field("generation"));
    // The quiz's count feeds the settings but not the other way round: a document whose only
    // number is a settings count of 10 has settings for 10 questions and an absent count on the
    // quiz.
    quiz.settings = decodeSettings(field("settings"), questionCount);
    quiz.questionCount = questionCount;
    quiz.reasonsPending = readBool(field("reasonsPending"));
    quiz.createdAt = readDate(field("createdAt"));
    quiz.planTaskId = stringField(fields, QStringLiteral("planTaskId"));
    quiz.planTaskArtifactId = stringField(fields, QStringLiteral("planTaskArtifactId"));
    quiz.planTaskArtifactSpecHash = stringField(fields, QStringLiteral("planTaskArtifactSpecHash"));
    quiz.planTaskKind = stringField(fields, QStringLiteral("planTaskKind"));
    quiz.questionSliceOf = std::move(slice);
    // Quiz::make sees the quiz before quizFromDocument fills in the import fields and the intent,
    // so nothing it does can depend on those.
    return Quiz::make(std::move(quiz));
}

Quiz QuizzesStore::quizFromDocument(const DocumentSnapshot& document)
{
    const DocumentFields fields = document.fields.value_or(DocumentFields());
    Quiz quiz = decodeQuiz(fields, document.id());
    try {
        // Decoded into a local first: if this throws, none of the assignments below has run and
        // the quiz stays exactly as the first pass left it.
        QuizImportFields import = QuizImportFields::from(fields);
        quiz.generationError = std::move(import.generationError);
        quiz.importRetryRequestId = std::move(import.importRetryRequestId);
        quiz.importSummary = std::move(import.importSummary);
        // Settings that did not decode clear the intent explicitly; the check must come first
        // because the optional is dereferenced.
        quiz.settings.intent = import.settings ? std::move(import.settings->intent) : std::nullopt;
    } catch (const DecodingError&) {
    }
    return quiz;
}

QList<Quiz> QuizzesStore::listQuizzes(const QString& setId, const std::optional<QString>& intent) const
{
    FirebaseBootstrap::requireConfigured(QStringLiteral("firestore.quizzes.list.skipped"), uid_,
                                         QStringLiteral("/userFlashcardSets/<uid>/flashcardSets/<setId>/quizzes"),
                                         {{QStringLiteral("setId"), setId}}, *app_);
    const QuerySnapshot snapshot =
        callLoggingFailure(*app_, QStringLiteral("firestore.quizzes.list.failed"), uid_, loggedPath(setId),
                           {{QStringLiteral("setId"), setId}}, [&] {
                               const Query all(quizzes(setId));
                               // The two listings differ in order. With an intent there is only an
                               // equality filter, so Firestore returns matches by document id.
                               // Without one the newest come first, and Firestore leaves out
                               // documents that have no "createdAt" from a query ordered by it.
                               const Query query = intent ? all.where(QStringLiteral("settings.intent"), Query::Operator::equal,
                                                                      DocumentValue::string(*intent))
                                                          : all.orderBy(QStringLiteral("createdAt"), Query::Direction::descending);
                               // The limit applies to both forms and cuts in the order of the
                               // query: the newest quizzes without an intent, the lowest document
                               // ids with one.
                               return storeDatabase(*app_)->query(query.limit(listLimit));
                           });
    QList<Quiz> list;
    list.reserve(snapshot.documents.size());
    for (const DocumentSnapshot& document : snapshot.documents)
        list.append(quizFromDocument(document));
    return list;
}

qint64 QuizzesStore::countQuizzes(const QString& setId) const
{
    // This form of the check is given no event name, unlike the one in listQuizzes.
    FirebaseBootstrap::requireConfigured(*app_);
    // Counts the whole collection, without limit, filter or ordering, so the number can exceed the
    // length of what listQuizzes returns and must not be used as that length.
    return callLoggingFailure(*app_, QStringLiteral("firestore.quizzes.count.failed"), uid_, loggedPath(setId),
                              {{QStringLiteral("setId"), setId}}, [&] { return storeDatabase(*app_)->count(Query(quizzes(setId))); });
}

} // namespace sorvel
