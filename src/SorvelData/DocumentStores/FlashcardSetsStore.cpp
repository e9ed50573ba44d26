/*
 * Reads a user's subject documents as FlashcardSet values and renames them. listSets and fetchSet
 * both hand their snapshots to subjectsOf, which lets makeSubject drop the subjects under deletion
 * and then sorts the rest. makeSubject takes the simple fields from the document values directly,
 * and the plan settings and most of the library part from a JSON form of the same fields. The
 * store caches nothing, so each listing or fetch queries the database again, and it keeps only a
 * pointer to the services object, which must outlive it.
 */
#include "SorvelData/DocumentStores/FlashcardSetsStore.h"

#include "SorvelData/DocumentDatabase/DocumentRecordCoding.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Subjects/SubjectName.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// One "fileMap" entry as the record decoding reads it; an entry that is not a map fails the whole map.
struct LibraryFileBasis {
    std::optional<QString> fileName;
    std::optional<QString> contentType;
    std::optional<QString> kind;
    std::optional<QString> documentLibraryVisibility;
    std::optional<QString> sourceKind;
    std::optional<QString> sourceFileHash;
    // Kept as raw text here; LibraryBasis::from turns it into the enum, so a text the enum does
    // not know costs only this value and not the entry.
    std::optional<QString> ingestState;
    std::optional<QString> plannerParticipation;
    std::optional<QDateTime> uploadDate;
    std::optional<qint64> pageCount;
    std::optional<qint64> processedPageCount;

    static LibraryFileBasis from(const json::Reader& in);
};

// Timestamps arrive as internet date-time text, so a stored text with or without fractional seconds
// reads the same way.
constexpr auto libraryFileBasisFields = json::fields(
    json::lenient("fileName", &LibraryFileBasis::fileName),
    json::lenient("contentType", &LibraryFileBasis::contentType),
    json::lenient("kind", &LibraryFileBasis::kind),
    json::lenient("documentLibraryVisibility", &LibraryFileBasis::documentLibraryVisibility),
    json::lenient("sourceKind", &LibraryFileBasis::sourceKind),
    json::lenient("sourceFileHash", &LibraryFileBasis::sourceFileHash),
    json::lenient("ingestState", &LibraryFileBasis::ingestState),
    json::lenient("plannerParticipation", &LibraryFileBasis::plannerParticipation),
    json::lenient("uploadDate", &LibraryFileBasis::uploadDate),
    json::lenient("pageCount", &LibraryFileBasis::pageCount),
    json::lenient("processedPageCount", &LibraryFileBasis::processedPageCount));

// The table above drives the decoding, so a new field needs both a member and a row there; a
// member without a row stays absent.
LibraryFileBasis LibraryFileBasis::from(const json::Reader& in)
{
    return json::decodeFields(libraryFileBasisFields, in);
}

// The library part of a subject document, collected in one place before makeSubject moves it into
// the subject. The member defaults are what a document without these fields gives.
struct LibraryBasis {
    std::optional<QString> libraryFolderId;
    std::optional<double> libraryOrder;
    bool isPreview = false;
    QList<LibraryFileEntry> files;
    std::optional<LibraryReviewSummary> reviewSummary;

