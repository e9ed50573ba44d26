/*
 * Shows a cited PDF at its page and plays the narration of the cited passage. The view's first
 * show event starts two independent loads: one brings the PDF from the cache or the uploads
 * repository into the reader, the other lets the model find a ready narration, seek to the passage
 * and begin playing. The model announces its state through changed(), and the view answers by
 * updating its button. Hiding the view from within the application closes the model for good,
 * because nothing resets isClosed_ or started_.
 */
#include "SorvelFeaturePlan/Reading/CitationPdfView.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeaturePlan/Narration/NarrationRecords.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"

#include <QCoreApplication>
#include <QFile>
#include <QHideEvent>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// A citation names its pages 1-based; anything unreadable counts as 0.
bool failsQuietly(const std::exception_ptr& error)
{
    // A cancelled load and a 404 answer are ordinary outcomes here, so load() keeps both out of
    // the error log.
    if (isError<CancellationError>(error))
        return true;
    bool missing = false;
    // The status is found through the HTTPStatusProviding interface, not a concrete error type. An
    // error without that interface leaves `missing` false and is logged.
    inspectError(error, [&](const std::exception& failure) {
        const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure);
        missing = status && status->httpStatusCode() == 404;
    });
    return missing;
}

} // namespace

// MARK: narration

CitationNarrationModel::CitationNarrationModel(std::shared_ptr<SubjectPlanRepository> repository, QString setId,
                                               ChatCitation citation, Services services, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), setId_(std::move(setId)),
      fileHash_(citation.fileHash), pageStart_(citation.pageStart), pageEnd_(citation.pageEnd), quote_(citation.quote),
      services_(std::move(services)), controller_(services_.makePlayer, services_.mediaControls, services_.clock)
{
}

CitationNarrationModel::~CitationNarrationModel()
{
    // The order matters: pending loads are cancelled first, and the callback is cleared before
    // stop() so that stopping cannot emit changed() from a half-destroyed model.
    tasks_.cancelAll();
    controller_.onPlaybackStateChanged = {};
    controller_.stop();
}

// Cited page 5 gives index 4; pages 1 and 0 both give 0.
qint64 CitationNarrationModel::startPageIndex() const { return std::max<qint64>(pageStart_ - 1, 0); }
qint64 CitationNarrationModel::endPageIndex() const { return pageEnd_ >= 2 ? pageEnd_ - 1 : 0; }

void CitationNarrationModel::load()
{
    // isLoaded_ is set when a result has been applied, not when a load begins. Two calls in quick
    // succession can therefore both start work, and the result handler sorts that out.
    if (isClosed_ || isLoaded_ || !repository_ || !services_.narrationCache)
        return;
    const qint64 start = startPageIndex();
    // The work lambda captures copies of what it needs and not `this`; only the handlers after it
    // touch the model.
    tasks_.add(runTask(
        this,
        [repository = repository_, cache = services_.narrationCache, setId = setId_, fileHash = fileHash_, start] {
            const PlanTaskArtifactResponse reply = repository->getNarrationArtifactForPage(setId, fileHash, start);
            // A narration that is not ready ends as an empty result: no button, no log entry and
            // no retry.
            if (reply.status.value != PlanTaskArtifactStatusCase::ready)
                return std::optional<ReadingNarrationCache::Loaded>();
            return std::optional(cache->load(reply));
        },
        [this, start](std::optional<ReadingNarrationCache::Loaded> loaded) {
            // Checked again because close() or another load may have finished while this one was
            // under way.
            if (!loaded || isClosed_ || isLoaded_)
                return;
            // The quote and the cited page range select the segment. Without one the controller is
            // left unloaded and the button stays hidden.
            const auto segment = PlanTaskNarrationSegmentTimeline::citationStartSegment(
                loaded->manifest.segments, quote_, start, endPageIndex());
            if (!segment)
                return;
            QPointer<CitationNarrationModel> self(this);
            // Installed before load() and play() so that the state changes they cause reach
            // isPlaying_. The QPointer covers a model that is gone, and an unchanged state emits
            // nothing.
            controller_.onPlaybackStateChanged = [self](bool playing) {
                if (!self || self->isPlaying_ == playing)
                    return;
                self->isPlaying_ = playing;
                emit self->changed();
            };
            controller_.load(loaded->audioURL, loaded->manifest, loaded->manifest.title);
            // Seeking comes before playing, so that the start of the recording is not heard first.
            controller_.seek(segment->startMs);
            controller_.play();
            // A changed() raised from within play() would still find this false; the one emitted
            // below is what reveals the button.
            isLoaded_ = true;
            emit changed();
        },
        [this](std::exception_ptr error) {
            if (failsQuietly(error))
                return;
            FeatureLog::error(QStringLiteral("narration.citation.failed"),
                              {{QStringLiteral("setId"), setId_},
                               {QStringLiteral("fileHash"), fileHash_},
                               {QStringLiteral("page"), QString::number(pageStart_)},
                               {QStringLiteral("error"), FeatureLog::errorText(error)}});
        }));
}

