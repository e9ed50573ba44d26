/*
 * Converts the library's stored records to and from JSON and hashes them. For file entries,
 * folders and review summaries, one constexpr table pairs each JSON name with a member, and that
 * type's decoder, encoder and hash all walk the same table, so the three cannot drift apart. The
 * rest is a shared empty state and two predicates that decide from a record's values alone.
 */
#include "SorvelDomain/Library/LibraryRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

const LibraryState& LibraryState::empty()
{
    // Built once, on the first call, even when several threads arrive together, and alive until
    // the program ends, so callers may keep the reference.
    static const LibraryState state;
    return state;
}

namespace {
// A member missing from this table would still count in the defaulted operator== but be lost on a
// round trip through JSON.
constexpr auto libraryFileEntryFields = json::fields(
    json::required("hash", &LibraryFileEntry::hash),
    json::required("fileName", &LibraryFileEntry::fileName),
    json::optional("uploadDate", &LibraryFileEntry::uploadDate),
    json::optional("contentType", &LibraryFileEntry::contentType),
    json::optional("kind", &LibraryFileEntry::kind),
    json::optional("documentLibraryVisibility", &LibraryFileEntry::documentLibraryVisibility),
    json::optional("sourceKind", &LibraryFileEntry::sourceKind),
    json::optional("sourceFileHash", &LibraryFileEntry::sourceFileHash),
    json::optional("pageCount", &LibraryFileEntry::pageCount),
    json::optional("processedPageCount", &LibraryFileEntry::processedPageCount),
    json::optional("ingestState", &LibraryFileEntry::ingestState),
    json::optional("plannerParticipation", &LibraryFileEntry::plannerParticipation));
} // namespace

bool LibraryFileEntry::isPdf() const
{
    // Trimming and lower-casing let " Cards.APKG " match below; `kind` is compared as it stands,
    // and an absent kind equals nothing.
    const QString name = fileName.trimmed().toLower();
    if (name.endsWith(QLatin1String(".apkg")) || kind == QLatin1String("deck"))
        return false;
    const QString type = contentType.value_or(QString()).trimmed().toLower();
    // A content type that is blank after trimming counts as absent. The prefix test accepts
    // parameters, as in "application/pdf; charset=binary", while "notes.pdf" given as "text/plain"
    // is refused here without a look at its name.
    if (!type.isEmpty())
        return type.startsWith(QLatin1String("application/pdf"));
    return name.endsWith(QLatin1String(".pdf"));
}

LibraryFileEntry LibraryFileEntry::fromJson(const QJsonValue& value)
{
    return json::decodeFields(libraryFileEntryFields, value);
}

QJsonValue LibraryFileEntry::toJson() const
{
    return json::encodeFields(libraryFileEntryFields, *this);
}

namespace {
constexpr auto libraryFolderFields = json::fields(
    json::required("id", &LibraryFolder::id),
    json::required("name", &LibraryFolder::name),
    json::optional("parentId", &LibraryFolder::parentId),
    json::required("order", &LibraryFolder::order),
    json::optional("createdAt", &LibraryFolder::createdAt));
} // namespace

LibraryFolder LibraryFolder::fromJson(const QJsonValue& value)
{
    return json::decodeFields(libraryFolderFields, value);
}

QJsonValue LibraryFolder::toJson() const
{
    return json::encodeFields(libraryFolderFields, *this);
}

size_t qHash(const LibraryFolder& folder, size_t seed)
{
    return json::hashFields(libraryFolderFields, folder, seed);
}

namespace {
constexpr auto libraryReviewSummaryFields = json::fields(
    json::required("schemaVersion", &LibraryReviewSummary::schemaVersion),
    json::required("startedNoDue", &LibraryReviewSummary::startedNoDue),
    json::required("reviewDueByEpochHour", &LibraryReviewSummary::reviewDueByEpochHour),
    json::required("needsRecompute", &LibraryReviewSummary::needsRecompute));
} // namespace

LibraryReviewSummary LibraryReviewSummary::fromJson(const QJsonValue& value)
{
    return json::decodeFields(libraryReviewSummaryFields, value);
}

QJsonValue LibraryReviewSummary::toJson() const
{
    return json::encodeFields(libraryReviewSummaryFields, *this);
}

bool isLibraryPreviewSubject(const std::optional<QString>& path, const QStringList& tags, bool hasPublicExpiry)
{
    // An absent path never equals the string, and a tag must match as a whole entry:
    // "/public-tools/x" or "my-public-tool" does not count.
    return path == QStringLiteral("/public-tools") || tags.contains(QStringLiteral("public-tool")) || hasPublicExpiry;
}

size_t qHash(const LibraryFileEntry& e, size_t seed)
{
    return json::hashFields(libraryFileEntryFields, e, seed);
}

size_t qHash(const LibraryReviewSummary& s, size_t seed)
{
    return json::hashFields(libraryReviewSummaryFields, s, seed);
}

} // namespace sorvel