    static LibraryBasis from(const DocumentFields& fields)
    {
        const json::Reader in(documentFieldsToJson(fields));
        LibraryBasis basis;
        basis.libraryFolderId = in.lenient<QString>(QStringLiteral("libraryFolderId"));
        // An empty folder id means the same as a missing one, so later code has to test only for
        // absence.
        if (basis.libraryFolderId && basis.libraryFolderId->isEmpty())
            basis.libraryFolderId.reset();
        // Non-finite numbers arrive as null and read as none.
        basis.libraryOrder = in.lenient<double>(QStringLiteral("libraryOrder"));
        // Looked up in the document fields because only its presence matters here: a value of
        // another type still counts as an expiry, while an explicit null does not.
        const DocumentValue* publicExpiry = documentField(fields, QStringLiteral("publicExpiresAt"));
        basis.isPreview = isLibraryPreviewSubject(in.lenient<QString>(QStringLiteral("path")),
                                                  in.lenientValue<QStringList>(QStringLiteral("tags"), {}),
                                                  publicExpiry && !publicExpiry->isNull());
        // One entry that is not a map fails the whole map.
        QMap<QString, LibraryFileBasis> fileMap;
        // A missing "fileMap", or one that is not a map, skips the block and leaves the file list
        // empty.
        if (const QJsonValue map = in.raw(QStringLiteral("fileMap")); map.isObject()) {
            const QJsonObject entries = map.toObject();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (!it.value().isObject()) {
                    // Entries already decoded must go as well: {"a": {...}, "b": 3} gives no files
                    // at all, although "a" was inserted before "b" was reached.
                    fileMap.clear();
                    break;
                }
                fileMap.insert(it.key(), LibraryFileBasis::from(json::Reader(it.value().toObject())));
            }
        }
        // QMap iterates in ascending key order, so the files come out ordered by hash and not by
        // upload date.
        for (auto it = fileMap.cbegin(); it != fileMap.cend(); ++it) {
            const LibraryFileBasis& file = it.value();
            basis.files.append({.hash = it.key(),
                                .fileName = file.fileName.value_or(QString()),
                                .uploadDate = file.uploadDate,
                                .contentType = file.contentType,
                                .kind = file.kind,
                                .documentLibraryVisibility = file.documentLibraryVisibility,
                                .sourceKind = file.sourceKind,
                                .sourceFileHash = file.sourceFileHash,
                                .pageCount = file.pageCount,
                                .processedPageCount = file.processedPageCount,
                                .ingestState = file.ingestState ? fromRaw<SetFileIngestState>(*file.ingestState) : std::nullopt,
                                .plannerParticipation = file.plannerParticipation});
        }
        const DocumentFields* manifest = mapValue(documentField(fields, QStringLiteral("cardsManifest")));
        // Both steps may be missing: without a manifest the inner lookup is not made, and without
        // a summary map reviewSummary stays absent, which differs from a summary full of zeros.
        if (const DocumentFields* summary = manifest ? mapValue(documentField(*manifest, QStringLiteral("reviewSummaryV1"))) : nullptr) {
            const json::Reader read(documentFieldsToJson(*summary));
            // The schema version is carried along unchecked, as 0 when it is missing or malformed,
            // and needsRecompute is passed on as stored. Whoever uses the summary has to look at
            // both; cardCount makes its own check on the raw fields.
            basis.reviewSummary = LibraryReviewSummary{
                .schemaVersion = read.lenientValue<qint64>(QStringLiteral("schemaVersion"), 0),
                .startedNoDue = read.lenientValue<qint64>(QStringLiteral("startedNoDue"), 0),
                .reviewDueByEpochHour = read.lenientValue<QMap<QString, qint64>>(QStringLiteral("reviewDueByEpochHour"), {}),
                .needsRecompute = read.lenientValue<bool>(QStringLiteral("needsRecompute"), false)};
        }
        return basis;
    }
};

// The card count of a "cardsManifest" map: its review summary's total when the summary is current.
std::optional<qint64> cardCount(const DocumentFields& manifest)
{
    // The plain count is the fallback for each case below, and is itself absent when it is not a
    // number.
    const auto count = numberAsInt64(documentField(manifest, QStringLiteral("count")));
    const DocumentFields* summary = mapValue(documentField(manifest, QStringLiteral("reviewSummaryV1")));
    // The summary is used only at schema version 1 and when it is not marked for recomputing. With
    // count 40 and total 42, a current summary gives 42 and one with needsRecompute set gives 40.
    // A missing version compares unequal to 1 and so rules the summary out, whereas a missing
    // needsRecompute compares unequal to true and leaves it usable.
    if (!summary || numberAsInt64(documentField(*summary, QStringLiteral("schemaVersion"))) != 1
        || booleanOrNumber(documentField(*summary, QStringLiteral("needsRecompute"))) == true)
        return count;
    const auto total = numberAsInt64(documentField(*summary, QStringLiteral("total")));
    // This tests whether a total is present, not whether it is non-zero, so a total of 0 is
    // returned as 0 and does not fall back to the count.
    return total ? total : count;
}

