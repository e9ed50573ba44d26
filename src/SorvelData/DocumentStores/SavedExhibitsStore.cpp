/*
 * Translates exhibits to and from document fields and runs the list, write and delete calls on a
 * subject's collection. Writing is split in two: a caller gets a path from document() and fields
 * from documentFields(), then hands both to setData(), which does not inspect them. Reading runs
 * from the ordered query through decodeExhibit(), which refuses a document without its identifying
 * texts and gives defaults to whatever else is unreadable.
 */
#include "SorvelData/DocumentStores/SavedExhibitsStore.h"

#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"

namespace sorvel {

namespace {

// Missing and empty text both come out as nothing, so callers test a single absent case. Text made
// only of spaces is kept.
std::optional<QString> nonEmpty(const DocumentFields& fields, const char* key)
{
    const QString* value = stringValue(documentField(fields, QString::fromLatin1(key)));
    return value && !value->isEmpty() ? std::optional<QString>(*value) : std::nullopt;
}

DocumentValue stringOrNull(const std::optional<QString>& value)
{
    return value ? DocumentValue::string(*value) : DocumentValue::null();
}

} // namespace

// Keeps the address of `app`, not a copy, so that object must outlive the store.
SavedExhibitsStore::SavedExhibitsStore(QString uid, const HostedServices& app) : uid_(std::move(uid)), app_(&app) {}

CollectionPath SavedExhibitsStore::collection(const QString& setId) const
{
    return StorePaths::subject(uid_, setId).collection(QStringLiteral("savedExhibits"));
}

// The name depends only on the hash and the image id, so an exhibit whose tags or note change
// keeps its document.
DocumentPath SavedExhibitsStore::document(const QString& setId, const QString& fileHash, const QString& imageId) const
{
    return collection(setId).document(SavedExhibitRules::documentId(fileHash, imageId));
}

std::optional<qint64> SavedExhibitsStore::readInt(const DocumentValue* value)
{
    // A double is settled here and never reaches the fallback, which cuts toward zero: -1.5 gives
    // -2 here but -1 from readInt64().
    if (const double* number = value ? value->asDouble() : nullptr)
        return flooredInt64(*number);
    return numberAsInt64(value);
}

std::optional<qint64> SavedExhibitsStore::readInt64(const DocumentValue* value) { return numberAsInt64(value); }

WriteFields SavedExhibitsStore::documentFields(const SavedExhibit& exhibit)
{
    DocumentValue::Array tags;
    // Tags are normalized on the way out, so the stored array can differ from the one in
    // `exhibit`.
    for (const QString& tag : SavedExhibitRules::normalizedTags(exhibit.tags))
        tags.append(DocumentValue::string(tag));
    DocumentValue urlHint = DocumentValue::null();
    // Both keys are written together because decodeExhibit() ignores a hint that lacks either one.
    if (exhibit.urlHint)
        urlHint = DocumentValue::map({{QStringLiteral("url"), DocumentValue::string(exhibit.urlHint->url)},
                                      {QStringLiteral("expiresAt"), DocumentValue::integer(exhibit.urlHint->expiresAt)}});
    const bool isMarkdown = exhibit.kind == SavedExhibitKind::markdown;
    WriteFields fields{
        {QStringLiteral("v"), DocumentValue::integer(1)},
        {QStringLiteral("kind"), DocumentValue::string(isMarkdown ? QStringLiteral("markdown") : QStringLiteral("image"))},
        {QStringLiteral("flashcardSetId"), DocumentValue::string(exhibit.flashcardSetId)},
        {QStringLiteral("fileHash"), DocumentValue::string(exhibit.fileHash)},
        {QStringLiteral("imageId"), DocumentValue::string(exhibit.imageId)},
        {QStringLiteral("pageNumber"), DocumentValue::integer(exhibit.pageNumber)},
        {QStringLiteral("altText"), DocumentValue::string(exhibit.altText)},
        {QStringLiteral("caption"), stringOrNull(exhibit.caption)},
        {QStringLiteral("fileName"), DocumentValue::string(exhibit.fileName)},
        {QStringLiteral("savedAtMs"), DocumentValue::integer(exhibit.savedAtMs)},
        {QStringLiteral("urlHint"), urlHint},
        {QStringLiteral("tags"), DocumentValue::array(tags)},
        {QStringLiteral("note"), stringOrNull(SavedExhibitRules::normalizedNote(exhibit.note))},
    };
    // Only markdown exhibits carry these two keys. Without content the text key is left out, but
    // "truncated" is still written.
    if (isMarkdown) {
        const auto [content, cut] = SavedExhibitRules::truncatedMarkdown(exhibit.contentMarkdown);
        if (content)
            fields.insert(QStringLiteral("contentMarkdown"), DocumentValue::string(*content));
        // The flag stays set once it is true: text cut before an earlier save may fit now, giving
        // `cut` false, yet it is still incomplete.
        fields.insert(QStringLiteral("truncated"), DocumentValue::boolean(cut || exhibit.truncated));
    }
    return fields;
}

std::optional<SavedExhibit> SavedExhibitsStore::decodeExhibit(const DocumentFields& fields)
{
    auto fileHash = nonEmpty(fields, "fileHash");
    auto imageId = nonEmpty(fields, "imageId");
    auto setId = nonEmpty(fields, "flashcardSetId");
    // These three texts identify the exhibit, so no default can stand in for them. They are moved
    // from in the return statement and must not be read after it.
    if (!fileHash || !imageId || !setId)
        return std::nullopt;
    const auto field = [&](const char* key) { return documentField(fields, QString::fromLatin1(key)); };

    std::optional<SavedExhibitURLHint> urlHint;
    if (const DocumentFields* hint = mapValue(field("urlHint"))) {
        const auto url = nonEmpty(*hint, "url");
        const auto expiresAt = readInt64(documentField(*hint, QStringLiteral("expiresAt")));
        if (url && expiresAt)
            urlHint = SavedExhibitURLHint{*url, *expiresAt};
    }
    QStringList tags;
    if (const DocumentValue::Array* stored = field("tags") ? field("tags")->asArray() : nullptr) {
        for (const DocumentValue& tag : *stored) {
            // Elements that are not text are skipped and the others keep their order: "a", 3, "b"
            // gives "a", "b".
            if (const QString* tagText = tag.asString())
                tags.append(*tagText);
        }
    }
    // A missing or unknown kind reads as an image.
    const bool isMarkdown = stringField(fields, QStringLiteral("kind")) == QStringLiteral("markdown");
    // The page number is at least 1: a missing one, 0 and -3 all give 1, while 2.7 is floored to
    // 2. An empty caption becomes absent, whereas an empty note is passed on as stored.
    return SavedExhibit::make(isMarkdown ? SavedExhibitKind::markdown : SavedExhibitKind::image, std::move(*setId),
                              std::move(*fileHash), std::move(*imageId), std::max<qint64>(readInt(field("pageNumber")).value_or(1), 1),
                              stringField(fields, QStringLiteral("altText")).value_or(QString()), nonEmpty(fields, "caption"),
                              stringField(fields, QStringLiteral("fileName")).value_or(QString()),
                              readInt64(field("savedAtMs")).value_or(0),
                              std::move(urlHint), tags, stringField(fields, QStringLiteral("note")),
                              stringField(fields, QStringLiteral("contentMarkdown")),
                              booleanOrNumber(field("truncated")).value_or(false));
}

QList<SavedExhibit> SavedExhibitsStore::listSavedExhibits(const QString& setId) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // The query has no limit, so it asks for the whole collection. Firestore leaves documents
    // without the ordering field out of an ordered query, so an exhibit with no "savedAtMs" is not
    // listed, although decodeExhibit() would accept it with 0.
    const QuerySnapshot snapshot =
        storeDatabase(*app_)->query(Query(collection(setId)).orderBy(QStringLiteral("savedAtMs"), Query::Direction::descending));
    QList<SavedExhibit> exhibits;
    for (const DocumentSnapshot& document : snapshot.documents) {
        // A snapshot without fields is decoded as an empty document, which fails the identity
        // check and is skipped like any other unreadable one.
        if (auto exhibit = decodeExhibit(document.fields.value_or(DocumentFields())))
            exhibits.append(std::move(*exhibit));
    }
    return exhibits;
}

void SavedExhibitsStore::setData(const DocumentPath& path, const WriteFields& fields, bool merge) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    writeDocument(*app_, path, fields, merge);
}

void SavedExhibitsStore::deleteDocument(const DocumentPath& path) const
{
    FirebaseBootstrap::requireConfigured(*app_);
    // The delete is committed as a batch holding this one operation.
    WriteBatch batch;
    batch.deleteDocument(path);
    storeDatabase(*app_)->commit(batch);
}

} // namespace sorvel
