/*
 * Converts the upload and material records to and from JSON and hashes them, all driven by one
 * constant table per type that pairs a JSON key with a member. The fromJson, toJson and qHash
 * functions are thin calls that hand such a table to the shared json helpers, so reading, writing
 * and hashing cover the same members. A member added to a type but not to its table is therefore
 * neither read, written nor hashed here. Beside these conversions stand a few small rules: the
 * plan for an onboarding upload, the share of bytes confirmed, and the test for a search index
 * still building.
 */
#include "SorvelDomain/Materials/MaterialRecords.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace sorvel {

namespace {

// Both keys are declared required, although the setup as a whole is optional in the intent's table
// below: it may be absent, but is not meant to be half filled.
constexpr auto subjectSetupFields = json::fields(
    json::required("requestId", &UploadIntent::SubjectSetup::requestId),
    json::required("fileToken", &UploadIntent::SubjectSetup::fileToken));

// Every key is optional, so an intent may carry just some of them; onboardingPlan, for one, sets
// only postUploadPlan and requestId.
constexpr auto uploadIntentFields = json::fields(
    json::optional("postUploadPlan", &UploadIntent::postUploadPlan),
    json::optional("requestId", &UploadIntent::requestId),
    json::optional("subjectSetup", &UploadIntent::subjectSetup),
    json::optional("plannerParticipation", &UploadIntent::plannerParticipation),
    json::optional("documentKind", &UploadIntent::documentKind),
    json::optional("sourceKind", &UploadIntent::sourceKind));

constexpr auto uploadedPdfFields = json::fields(
    json::required("fileHash", &UploadedPdf::fileHash),
    json::required("fileName", &UploadedPdf::fileName));

// Title, page range and source are declared required; code using a chapter must still cope with a
// missing ordinal, heading path, confidence or update time.
constexpr auto pdfChapterFields = json::fields(
    json::required("id", &PdfChapter::id),
    json::optional("ordinal", &PdfChapter::ordinal),
    json::required("title", &PdfChapter::title),
    json::optional("headingPath", &PdfChapter::headingPath),
    json::required("startPage", &PdfChapter::startPage),
    json::required("endPage", &PdfChapter::endPage),
    json::required("source", &PdfChapter::source),
    json::optional("confidence", &PdfChapter::confidence),
    json::optional("updatedAt", &PdfChapter::updatedAt));

constexpr auto pdfOutlineFields = json::fields(json::required("chapters", &PdfOutline::chapters));

// Only the address is required, so callers can't count on an expiry time being present.
constexpr auto pdfViewUrlFields = json::fields(
    json::required("url", &PdfViewUrl::url),
    json::optional("storagePath", &PdfViewUrl::storagePath),
    json::optional("expiresAt", &PdfViewUrl::expiresAt),
    json::optional("fingerprint", &PdfViewUrl::fingerprint),
    json::optional("fileName", &PdfViewUrl::fileName),
    json::optional("contentType", &PdfViewUrl::contentType));

// The place of a hit can arrive as a list of page indices, as a start and end page, or not at all,
// since all three keys are optional. Nothing in this table makes the two forms agree. Of the
// scores, only the overall one is required.
constexpr auto semanticSearchHitFields = json::fields(
    json::required("id", &SemanticSearchHit::id),
    json::optional("chapterId", &SemanticSearchHit::chapterId),
    json::optional("headingPath", &SemanticSearchHit::headingPath),
    json::optional("pageIndices", &SemanticSearchHit::pageIndices),
    json::optional("pageStart", &SemanticSearchHit::pageStart),
    json::optional("pageEnd", &SemanticSearchHit::pageEnd),
    json::optional("position", &SemanticSearchHit::position),
    json::required("text", &SemanticSearchHit::text),
    json::required("score", &SemanticSearchHit::score),
    json::optional("vecScore", &SemanticSearchHit::vecScore),
    json::optional("bm25Score", &SemanticSearchHit::bm25Score));

// The two status keys are separate members, and isBuilding looks at the first alone.
constexpr auto uploadSemanticSearchResultFields = json::fields(
    json::required("hits", &UploadSemanticSearchResult::hits),
    json::optional("status", &UploadSemanticSearchResult::status),
    json::optional("embeddingsStatus", &UploadSemanticSearchResult::embeddingsStatus),
    json::optional("message", &UploadSemanticSearchResult::message));

} // namespace

UploadIntent::SubjectSetup UploadIntent::SubjectSetup::fromJson(const QJsonValue& value)
{
    return json::decodeFields(subjectSetupFields, value);
}
QJsonValue UploadIntent::SubjectSetup::toJson() const { return json::encodeFields(subjectSetupFields, *this); }

