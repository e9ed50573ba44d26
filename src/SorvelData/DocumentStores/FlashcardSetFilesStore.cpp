/*
 * Reads a subject's files, plan and build data, along with upload and plan-request progress, and
 * turns the stored fields into domain values. Listing needs one document read: each fileMap entry
 * passes the visibility rules, becomes a SetFile and is sorted, and the plan config is decoded
 * from the same snapshot. Each read passes the configured gate before it asks for the database, as
 * storeDatabase requires. File entries are decoded leniently, field by field, while the fetch
 * methods catch nothing themselves.
 */
#include "SorvelData/DocumentStores/FlashcardSetFilesStore.h"

#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/SetDocumentPlanFields.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/Text.h"

#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// A missing field, a value that is not a text and a word fromRaw does not know all end as nothing,
// so callers cannot tell them apart.
template <class E>
std::optional<E> exactVocabulary(const DocumentFields& entry, const QString& key)
{
    const auto raw = stringField(entry, key);
    return raw ? fromRaw<E>(*raw) : std::nullopt;
}

// The entry value through the record's own decoding; nothing when missing or malformed.
template <class T>
std::optional<T> decodedRecord(const DocumentFields& entry, const char* key)
{
    const DocumentValue* value = documentField(entry, QString::fromLatin1(key));
    if (!value)
        return std::nullopt;
    // Only decoding errors are absorbed, so one malformed nested record costs its own field and
    // not the whole file. Any other exception still passes through.
    try {
        return decodeDocumentRecord<T>(*value);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

// Newest upload first. A missing date counts as the smallest possible time and so sorts after
// every dated file; equal times, two missing dates included, fall back to the file name. Equal
// names return false both ways, as a sort comparison must.
bool isListedBefore(const SetFile& a, const SetFile& b)
{
    const qint64 aDate = a.uploadDate ? a.uploadDate->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 bDate = b.uploadDate ? b.uploadDate->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    if (aDate != bDate)
        return aDate > bDate;
    return localizedCaseInsensitiveCompare(a.fileName, b.fileName) < 0;
}

} // namespace

SetFilePlanFields SetFilePlanFields::fromEntry(const DocumentFields& entry)
{
    return {.quickQuiz = stringField(entry, QStringLiteral("quickQuiz")),
            .plannerParticipation = stringField(entry, QStringLiteral("plannerParticipation")),
            .ingestFailureReason = stringField(entry, QStringLiteral("ingestFailureReason"))};
}

// Only the address of the services is kept, so they must outlive the store.
FlashcardSetFilesStore::FlashcardSetFilesStore(QString uid, const HostedServices& app) : uid_(std::move(uid)), app_(&app) {}

// Stricter than firestoreDateValue: a text must be a date-time without fractional seconds, so
// "2024-05-01T10:00:00Z" is read and "2024-05-01T10:00:00.000Z" is not. Numbers give nothing.
std::optional<QDateTime> FlashcardSetFilesStore::readDate(const DocumentValue* value)
{
    if (const QString* textValue = stringValue(value))
        return parseInternetDateTime(*textValue, FractionalSeconds::forbidden);
    return timestampDate(value);
}

std::optional<qint64> FlashcardSetFilesStore::readInt(const DocumentValue* value) { return numberAsInt64(value); }

// True when the entry names another entry's key as its source and its content type is a text type
// in any letter case. Key "b" with source "a" and type "Text/Plain" is a copy; with source "b" it
// refers to itself and is not.
bool FlashcardSetFilesStore::isDerivedTextCopy(const QString& key, const DocumentFields& entry)
{
    const auto source = stringField(entry, QStringLiteral("sourceFileHash"));
    if (!source)
        return false;
    const QString trimmedSource = text::trimmed(*source);
    if (trimmedSource.isEmpty() || trimmedSource == key)
        return false;
    return stringField(entry, QStringLiteral("contentType")).value_or(QString()).toLower().startsWith(QStringLiteral("text/"));
}

// The order of the tests sets their priority. An empty key is refused even when marked visible;
// then an explicit "hidden" or "visible" decides. Any other stored word is ignored, and the entry
// is judged by its source kind and by isDerivedTextCopy. A text copy marked "visible" is therefore
// listed.
bool FlashcardSetFilesStore::decodeDocumentLibraryVisibility(const QString& key, const DocumentFields& entry)
{
    if (key.isEmpty())
        return false;
    const auto visibility = stringField(entry, QStringLiteral("documentLibraryVisibility"));
    if (visibility == QStringLiteral("hidden"))
        return false;
    if (visibility == QStringLiteral("visible"))
        return true;
    if (stringField(entry, QStringLiteral("sourceKind")) == QStringLiteral("highlight_selection"))
        return false;
    return !isDerivedTextCopy(key, entry);
}

// Gives nothing for an entry that is not a map or is not to be shown; the caller skips both alike.
// Past that point a bad field only empties itself.
std::optional<SetFile> FlashcardSetFilesStore::makeSetFile(const QString& key, const DocumentValue& value)
{
    const DocumentFields* entry = value.asMap();
    if (!entry || !decodeDocumentLibraryVisibility(key, *entry))
        return std::nullopt;
    const auto field = [&](const char* name) { return documentField(*entry, QString::fromLatin1(name)); };

    // A missing or blank name falls back to the key, which visibility has already shown to be
    // non-empty, so a listed file has a name to show.
    const QString fileName = text::trimmed(stringField(*entry, QStringLiteral("fileName")).value_or(QString()));
    // The raw value is kept beside the decoded record because isQuestionBank has three outcomes:
    // nothing when the field is missing, false for a stored null, true for anything else. It stays
    // true when the record itself cannot be decoded and questionBank is left empty.
    const DocumentValue* questionBank = field("questionBank");
    const SetFilePlanFields plan = SetFilePlanFields::fromEntry(*entry);
    return SetFile{.id = key,
                   .fileName = fileName.isEmpty() ? key : fileName,
                   .uploadDate = readDate(field("uploadDate")),
                   .importedAt = readDate(field("importedAt")),
                   .storagePath = stringField(*entry, QStringLiteral("storagePath")),
                   .contentType = stringField(*entry, QStringLiteral("contentType")),
                   .pageCount = readInt(field("pageCount")),
                   .kind = stringField(*entry, QStringLiteral("kind")),
                   .mimeType = stringField(*entry, QStringLiteral("mimeType")),
                   .ingestState = exactVocabulary<SetFileIngestState>(*entry, QStringLiteral("ingestState")),
                   .ingestError = stringField(*entry, QStringLiteral("ingestError")),
                   .sourceKind = stringField(*entry, QStringLiteral("sourceKind")),
                   .analysisState = exactVocabulary<SetFileAnalysisState>(*entry, QStringLiteral("analysisState")),
                   .isQuestionBank = questionBank ? std::optional<bool>(!questionBank->isNull()) : std::nullopt,
                   .questionBank = decodedRecord<SetFileQuestionBank>(*entry, "questionBank"),
                   .firstLook = decodedRecord<SetFileFirstLook>(*entry, "firstLook"),
                   .quickQuiz = plan.quickQuiz,
                   .plannerParticipation = plan.plannerParticipation,
                   .ingestFailureReason = plan.ingestFailureReason};
}

FlashcardSetFilesStore::Listing FlashcardSetFilesStore::listSetFiles(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(QStringLiteral("firestore.setFiles.list.skipped"), uid_,
                                         QStringLiteral("/userFlashcardSets/<uid>/flashcardSets/<setId>"),
                                         {{QStringLiteral("setId"), setId}}, *app_);
    const QString loggedPath = QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets/") + setId;
    // The database is obtained inside the call, so an error from storeDatabase is handled by
    // callLoggingFailure just like one from the read.
    const DocumentSnapshot snapshot = callLoggingFailure(*app_, QStringLiteral("firestore.setFiles.list.failed"), uid_, loggedPath,
                                                         {{QStringLiteral("setId"), setId}},
                                                         [&] { return storeDatabase(*app_)->get(StorePaths::subject(uid_, setId)); });
    // A subject without a document is an empty listing, not an error.
    if (!snapshot.fields)
        return {};

    QList<SetFile> files;
    // A fileMap that is absent or not a map leaves the list empty, and the plan config is still
    // returned.
    if (const DocumentFields* fileMap = mapValue(documentField(*snapshot.fields, QStringLiteral("fileMap")))) {
        for (auto it = fileMap->cbegin(); it != fileMap->cend(); ++it) {
            if (auto file = makeSetFile(it.key(), it.value()))
                files.append(std::move(*file));
        }
    }
    // The stable sort keeps files with equal date and name in the order the map gave them.
    std::stable_sort(files.begin(), files.end(), isListedBefore);
    return {std::move(files), decodeSetDocumentPlanFields(*snapshot.fields).learningPlanConfig};
}

// Reads the same document as listSetFiles but without its failure log. Nothing can mean either
// that the document is missing or that it holds no plan config.
std::optional<LearningPlanConfig> FlashcardSetFilesStore::fetchLearningPlanConfig(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    const DocumentSnapshot snapshot = storeDatabase(*app_)->get(StorePaths::subject(uid_, setId));
    if (!snapshot.fields)
        return std::nullopt;
    return decodeSetDocumentPlanFields(*snapshot.fields).learningPlanConfig;
}

std::optional<SubjectBuildMetadata> FlashcardSetFilesStore::fetchSubjectBuildMetadata(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    const DocumentSnapshot snapshot = storeDatabase(*app_)->get(StorePaths::subject(uid_, setId));
    if (!snapshot.fields)
        return std::nullopt;
    // Unlike decodedRecord, this lets a decoding error reach the caller, which keeps a malformed
    // document distinct from a missing one.
    return decodeDocumentRecord<SubjectBuildMetadata>(*snapshot.fields);
}

std::optional<UploadIngestProgress> FlashcardSetFilesStore::fetchUploadDocument(const QString& setId, const QString& fileHash) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    const DocumentPath path = StorePaths::subject(uid_, setId).collection(QStringLiteral("uploads")).document(fileHash);
    // Names the server as source, which the subject reads do not, because progress is only useful
    // when current.
    const DocumentSnapshot snapshot = storeDatabase(*app_)->get(path, DocumentSource::server);
    if (!snapshot.fields)
        return std::nullopt;
    return UploadIngestProgress::fromJson(documentFieldsToJson(*snapshot.fields));
}

std::optional<PdfUploadPlanStatus> FlashcardSetFilesStore::fetchPdfUploadPlanRequest(const QString& setId,
                                                                                    const QString& requestId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // Plan requests live under their own root collection, outside the subject's document, so the
    // path is built here and not through StorePaths.
    const DocumentPath path = CollectionPath(QStringLiteral("pdfUploadPlans"))
                                  .document(uid_)
                                  .collection(QStringLiteral("sets"))
                                  .document(setId)
                                  .collection(QStringLiteral("requests"))
                                  .document(requestId);
    const DocumentSnapshot snapshot = storeDatabase(*app_)->get(path, DocumentSource::server);
    if (!snapshot.fields)
        return std::nullopt;
    return PdfUploadPlanStatus::fromJson(documentFieldsToJson(*snapshot.fields));
}

} // namespace sorvel