void CitationNarrationModel::togglePlayback()
{
    if (!controller_.isLoaded()) {
        logNarrationWarning(QStringLiteral("narration.playback.toggle_without_player"));
        return;
    }
    // This asks what was requested, while isPlaying_ follows what the controller reports. A second
    // click before sound starts thus pauses instead of requesting playback again.
    controller_.playbackRequested() ? controller_.pause() : controller_.play();
}

void CitationNarrationModel::close()
{
    // Can run more than once: when the view is hidden and again from its destructor. The flag is
    // not reset, so load() does nothing from here on.
    isClosed_ = true;
    tasks_.cancelAll();
    controller_.stop();
}

// MARK: view

CitationPdfView::CitationPdfView(const PlanFeatureDependencies& planDependencies,
                                 const DocumentsFeatureDependencies& documentsDependencies, const QString& setId,
                                 const ChatCitation& citation, CitationNarrationModel::Services services,
                                 std::optional<QString> pdfCacheDirectory, QWidget* parent)
    : QWidget(parent), documents_(documentsDependencies), setId_(setId), pdfCacheDirectory_(std::move(pdfCacheDirectory)),
      clock_(services.clock), narration_(std::make_unique<CitationNarrationModel>(planDependencies.subjectPlanRepository, setId, citation,
                                                          std::move(services)))
{
    // The initialisers above depend on the member declaration order: clock_ copies services.clock
    // before narration_ moves the services away.
    setObjectName(QStringLiteral("citation.pdf"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    reader_ = new PdfReaderView({}, this);
    reader_->setTargetPageIndex(narration_->startPageIndex());
    column->addWidget(reader_, 1);
    button_ = new SorvelButton(QString(), ReadingLooks::filled(Theme::Colors::accent(), Theme::Colors::onAccent(),
                                                               QMarginsF(10, 6, 10, 6), ReadingLooks::TextStyle::footnote),
                               this);
    button_->setObjectName(QStringLiteral("citation.narration"));
    connect(button_, &SorvelButton::clicked, this, [this] { narration_->togglePlayback(); });
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    connect(narration_.get(), &CitationNarrationModel::changed, this, &CitationPdfView::refresh);
    // The button was created without text, and this first call labels it and hides it until a
    // narration is loaded.
    refresh();
}

CitationPdfView::~CitationPdfView()
{
    // The child widgets still exist at this point, since the QWidget base deletes them later, so a
    // changed() caused by close() can still update the button.
    tasks_.cancelAll();
    narration_->close();
}

void CitationPdfView::refresh()
{
    button_->setVisible(narration_->isLoaded());
    const bool playing = narration_->isPlaying();
    button_->setText(playing ? QCoreApplication::translate("Plan", "Pause narration")
                             : QCoreApplication::translate("Plan", "Play narration"));
    button_->setSymbol(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
}

void CitationPdfView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the view appears, and the loads must start just once.
    if (started_)
        return;
    started_ = true;
    loadDocument();
    narration_->load();
}

void CitationPdfView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, for example when the window is minimised,
    // and lets the narration go on.
    if (!event->spontaneous())
        narration_->close();
}

void CitationPdfView::loadDocument()
{
    const QString fileHash = narration_->fileHash();
    const PdfCache cache(pdfCacheDirectory_, clock_);
    // A cached copy is shown at once, without asking the server for a fingerprint to compare it
    // with.
    if (const auto cached = cache.cachedFilePath(fileHash, std::nullopt)) {
        reader_->setDocumentPath(*cached);
        return;
    }
    if (!documents_.uploadsRepository)
        return;
    tasks_.add(runTask(
        this,
        [repository = documents_.uploadsRepository, cache, setId = setId_, fileHash] {
            const PdfViewUrl info = repository->fetchPdfURL(setId, fileHash);
            // The server's fingerprint is now known, so a copy that matches it spares the
            // download.
            if (const auto valid = cache.validatedFilePath(fileHash, info.fingerprint))
                return *valid;
            const QString downloaded = repository->downloadPdf(info.url);
            try {
                return cache.storeMoving(downloaded, fileHash, info.fingerprint);
            } catch (...) {
                // If storing fails, the downloaded file would be left behind. It is removed here
                // and the error goes on to the handler that logs it.
                QFile::remove(downloaded);
                throw;
            }
        },
        [this](QString path) { reader_->setDocumentPath(path); },
        [fileHash](std::exception_ptr error) {
            FeatureLog::warn(QStringLiteral("citation.pdf.failed"),
                             {{QStringLiteral("fileHash"), fileHash}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
        }));
}

} // namespace sorvel

#include "moc_CitationPdfView.cpp"