// Takes a json::Value and wraps it in a Reader, unlike the other records here, which decode from a
// QJsonValue.
UploadIntent UploadIntent::fromJson(const json::Value& value) { return json::decodeFields(uploadIntentFields, json::Reader(value)); }
QJsonValue UploadIntent::toJson() const { return json::encodeFields(uploadIntentFields, *this); }
// Writes straight to the given writer instead of returning a QJsonValue; it uses the same table as
// the overload above, so a new key needs adding only once.
void UploadIntent::toJson(json::CompactWriter& out) const { json::writeFields(uploadIntentFields, *this, out); }
size_t qHash(const UploadIntent& intent, size_t seed) { return json::hashFields(uploadIntentFields, intent, seed); }

// Builds an intent whose plan is itself JSON text held in a string member, not a nested object.
// The request id goes in twice, inside the plan and on the intent, and both copies come from the
// one argument.
UploadIntent UploadIntent::onboardingPlan(const QString& requestId)
{
    QJsonArray pageIndices;
    // Indices count from zero, giving 0 to 29. The list is fixed and takes no account of how many
    // pages the document has.
    for (int index = 0; index < 30; ++index)
        pageIndices.append(index);
    const QJsonObject enabled{{QStringLiteral("enabled"), true}};
    const QJsonObject plan{{QStringLiteral("requestId"), requestId},
                           {QStringLiteral("pageIndices"), pageIndices},
                           {QStringLiteral("flashcards"), enabled},
                           {QStringLiteral("quiz"), enabled}};
    // The writer yields valid UTF-8; a lone surrogate in the id comes out as U+FFFD.
    return {.postUploadPlan = QString::fromUtf8(json::toCompactJson(plan)), .requestId = requestId};
}

double DurableUploadSnapshot::fraction() const
{
    // Guards the division: an unknown or empty total reads as no progress, even if bytes are
    // confirmed.
    if (totalBytes <= 0)
        return 0.0;
    // The casts keep the division from truncating: 3 of 12 bytes gives 0.25, not 0. A confirmed
    // count above the total, such as 15 of 12, is held at 1.
    return std::min(double(confirmedBytes) / double(totalBytes), 1.0);
}

// The text is translated when the error is constructed, so it keeps the language active at that
// moment.
DurableUploadNotAdmitted::DurableUploadNotAdmitted()
    : Error(QCoreApplication::translate("Materials", "Uploads are unavailable in this version. Please update the app and retry."))
{
}

UploadedPdf UploadedPdf::fromJson(const QJsonValue& value) { return json::decodeFields(uploadedPdfFields, value); }
QJsonValue UploadedPdf::toJson() const { return json::encodeFields(uploadedPdfFields, *this); }
size_t qHash(const UploadedPdf& pdf, size_t seed) { return json::hashFields(uploadedPdfFields, pdf, seed); }

PdfChapter PdfChapter::fromJson(const QJsonValue& value) { return json::decodeFields(pdfChapterFields, value); }
QJsonValue PdfChapter::toJson() const { return json::encodeFields(pdfChapterFields, *this); }
size_t qHash(const PdfChapter& chapter, size_t seed) { return json::hashFields(pdfChapterFields, chapter, seed); }

PdfOutline PdfOutline::fromJson(const QJsonValue& value) { return json::decodeFields(pdfOutlineFields, value); }
QJsonValue PdfOutline::toJson() const { return json::encodeFields(pdfOutlineFields, *this); }
size_t qHash(const PdfOutline& outline, size_t seed) { return json::hashFields(pdfOutlineFields, outline, seed); }

PdfViewUrl PdfViewUrl::fromJson(const QJsonValue& value) { return json::decodeFields(pdfViewUrlFields, value); }
QJsonValue PdfViewUrl::toJson() const { return json::encodeFields(pdfViewUrlFields, *this); }
size_t qHash(const PdfViewUrl& url, size_t seed) { return json::hashFields(pdfViewUrlFields, url, seed); }

SemanticSearchHit SemanticSearchHit::fromJson(const QJsonValue& value) { return json::decodeFields(semanticSearchHitFields, value); }
QJsonValue SemanticSearchHit::toJson() const { return json::encodeFields(semanticSearchHitFields, *this); }
size_t qHash(const SemanticSearchHit& hit, size_t seed) { return json::hashFields(semanticSearchHitFields, hit, seed); }

bool UploadSemanticSearchResult::isBuilding() const
{
    // A missing status counts as not building, and the check for it must come first because the
    // optional is dereferenced next. Case is ignored, so "Building" matches too; compare returns 0
    // on a match.
    return status && status->compare(QLatin1String("building"), Qt::CaseInsensitive) == 0;
}

UploadSemanticSearchResult UploadSemanticSearchResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(uploadSemanticSearchResultFields, value);
}
QJsonValue UploadSemanticSearchResult::toJson() const { return json::encodeFields(uploadSemanticSearchResultFields, *this); }
size_t qHash(const UploadSemanticSearchResult& result, size_t seed)
{
    return json::hashFields(uploadSemanticSearchResultFields, result, seed);
}

} // namespace sorvel