QString subjectName(const DocumentFields& fields)
{
    const QString* name = stringValue(documentField(fields, QStringLiteral("name")));
    // A missing name, one that is not text and one made only of whitespace all end up empty here
    // and get the translated placeholder, so a subject always has something to show.
    const QString trimmed = name ? text::trimmed(*name) : QString();
    return trimmed.isEmpty() ? QCoreApplication::translate("sorvel", "Untitled") : trimmed;
}

qint64 sortDate(const FlashcardSet& subject)
{
    // updatedAt wins whenever it is present; createdAt is used only in its absence, not when it is
    // later.
    const auto date = subject.updatedAt ? subject.updatedAt : subject.createdAt;
    // The smallest value puts subjects without either date at the end of a newest-first order.
    return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

QList<FlashcardSet> subjectsOf(const QList<DocumentSnapshot>& documents)
{
    QList<FlashcardSet> subjects;
    for (const DocumentSnapshot& document : documents) {
        if (auto subject = FlashcardSetsStore::makeSubject(document))
            subjects.append(std::move(*subject));
    }
    // Sorting waits until all the documents are converted, since the order depends on decoded
    // dates and names and not on the order of the query.
    FlashcardSetsStore::sortSubjects(subjects);
    return subjects;
}

// listSets and fetchSet share these event names and this path template, so the log does not tell
// the two calls apart by event.
const QString listSkipped = QStringLiteral("firestore.flashcardSets.list.skipped");
const QString listFailed = QStringLiteral("firestore.flashcardSets.list.failed");
const QString subjectsTemplate = QStringLiteral("/userFlashcardSets/<uid>/flashcardSets");

} // namespace

FlashcardSetsStore::FlashcardSetsStore(QString uid, const HostedServices& app) : uid_(std::move(uid)), app_(&app) {}

std::optional<FlashcardSet> FlashcardSetsStore::makeSubject(const DocumentSnapshot& document)
{
    // A snapshot without fields still becomes a subject, with the placeholder name and its
    // optional parts absent. The empty result is kept for subjects under deletion, so callers must
    // not take it as the sign of a missing document.
    const DocumentFields fields = document.fields.value_or(DocumentFields());
    if (const QString* deletionId = stringValue(documentField(fields, QStringLiteral("deletionId"))); deletionId && !deletionId->isEmpty())
        return std::nullopt;

    FlashcardSet subject;
    subject.id = document.id();
    subject.name = subjectName(fields);
    subject.createdAt = timestampDate(documentField(fields, QStringLiteral("createdAt")));
    subject.updatedAt = timestampDate(documentField(fields, QStringLiteral("updatedAt")));
    // Without a manifest map the subject's card count keeps its default.
    if (const DocumentFields* manifest = mapValue(documentField(fields, QStringLiteral("cardsManifest"))))
        subject.cardCount = cardCount(*manifest);
    if (const QString* path = stringValue(documentField(fields, QStringLiteral("path"))))
        subject.path = *path;
    // The plan settings through their own decoding: a map that does not fit leaves them absent.
    try {
        // The conversion and the decoding both sit inside the try, so a DecodingError from either
        // ends here and the rest of the subject is still read.
        const json::Reader in(documentFieldsToJson(fields));
        subject.learningPlanConfig = in.optional<LearningPlanConfig>(QStringLiteral("learningPlanConfig"));
    } catch (const DecodingError&) {
    }
    // A local value that is not used again, so its members can be moved out one by one.
    LibraryBasis library = LibraryBasis::from(fields);
    subject.libraryFolderId = std::move(library.libraryFolderId);
    subject.libraryOrder = library.libraryOrder;
    subject.isLibraryPreview = library.isPreview;
    subject.libraryFiles = std::move(library.files);
    subject.reviewSummary = std::move(library.reviewSummary);
    return subject;
}

