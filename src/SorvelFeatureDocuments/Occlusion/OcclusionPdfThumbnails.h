#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class PdfPageRenderer;
class ReadingMedia;
class UploadsRepository;

// The pictures of the figure candidates of one stored PDF, cut from their pages, for one pick
// screen. The PDF is opened once, from the PDF cache when it holds the file, else after asking
// for its signed URL, downloading it and storing it in the cache; a failure to get it is final for
// the object (logged once) and every candidate keeps its placeholder. Pages are drawn on the
// worker pool, one at a time, when a row asks. Emits changed() when a picture arrives.
class OcclusionPdfThumbnails : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<UploadsRepository> uploadsRepository{};
        QString setId{};
        QString fileHash{};
        // The PDF cache's folder; its default one when absent.
        std::optional<QString> cacheDirectory{};
        // Dates the cache's records.
        std::shared_ptr<Clock> clock{};
        // Device pixels per point of the screen the pictures are shown on.
        qreal pixelRatio = 1;
    };

    // A region about this many points wide; the whole page never wider than the cap.
    static constexpr qreal regionWidth = 480;
    static constexpr qreal pageWidthCap = 1600;

    explicit OcclusionPdfThumbnails(Inputs inputs, QObject* parent = nullptr);
    ~OcclusionPdfThumbnails() override;

    const QHash<QString, QImage>& images() const { return images_; }
    bool isUnavailable() const { return unavailable_; }
    // Makes sure `images` holds the candidate's picture under `key` when one can be made.
    void load(const OcclusionFigureCandidate& candidate, const QString& key);

    // The size, in points, the candidate's page is drawn at.
    static QSizeF renderSize(const OcclusionFigureCandidate& candidate);
    // The candidate's region in the pixels of its page drawn as `bitmap`; empty when it misses it.
    static QRect cropRect(const OcclusionFigureCandidate& candidate, const QSize& bitmap);
    // The candidate's picture from its page, or a null image. Blocks.
    static QImage render(PdfPageRenderer& renderer, const OcclusionFigureCandidate& candidate, qreal pixelRatio);
    // The stored PDF opened for drawing by `media`: the cached copy, else downloaded into the cache.
    // Blocks.
    static std::unique_ptr<PdfPageRenderer> openStoredPdf(const Inputs& inputs, ReadingMedia* media);

signals:
    void changed();

private:
    struct Document;
    struct Request {
        OcclusionFigureCandidate candidate;
        QString key;
    };
    void renderLater(const Request& request);

    Inputs inputs_;
    QHash<QString, QImage> images_;
    std::shared_ptr<Document> document_;
    bool loadingDocument_ = false;
    bool unavailable_ = false;
    // Rows that asked while the document was loading.
    QList<Request> waiting_;
    QSet<QString> rendering_;
    TaskBag tasks_; // last member: cancelled first when the screen goes
};

} // namespace sorvel
