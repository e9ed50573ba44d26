/*
 * Gets one PDF and cuts figures out of its pages as images. The first load() starts a task that
 * opens the document, and requests made meanwhile wait in waiting_; once it is open, requests go
 * through renderLater(), which draws on a worker and files the result in images_ under its key
 * before emitting changed(). The work lambdas hold copies and a shared Document, not this object;
 * the member sets and flags are changed only in load(), renderLater() and their result callbacks.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionPdfThumbnails.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureContracts/Media/ReadingMedia.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace sorvel {

// The opened PDF; its pages are drawn by one worker at a time.
struct OcclusionPdfThumbnails::Document {
    // Held for a whole page draw, because the render tasks share the one renderer below.
    std::mutex mutex;
    std::unique_ptr<PdfPageRenderer> renderer;
};

OcclusionPdfThumbnails::OcclusionPdfThumbnails(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs))
{
}

OcclusionPdfThumbnails::~OcclusionPdfThumbnails() = default;

// Scales the page so that the region comes out 480 points wide, unless that makes the page wider
// than 1600. On a 600 by 800 page, a 300 wide region gives 960 by 1280; a 150 wide one would need
// 1920, so the page stops at 1600 and the region at 400.
QSizeF OcclusionPdfThumbnails::renderSize(const OcclusionFigureCandidate& candidate)
{
    const double regionWide = std::max(candidate.regionPt.x1 - candidate.regionPt.x0, 1.0);
    const double pageWide = std::max(candidate.pagePt.width, 1.0);
    const double pageHigh = std::max(candidate.pagePt.height, 1.0);
    const double width = std::min(regionWidth * pageWide / regionWide, pageWidthCap);
    return {width, pageHigh * width / pageWide};
}

// With a 600 by 800 page drawn as 960 by 1280 the scale is 1.6, so a region from (100, 200) to
// (400, 400) becomes 480 by 320 pixels at (160, 320).
QRect OcclusionPdfThumbnails::cropRect(const OcclusionFigureCandidate& candidate, const QSize& bitmap)
{
    const OcclusionRegionPt& r = candidate.regionPt;
    const double sx = bitmap.width() / std::max(candidate.pagePt.width, 1.0);
    const double sy = bitmap.height() / std::max(candidate.pagePt.height, 1.0);
    const QRectF region(r.x0 * sx, r.y0 * sy, std::max(r.x1 - r.x0, 1.0) * sx, (r.y1 - r.y0) * sy);
    // Infinite or NaN coordinates have no meaningful integer pixels, so they end here as an empty
    // rectangle.
    if (!std::isfinite(region.x()) || !std::isfinite(region.y()) || !std::isfinite(region.width()) ||
        !std::isfinite(region.height()))
        return {};
    // Rounding outward keeps partly covered edge pixels, and the intersection keeps the crop
    // inside the bitmap.
    return region.normalized().toAlignedRect().intersected(QRect(QPoint(0, 0), bitmap));
}

QImage OcclusionPdfThumbnails::render(PdfPageRenderer& renderer, const OcclusionFigureCandidate& candidate,
                                      qreal pixelRatio)
{
    if (candidate.pageIndex < 0 || candidate.pageIndex >= renderer.pageCount())
        return {};
    const QSizeF points = renderSize(candidate);
    // The small subtraction stops rounding noise from adding a pixel: 960.0000000001 stays 960.
    const QSize pixels(int(std::ceil(points.width() * pixelRatio - 1e-9)),
                       int(std::ceil(points.height() * pixelRatio - 1e-9)));
    // Only the width is capped by renderSize(), so a very tall, narrow page is turned away here by
    // its height.
    if (pixels.width() <= 0 || pixels.height() <= 0 || pixels.height() > 20000)
        return {};
    const QImage page = renderer.render(int(candidate.pageIndex), pixels);
    if (page.isNull())
        return {};
    const QRect crop = cropRect(candidate, page.size());
    if (crop.isEmpty())
        return {};
    // On the page's white paper: the engine leaves what the page does not paint transparent.
    QImage paper(crop.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(QPoint(0, 0), page, crop);
    painter.end();
    return paper;
}

std::unique_ptr<PdfPageRenderer> OcclusionPdfThumbnails::openStoredPdf(const Inputs& inputs, ReadingMedia* media)
{
    const PdfCache cache(inputs.cacheDirectory, inputs.clock);
    if (auto cached = cache.cachedFilePath(inputs.fileHash, std::nullopt))
        return media ? media->openPdfRenderer(*cached) : nullptr;
    QString stored;
    try {
        const PdfViewUrl address = inputs.uploadsRepository->fetchPdfURL(inputs.setId, inputs.fileHash);
        const QString downloaded = inputs.uploadsRepository->downloadPdf(address.url);
        stored = cache.storeMoving(downloaded, inputs.fileHash, address.fingerprint);
    } catch (const CancellationError&) {
        // Passed on so that a cancelled task is neither logged as a failure nor mistaken for a
        // missing PDF.
        throw;
    } catch (const std::exception& error) {
        FeatureLog::warn(QStringLiteral("occlusion.thumbnails.pdf-unavailable"), FeatureLog::errorFields(error));
        return nullptr;
    }
    return media ? media->openPdfRenderer(stored) : nullptr;
}

void OcclusionPdfThumbnails::load(const OcclusionFigureCandidate& candidate, const QString& key)
{
    if (images_.contains(key) || unavailable_ || rendering_.contains(key) || !inputs_.uploadsRepository)
        return;
    if (document_) {
        renderLater({candidate, key});
        return;
    }
    // The same key may wait twice; renderLater() drops the second.
    waiting_.append({candidate, key});
    if (loadingDocument_)
        return;
    loadingDocument_ = true;
    tasks_.add(runTask(
        this,
        // The plugin is loaded here, on the GUI thread, so its object lives there.
        [inputs = inputs_, media = ReadingMedia::shared()] {
            auto document = std::make_shared<Document>();
            document->renderer = openStoredPdf(inputs, media);
            return document->renderer ? document : nullptr;
        },
        [this](const std::shared_ptr<Document>& document) {
            loadingDocument_ = false;
            const QList<Request> waiting = std::exchange(waiting_, {});
            if (!document) {
                unavailable_ = true;
                return;
            }
            // Set before the loop, since renderLater() copies document_ into each task.
            document_ = document;
            for (const Request& request : waiting)
                renderLater(request);
        },
        [this](const std::exception_ptr&) {
            loadingDocument_ = false;
            unavailable_ = true;
            waiting_.clear();
        }));
}

void OcclusionPdfThumbnails::renderLater(const Request& request)
{
    if (images_.contains(request.key) || rendering_.contains(request.key))
        return;
    rendering_.insert(request.key);
    tasks_.add(runTask(
        this,
        [document = document_, candidate = request.candidate, ratio = inputs_.pixelRatio] {
            std::lock_guard lock(document->mutex);
            return render(*document->renderer, candidate, ratio);
        },
        [this, key = request.key](const QImage& image) {
            // Removed for a null image too, so a later load() of the key tries again.
            rendering_.remove(key);
            if (image.isNull())
                return;
            images_.insert(key, image);
            emit changed();
        },
        [this, key = request.key](const std::exception_ptr&) { rendering_.remove(key); }));
}

} // namespace sorvel

#include "moc_OcclusionPdfThumbnails.cpp"