void FlashcardSetsStore::sortSubjects(QList<FlashcardSet>& subjects)
{
    // The comparison must stay a strict ordering for std::stable_sort. Dates are compared in
    // milliseconds, newest first; subjects equal in both date and name keep their incoming order.
    std::stable_sort(subjects.begin(), subjects.end(), [](const FlashcardSet& a, const FlashcardSet& b) {
        const qint64 aDate = sortDate(a);
        const qint64 bDate = sortDate(b);
        if (aDate != bDate)
            return aDate > bDate;
        // Reached only for equal dates, which includes two subjects that both have none.
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
}

QList<FlashcardSet> FlashcardSetsStore::listSets() const
{
    // Stays outside the logged call below, so a missing configuration is recorded as skipped and
    // not as failed.
    FirebaseBootstrap::requireConfigured(listSkipped, uid_, subjectsTemplate, {}, *app_);
    // Paged by document id, so a learner with more subjects than one page still sees them all.
    const QList<DocumentSnapshot> documents =
        callLoggingFailure(*app_, listFailed, uid_, QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets"), {}, [&] {
            const auto database = storeDatabase(*app_);
            // Each later page is derived from this query and not from the previous page's, so
            // every query carries just one cursor.
            const Query firstPage = Query(StorePaths::subjects(uid_)).limit(pageSize);
            QList<DocumentSnapshot> all;
            Query page = firstPage;
            while (true) {
                QuerySnapshot snapshot = database->query(page);
                // Worked out before the documents are moved away, because the size of a moved-from
                // list says nothing reliable. 450 subjects take pages of 200, 200 and 50; exactly
                // 400 take a third, empty page to find the end.
                const bool isLast = snapshot.documents.size() < pageSize;
                all.append(std::move(snapshot.documents));
                if (isLast)
                    return all;
                // Only a full page gets this far, so the list is not empty and last() is valid.
                page = firstPage.startAfter(all.last());
            }
        });
    // The pages arrive in document-id order, so the listing order can be made only once all of
    // them are here.
    return subjectsOf(documents);
}

std::optional<FlashcardSet> FlashcardSetsStore::fetchSet(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(listSkipped, uid_, subjectsTemplate, {}, *app_);
    const QuerySnapshot snapshot =
        callLoggingFailure(*app_, listFailed, uid_, QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets"), {}, [&] {
            // A query and not a direct read: an unknown id gives an empty result, whereas a
            // snapshot without fields would come out of makeSubject as an untitled subject.
            return storeDatabase(*app_)->query(
                Query(StorePaths::subjects(uid_)).whereDocumentId(Query::Operator::equal, {setId}));
        });
    // Sharing this path with listSets hides a subject under deletion here as well. Document ids
    // are unique within a collection, so at most one subject is left.
    const QList<FlashcardSet> subjects = subjectsOf(snapshot.documents);
    if (subjects.isEmpty())
        return std::nullopt;
    return subjects.first();
}

void FlashcardSetsStore::renameSet(const QString& setId, const QString& name) const
{
    // Checked before the name, so an app that is not configured reports that even when the name is
    // invalid too.
    FirebaseBootstrap::requireConfigured(*app_);
    // The normalised text is both what is validated and what is written, so the two cannot differ.
    const QString normalized = SubjectName::normalized(name);
    if (const auto message = SubjectName::validationMessage(normalized))
        throw SorvelError::validation(*message);
    const QString loggedPath = QStringLiteral("/userFlashcardSets/") + uid_ + QStringLiteral("/flashcardSets/") + setId;
    callLoggingFailure(*app_, QStringLiteral("firestore.flashcardSets.rename.failed"), uid_, loggedPath, {}, [&] {
        WriteBatch batch;
        // Both fields go in one update, so the name cannot change without the time. As listings
        // sort by updatedAt first, a renamed subject moves towards the top.
        batch.update(StorePaths::subject(uid_, setId), {{QStringLiteral("name"), DocumentValue::string(normalized)},
                                                         {QStringLiteral("updatedAt"), FieldValue::serverTimestamp()}});
        storeDatabase(*app_)->commit(batch);
    });
}

} // namespace sorvel
