#include "SorvelData/Repositories/UploadsRepositories.h"

#include "SorvelData/APIs/AnkiUploadAPI.h"
#include "SorvelData/APIs/ChunkedUploadAPI.h"
#include "SorvelData/Caches/OcrBundleCache.h"
#include "SorvelData/Plan/DemoSubjectPlanRepository.h"
#include "SorvelData/Rest/HttpDownload.h"
#include "SorvelData/Rest/MultipartUploadClient.h"
#include "SorvelData/Rest/TransferURLPolicy.h"
#include "SorvelData/Repositories/ImageOcclusionRepositories.h"
#include "SorvelData/Repositories/MasteryRepositories.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelStorage/AtomicFileWriter.h"
#include "SorvelStorage/PosixFiles.h"

#include <QCoreApplication>
#include <cerrno>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

namespace sorvel {

namespace {

// Messages are looked up under the context "Uploads", so their translations have to be filed
// there.
QString tr(const char* text) { return QCoreApplication::translate("Uploads", text); }

// A path that ends in a slash has no file name and falls back to "upload.pdf".
QString uploadFileName(const QString& filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    return name.isEmpty() ? QStringLiteral("upload.pdf") : name;
}

// The subject is part of the key, so the same file in two subjects has two cache entries.
QString ocrCacheKey(const QString& setId, const QString& fileHash) { return setId + u':' + fileHash; }

// The reply's body goes into a new owner-only file in `directory`, answered with the reply's head.
QString downloadTo(const RestService& rest, const QString& directory, const QUrl& url, HttpReply& head);

// Removes a downloaded file unless it is handed to the caller.
struct PendingDownload {
    QString path;
    bool kept = false;
    ~PendingDownload()
    {
        if (!kept && !path.isEmpty())
            posix::removeFile(path);
    }
};

} // namespace

// ---- live ----

LiveUploadsRepository::LiveUploadsRepository(UploadsAPI api, RestService rest, std::shared_ptr<OcrBundleCache> ocrCache,
                                             qint64 maxPdfUploadBytes, QString temporaryDirectory)
    : api_(std::move(api)),
      rest_(std::move(rest)),
      ocrCache_(std::move(ocrCache)),
      maxPdfUploadBytes_(maxPdfUploadBytes),
      temporaryDirectory_(std::move(temporaryDirectory))
{
}

// Turns the server's zero-based, inclusive page range into pages counted from 1: start 0 and end 4
// become pages 1 to 5. A missing or blank title becomes "Untitled".
PdfChapter LiveUploadsRepository::chapter(const UploadOutlineItemDTO& item)
{
    const QString title = item.title ? item.title->trimmed() : QString();
    return {.id = item.id,
            .ordinal = item.ordinal,
            .title = title.isEmpty() ? QStringLiteral("Untitled") : title,
            .headingPath = item.headingPath,
            .startPage = item.pageRange.start + 1,
            .endPage = item.pageRange.end + 1,
            .source = item.source,
            .confidence = item.confidence,
            .updatedAt = std::nullopt};
}

// Plain http to the own machine is accepted in the development environment only; downloadPdf and
// fetchOcrBundle both ask this before they judge an address.
bool LiveUploadsRepository::allowsLoopback() const
{
    return rest_.config.environment == BuildConfig::EnvironmentName::development;
}

UploadedPdf LiveUploadsRepository::uploadPdfFile(const QString& setId, const QString& filePath,
                                                 const UploadProgressHandler& onProgress,
                                                 const std::optional<QString>& postUploadPlan)
{
    const QString fileName = uploadFileName(filePath);
    // Name, existence and size are checked before anything is sent. The name test ignores letter
    // case, so "Notes.PDF" passes; it looks at the name, not at the content.
    if (!fileName.toLower().endsWith(QLatin1String(".pdf")))
        throw SorvelError::validation(tr("Only PDF uploads are supported."));
    const QFileInfo info(filePath);
    if (!info.exists())
        throw PosixError(ENOENT, QStringLiteral("stat"), filePath);
    // A file of exactly the maximum size is still accepted.
    if (info.size() > maxPdfUploadBytes_)
        throw SorvelError::validation(tr("This file is too large to upload."));

    const ChunkedUploadAPI chunked{rest_, ChunkedUploadAPI::defaultPartRetryBackoff()};
    // An empty answer means that the chunked way is not available and leads to the multipart
    // request below. An error is not caught here, so a chunked upload that fails is not sent a
    // second time.
    if (auto uploaded = chunked.uploadFile(setId, filePath, fileName, postUploadPlan, onProgress))
        return *uploaded;

    // The server offers no chunked upload: one multipart request.
    QMap<QString, QString> fields{{QStringLiteral("flashcardSetId"), setId}};
    // The field is left out entirely when there is no plan, instead of being sent empty.
    if (postUploadPlan)
        fields.insert(QStringLiteral("postUploadPlan"), *postUploadPlan);
    // A fresh UUID makes it practically impossible for the boundary to occur inside the file,
    // where it would cut the body short.
    const QString boundary = QStringLiteral("Boundary-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The whole multipart body is written to disk first, so the PDF need not fit in memory. `body`
    // has to stay in scope until the request below has finished with it.
    const ScopedBodyFile body(MultipartUploadClient::writeBodyFile(filePath, QStringLiteral("study-file"), fileName,
                                                                   QStringLiteral("application/pdf"), fields, boundary,
                                                                   temporaryDirectory_));
    // The path begins with a slash, so it replaces whatever path the base address has: a base
    // ending in "/v1" loses that part. A base without a scheme resolves to an address without one,
    // which the next check refuses.
    QUrl url = rest_.config.uploadsBaseURL.resolved(QUrl(QStringLiteral("/api/upload-files")));
    if (!url.isValid() || url.scheme().isEmpty())
        throw SorvelError::validation(tr("Invalid uploads URL"));
    const HttpReply reply =
        MultipartUploadClient(HttpTransportSettings{}, onProgress).postSignedIn(rest_, url, *body, std::chrono::seconds(60));
    return UploadedPdfResponseDecoder::decode(reply.body, fileName);
}

UploadedPdf LiveUploadsRepository::uploadPdf(const QString& setId, const QString& fileURL,
                                             const UploadProgressHandler& onProgress)
{
    return uploadPdfFile(setId, fileURL, onProgress, std::nullopt);
}

// The same upload with one more field, built from the request id, that ties the file to the
// onboarding plan.
UploadedPdf LiveUploadsRepository::uploadOnboardingPdf(const QString& setId, const QString& fileURL,
                                                       const QString& requestId, const UploadProgressHandler& onProgress)
{
    return uploadPdfFile(setId, fileURL, onProgress, UploadIntent::onboardingPlan(requestId).postUploadPlan);
}

UploadedPdf LiveUploadsRepository::importAnki(const QString& setId, const QString& fileURL,
                                              const UploadProgressHandler& onProgress)
{
    return AnkiUploadAPI{rest_}.importDeck(setId, fileURL, onProgress);
}

// The caller owns the file answered and must remove it. The status is not judged here: `head` can
// hold an error reply, with that reply's body in the file.
QString LiveUploadsRepository::download(const QUrl& url, HttpReply& head) const
{
    return downloadTo(rest_, temporaryDirectory_, url, head);
}

namespace {
// A free function taking all it needs, so that the loader in fetchOcrBundle can use it without
// holding on to the repository.
QString downloadTo(const RestService& rest, const QString& directory, const QUrl& url, HttpReply& head)
{
    QTemporaryFile file(directory + QStringLiteral("/sorvel-download-XXXXXX"));
    // Otherwise the QTemporaryFile would delete the file when this function returns, and the
    // caller would get a path to nothing. From here until `pending` takes over, nothing removes
    // it.
    file.setAutoRemove(false);
    if (!file.open())
        throw PosixError(EIO, QStringLiteral("create"), file.fileTemplate());
    PendingDownload pending{file.fileName()};
    // Only the name is needed from now on: the download opens the path itself.
    file.close();
    HttpRequest request;
    request.url = url;
    request.idleTimeout = std::chrono::seconds(60);
    head = downloadToFile(*rest.client.session(), request, pending.path).reply;
    // Set after the transfer has succeeded. If it throws, `pending` still removes the partial
    // file.
    pending.kept = true;
    return pending.path;
}
} // namespace

QString LiveUploadsRepository::downloadPdf(const QString& remoteAddress)
{
    // Strict parsing refuses a malformed address instead of repairing it, so what is checked below
    // is what was given.
    const QUrl url(remoteAddress, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        throw SorvelError::validation(tr("Invalid PDF URL"));
    // Either https, or plain http when both the environment and the host allow it. This runs
    // before any request is made, so a refused address is never contacted.
    const bool allowed = url.scheme() == QLatin1String("https") ||
                         (allowsLoopback() && url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()));
    if (!allowed || url.host().isEmpty())
        throw SorvelError::validation(tr("PDF URL must use HTTPS."));
    HttpReply head;
    // Takes over the file at once, so each of the checks that follow can throw without removing it
    // by hand.
    PendingDownload file{download(url, head)};
    // Zero stands for a reply without an HTTP status. It is tested apart from the range below,
    // which would otherwise report it as a failed status of 0.
    if (head.statusCode == 0)
        throw HTTPError(QStringLiteral("Invalid response"));
    if (head.statusCode < 200 || head.statusCode > 299)
        throw SorvelError::network(QStringLiteral("Failed to download PDF (status %1).").arg(head.statusCode));
    // A blank type names nothing, like no type at all.
    if (const auto type = head.headers.combinedValue("Content-Type"); type && !type->trimmed().isEmpty()) {
        // Compared in lower case and by containment, so a type with parameters such as
        // "Application/PDF; charset=binary" passes.
        const QByteArray lower = type->toLower();
        if (!lower.contains("application/pdf") && !lower.contains("application/octet-stream"))
            throw SorvelError::validation(tr("Downloaded file is not a PDF."));
    }
    // Every check has passed, so the file now belongs to the caller.
    file.kept = true;
    return file.path;
}

QList<PdfChapter> LiveUploadsRepository::fetchChapters(const QString& setId, const QString& fileHash)
{
    QList<PdfChapter> chapters;
    for (const UploadOutlineItemDTO& item : api_.fetchChapters(setId, fileHash).outline)
        chapters.append(chapter(item));
    return chapters;
}

QList<PdfChapter> LiveUploadsRepository::fetchOutlines(const QString& setId, const QString& fileHash)
{
    const auto reply = api_.fetchOutlines(setId, fileHash);
    QList<PdfChapter> chapters;
    // Both the outlines and their table of contents may be absent; either gives an empty list, not
    // an error.
    if (reply.outlines && reply.outlines->toc) {
        for (const UploadOutlineItemDTO& item : *reply.outlines->toc)
            chapters.append(chapter(item));
    }
    return chapters;
}

std::optional<UploadObjectivePreview> LiveUploadsRepository::loadObjectivePreview(const QString& setId,
                                                                                  const QString& fileHash)
{
    return api_.fetchObjectivePreview(setId, fileHash);
}

PdfViewUrl LiveUploadsRepository::fetchPdfURL(const QString& setId, const QString& fileHash)
{
    const auto reply = api_.fetchPdfURL(setId, fileHash);
    return {reply.url, reply.storagePath, reply.expiresAt, reply.fingerprint, reply.fileName, reply.contentType};
}

std::optional<OcrBundle> LiveUploadsRepository::cachedOcrBundle(const QString& setId, const QString& fileHash)
{
    // Looks in the cache only and makes no request; fetchOcrBundle is the one that renews or
    // downloads.
    return ocrCache_->cachedBundle(ocrCacheKey(setId, fileHash), rest_.clock->now());
}

OcrBundle LiveUploadsRepository::fetchOcrBundle(const QString& setId, const QString& fileHash)
{
    const QString key = ocrCacheKey(setId, fileHash);
    const std::optional<OcrBundle> cached = ocrCache_->cachedBundle(key, rest_.clock->now());
    const bool loopback = allowsLoopback();
    // The loader captures copies of everything it uses and never `this`, so it does not depend on
    // the repository being alive while it runs. The cached bundle was looked up before, and is
    // passed in with them.
    return ocrCache_->loadBundle(key, [api = api_, rest = rest_, cache = ocrCache_, directory = temporaryDirectory_, loopback,
                                       cached, setId, fileHash, key]() -> OcrBundle {
        const QDateTime now = rest.clock->now();
        if (cached) {
            const auto remaining = cached->remainingImageUrlLifetime(now, ocrRefreshMargin);
            // No lifetime means that there is nothing to renew, and a positive one that the image
            // links still hold beyond the margin; both answer the cached bundle without a request.
            // Zero or less goes on to the renewal.
            if (!remaining || remaining->count() > 0)
                return *cached;
            try {
                // Renewing asks for new signed links only and puts them on the cached bundle, so
                // the document itself is not downloaded again.
                const OcrBundle renewed = cached->refreshed(api.fetchOcrURL(setId, fileHash));
                cache->storeBundle(renewed, key, rest.clock->now());
                return renewed;
            } catch (const CancellationError&) {
                // Must come before the general handler: a cancelled load has to end as cancelled,
                // not succeed with the old bundle.
                throw;
            } catch (const std::exception&) {
                // The old signatures may still work for a while; the next open tries again.
                return *cached;
            }
        }
        // Nothing was cached, so the link is fetched first and the document after it. Unlike the
        // renewal above, a failure here reaches the caller.
        const OcrSignedURLInfo info = api.fetchOcrURL(setId, fileHash);
        const QUrl url(info.url, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            throw SorvelError::validation(tr("Invalid My copy link"));
        // The link came from the server and is still held to the rule that downloadPdf applies to
        // its address.
        const bool allowed = url.scheme() == QLatin1String("https") ||
                             (loopback && url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()));
        if (!allowed || url.host().isEmpty())
            throw SorvelError::validation(tr("My copy link must use HTTPS."));
        HttpReply head;
        // `kept` is never set for this one, so the file is removed when the loader ends, whether
        // it succeeds or throws.
        PendingDownload file{downloadTo(rest, directory, url, head)};
        if (head.statusCode < 200 || head.statusCode > 299)
            throw HTTPError::fromResponse(head.statusCode, std::nullopt);
        const std::optional<QByteArray> bytes = posix::readFile(file.path);
        if (!bytes)
            throw PosixError(EIO, QStringLiteral("read"), file.path);
        OcrDocument document;
        // Only decoding errors become this message; any other exception passes on unchanged.
        try {
            document = json::decodeBytes<OcrDocument>(*bytes);
        } catch (const DecodingError&) {
            throw SorvelError::validation(tr("The app could not read My copy of this document."));
        }
        const OcrBundle bundle{.document = document,
                               .imageUrls = info.imageUrls.value_or(QMap<QString, QString>()),
                               .expiresAt = info.expiresAt,
                               .storagePath = info.storagePath,
                               .fingerprint = info.fingerprint};
        // Stored once the document has been decoded, so a failed load leaves the cache as it was.
        cache->storeBundle(bundle, key, rest.clock->now());
        return bundle;
    });
}

void LiveUploadsRepository::clearOcrCache() { ocrCache_->clear(); }

UploadSemanticSearchResult LiveUploadsRepository::searchFile(const QString& setId, const QString& fileHash,
                                                             const QString& query, std::optional<qint64> topK)
{
    const auto reply = rest_.post<UploadsAPI::SemanticSearchResponseDTO>(
        QStringLiteral("uploads/${flashcardSetId}/${fileHash}/semantic-search"),
        std::optional<UploadsAPI::SemanticSearchInput>(UploadsAPI::SemanticSearchInput{query, topK}),
        {{QStringLiteral("flashcardSetId"), setId}, {QStringLiteral("fileHash"), fileHash}});
    UploadSemanticSearchResult result{.status = reply.status, .embeddingsStatus = reply.embeddingsStatus,
                                      .message = reply.message};
    for (const SemanticSearchHitDTO& hit : reply.hits.value_or(QList<SemanticSearchHitDTO>())) {
        // The server counts pages from 0: a hit on page 0 is shown as page 1, and a missing page
        // stays missing. The list of page indices is passed on as sent, still in the server's
        // counting.
        auto plusOne = [](std::optional<qint64> page) { return page ? std::optional<qint64>(*page + 1) : std::nullopt; };
        result.hits.append({.id = hit.id,
                            .chapterId = hit.chapterId,
                            .headingPath = hit.headingPath,
                            .pageIndices = hit.pageIndices,
                            .pageStart = plusOne(hit.pageStart),
                            .pageEnd = plusOne(hit.pageEnd),
                            .position = hit.position,
                            .text = hit.text,
                            .score = hit.score,
                            .vecScore = hit.vecScore,
                            .bm25Score = hit.bm25Score});
    }
    return result;
}

QList<PdfUploadPlanStatus> LiveUploadsRepository::preparationPlans(const QString& setId)
{
    return api_.fetchPreparation(setId);
}

void LiveUploadsRepository::retryPreparation(const QString& setId, const QString& fileHash,
                                             const std::optional<QString>& requestId, const std::optional<QString>& tool)
{
    const auto body = json::toCompactJson(UploadsAPI::RetryPreparationBody{requestId, tool}.toJson());
    const auto reply = rest_.send<UploadsAPI::RetryPreparationResponse>(
        QStringLiteral("upload-preparation/${setId}/${fileHash}/retry"), HTTPMethod::post, body,
        {{QStringLiteral("setId"), setId}, {QStringLiteral("fileHash"), fileHash}});
    // A refused retry must not read as started.
    if (!reply.accepted)
        throw SorvelError::unknown(QStringLiteral("preparation retry not accepted"));
}

void LiveUploadsRepository::setQuestionBankMode(const QString& setId, const QString& fileHash,
                                                SetFileQuestionBank::Mode mode)
{
    api_.setQuestionBankMode(setId, fileHash, mode);
}

// ---- demo ----

QString DemoUploadsRepository::demoPdfName(const QStringList& launchArguments)
{
    return launchArguments.contains(QStringLiteral("-ui-testing-long-file-name"))
        ? QStringLiteral("Demo chapter on cell structure, membranes, organelles and division, with every figure and table.pdf")
        : QStringLiteral("Demo.pdf");
}

DemoUploadsRepository::DemoUploadsRepository(std::shared_ptr<Clock> clock, QString temporaryDirectory,
                                             DemoLaunchArguments launchArguments, std::shared_ptr<DemoMadeSubjects> made)
    : clock_(std::move(clock)), temporaryDirectory_(std::move(temporaryDirectory)),
      launchArguments_(orApplicationArguments(std::move(launchArguments))), made_(std::move(made))
{
}

UploadedPdf DemoUploadsRepository::uploadPdf(const QString& setId, const QString& fileURL, const UploadProgressHandler& onProgress)
{
    // Tells the session's subjects first, so that a subject the learner made lists the PDF from
    // now on.
    if (made_)
        made_->receivePdf(setId);
    if (onProgress)
        onProgress(1, 1);
    // The demo lists one file record for every subject; it stands for every PDF sent, so a screen
    // that waits for the record of what it sent finds it (onboarding's batch can go on).
    return {QStringLiteral("demo-file-hash"), uploadFileName(fileURL)};
}

UploadedPdf DemoUploadsRepository::uploadOnboardingPdf(const QString& setId, const QString& fileURL, const QString&,
                                                       const UploadProgressHandler& onProgress)
{
    return uploadPdf(setId, fileURL, onProgress);
}

UploadedPdf DemoUploadsRepository::importAnki(const QString&, const QString&, const UploadProgressHandler&)
{
    // The refusal is dereferenced without a test. That holds because the function below always
    // answers a text; if it is ever changed to answer nothing, this line has to change with it.
    throw SorvelError::notConfigured(tr("Anki import"), *deckImportRefusal());
}

std::optional<QString> DemoUploadsRepository::deckImportRefusal() const
{
    return tr("The demo doesn't import Anki decks. Add cards from Add cards, or make them from a figure.");
}

std::optional<QString> DemoUploadsRepository::pdfUploadNote() const
{
    // The file name goes in after translation, so a translation has to keep the %1.
    return tr("The demo doesn't read the PDFs you add: each one stands for its sample, %1, which is ready at once.")
        .arg(demoPdfName(launchArguments_()));
}

// Each call writes a new file, and nothing here removes it.
QString DemoUploadsRepository::downloadPdf(const QString&) { return writeDemoPdf(temporaryDirectory_, demoPdfPageCount); }

QList<PdfChapter> DemoUploadsRepository::demoChapters() const
{
    // The demo file's sections as its Book map lists them, so every screen that offers them names
    // the same ones (pages here count from 1).
    QList<PdfChapter> chapters;
    // Sections are the units marked as table-of-contents entries; other kinds are skipped and do
    // not use up an ordinal. The first section gets ordinal 1, and a unit on pages 0 to 2 becomes
    // pages 1 to 3.
    const CoverageUnitsResponse coverage = DemoSubjectPlanRepository::demoCoverageUnits({}, QString());
    for (const CoverageUnitsFile& file : coverage.files)
        for (const CoverageUnit& unit : file.units)
            if (unit.kind == CoverageUnitKind::tocSection)
                chapters.append({.id = unit.id,
                                 .ordinal = chapters.size() + 1,
                                 .title = unit.title,
                                 .headingPath = std::nullopt,
                                 .startPage = unit.pageStart + 1,
                                 .endPage = unit.pageEnd + 1,
                                 .source = QStringLiteral("toc"),
                                 .confidence = 0.9,
                                 .updatedAt = clock_->now()});
    return chapters;
}

std::optional<UploadObjectivePreview> DemoUploadsRepository::loadObjectivePreview(const QString&, const QString& fileHash)
{
    // The demo's objectives, under the sections of the sample that teach them.
    UploadObjectivePreview preview;
    preview.fileHash = fileHash;
    preview.publishedRevisionId = QStringLiteral("demo-objectives");
    preview.state = UploadObjectivePreview::State::ready;
    // Sections and objectives meet through the chapter id, so the ids that sectionOf answers must
    // be those of the coverage units. With an id that matches no chapter, an objective would
    // silently appear nowhere.
    for (const PdfChapter& chapter : demoChapters()) {
        UploadObjectivePreview::Section section{.id = chapter.id,
                                                .title = chapter.title,
                                                .startPage = chapter.startPage,
                                                .endPage = chapter.endPage,
                                                .status = UploadObjectivePreview::Section::Status::empty,
                                                .objectives = {}};
        for (const SubjectLoOverview::Objective& objective : DemoMasteryRepository::objectives())
            if (DemoMasteryRepository::sectionOf(objective.loId) == chapter.id)
                section.objectives.append({.text = objective.text});
        // A section without objectives stays in the list, marked as empty.
        if (!section.objectives.isEmpty())
            section.status = UploadObjectivePreview::Section::Status::ready;
        preview.sections.append(std::move(section));
    }
    return preview;
}

QList<PdfChapter> DemoUploadsRepository::fetchChapters(const QString&, const QString&) { return demoChapters(); }

QList<PdfChapter> DemoUploadsRepository::fetchOutlines(const QString&, const QString&) { return demoChapters(); }

PdfViewUrl DemoUploadsRepository::fetchPdfURL(const QString&, const QString&)
{
    return {.url = demoPdfURL,
            .storagePath = std::nullopt,
            .expiresAt = std::nullopt,
            .fingerprint = std::nullopt,
            .fileName = demoPdfName(launchArguments_()),
            .contentType = QStringLiteral("application/pdf")};
}

std::optional<OcrBundle> DemoUploadsRepository::cachedOcrBundle(const QString&, const QString&) { return std::nullopt; }

OcrBundle DemoUploadsRepository::fetchOcrBundle(const QString&, const QString&)
{
    // My copy is the text of the demo PDF, page for page, so a page read in one is found in the other.
    QList<OcrPage> pages;
    pages.reserve(demoPdfPageCount);
    // The index counts from 0 and the text from 1, so the page with index 0 reads "Page 1".
    for (int index = 0; index < demoPdfPageCount; ++index)
        pages.append(OcrPage{.index = index,
                             .markdown = QStringLiteral("# Demo copy\n\nPage %1 of %2\n\nThis is readable text in My copy. %3")
                                             .arg(index + 1)
                                             .arg(demoPdfPageCount)
                                             .arg(QString::fromLatin1(demoPageSentence)),
                             .images = {}});
    // The expiry is in milliseconds since the epoch, 3,600,000 ms or one hour after the call.
    return {.document = OcrDocument{.pages = pages},
            .imageUrls = {},
            .expiresAt = clock_->now().toMSecsSinceEpoch() + 3'600'000,
            .storagePath = std::nullopt,
            .fingerprint = std::nullopt};
}

// The demo's PDF says the same on every page: a search finds each page whose text holds the
// query (in any letter case), as many as asked for, the first pages first.
UploadSemanticSearchResult DemoUploadsRepository::searchFile(const QString&, const QString&, const QString& query,
                                                             std::optional<qint64> limit)
{
    UploadSemanticSearchResult result;
    // A query of nothing but spaces finds nothing, instead of matching every page.
    const QString wanted = query.trimmed();
    if (wanted.isEmpty())
        return result;
    // At most 20 hits when no limit is given. A negative limit becomes 0, and the loop then ends
    // before its first page.
    const qint64 most = std::max<qint64>(limit.value_or(20), 0);
    for (int page = 1; page <= demoPdfPageCount && result.hits.size() < most; ++page) {
        // The page line is searched as well as the sentence, so a query like "page 2 of" can match
        // by number. The hit's own text holds the sentence alone.
        const QString text = QStringLiteral("Demo PDF. Page %1 of %2. %3").arg(page).arg(demoPdfPageCount).arg(QLatin1String(demoPageSentence));
        if (!text.contains(wanted, Qt::CaseInsensitive))
            continue;
        SemanticSearchHit hit;
        hit.id = QStringLiteral("demo-hit-%1").arg(page);
        // Already counted from 1 by the loop, so nothing is added as in the live search.
        hit.pageStart = page;
        hit.pageEnd = page;
        hit.text = QLatin1String(demoPageSentence);
        hit.score = 1;
        result.hits.append(hit);
    }
    return result;
}

// ---- the demo PDF ----

QByteArray demoPdfBytes(int pageCount)
{
    // Zero or a negative count still gives a document of one page.
    pageCount = std::max(1, pageCount);
    // Objects: 1 catalog, 2 page tree, 3 font, then each page and its content stream.
    QList<QByteArray> bodies;
    QByteArray kids;
    // Page p, counted from 0, is object 4 + 2p and its content 5 + 2p. Two pages give the kids "4
    // 0 R 6 0 R" with their contents in objects 5 and 7.
    for (int page = 0; page < pageCount; ++page)
        kids += QByteArray::number(4 + 2 * page) + " 0 R ";
    // An object's number is its place in this list plus one, so the order of these appends must
    // match the numbers written inside the references. A new shared object would shift every page
    // number.
    bodies << "<< /Type /Catalog /Pages 2 0 R >>";
    bodies << "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pageCount) + " >>";
    bodies << "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    for (int page = 0; page < pageCount; ++page) {
        const QByteArray number = QByteArray::number(page + 1);
        bodies << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                  "/Contents " +
                      QByteArray::number(5 + 2 * page) + " 0 R >>";
        // The text starts at height 720 and moves down by 28 and then 20, giving lines at 720, 692
        // and 672. The sentence goes unescaped into a PDF string, so it must have balanced
        // parentheses and no backslash.
        QByteArray content = "BT /F1 18 Tf 72 720 Td (Demo PDF) Tj 0 -28 Td /F1 12 Tf (Page " + number + " of " +
                             QByteArray::number(pageCount) + ") Tj 0 -20 Td (" + DemoUploadsRepository::demoPageSentence +
                             ") Tj ET";
        // The pages the demo's image occlusion finds figures on show them.
        for (const DemoImageOcclusionRepository::DemoFigure& figure : DemoImageOcclusionRepository::figures())
            if (figure.pageIndex == page)
                content += "\n" + DemoImageOcclusionRepository::figurePageContent(figure, 792);
        // The length counts the content alone, without the line breaks that set it off from the
        // stream keywords. It is taken after the figures were added, as a reader relies on it to
        // find the end.
        bodies << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype index = 0; index < bodies.size(); ++index) {
        // Taken before the object is appended, so it marks the object's first byte. The first
        // object starts at 9, the length of the header line.
        offsets << out.size();
        out += QByteArray::number(index + 1) + " 0 obj\n" + bodies.at(index) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // One more than the number of objects, because the table also counts the free entry 0: two
    // pages make 7 objects and a size of 8.
    const QByteArray size = QByteArray::number(bodies.size() + 1);
    out += "xref\n0 " + size + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, with the offset padded to ten digits and a space before
    // the line break, since readers find entries by position. Offset 9 is written as 0000000009.
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The number after startxref is where the table begins, noted before the table was appended;
    // readers start from there.
    out += "trailer\n<< /Size " + size + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QString writeDemoPdf(const QString& directory, int pageCount)
{
    // A new UUID in each name keeps one call from overwriting a file that an earlier call handed
    // out.
    const QString path =
        directory + QStringLiteral("/demo-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".pdf");
    AtomicFileWriter(path, {.durability = Durability::cache}).write(demoPdfBytes(pageCount));
    return path;
}

} // namespace sorvel
