/*
 * Follows the server's preparation of the viewed file and turns it into flags and one sentence for
 * the viewer. stateFlow makes one check on the worker pool and touches the part only inside
 * onModel steps; refreshFileState runs it once, and watchFileProcessing repeats it while the file
 * is still being prepared. fileReadySeen_ is set by the first ready answer and keeps a later
 * "processing" answer or a refused read from putting the file back into preparation.
 */
#include "SorvelFeatureDocuments/Viewer/PdfViewerFileState.h"

#include "SorvelDomain/Repositories/DocumentsRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString viewerText(const char* text) { return QCoreApplication::translate("Documents", text); }

// Runs a repository read whose failure only means "no answer".
template <class Read>
auto answerOrNothing(Read read) -> std::optional<std::invoke_result_t<Read&>>
{
    try {
        return read();
    } catch (const CancellationError&) {
        // A cancelled flow has to end here; swallowed, the cancellation would look like a server
        // that gave no answer.
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

PdfViewerFileState::PdfViewerFileState(const PdfViewerContext& context, bool fileProcessing)
    : PdfViewerPart(context), fileProcessing_(fileProcessing)
{
}

PdfViewerFileState::~PdfViewerFileState() { watchTask_.cancel(); }

void PdfViewerFileState::clearFileNotice()
{
    if (!fileNotice_)
        return;
    fileNotice_.reset();
    notify();
}

void PdfViewerFileState::markPreparing()
{
    if (!fileReadySeen_)
        fileProcessing_ = true;
}

void PdfViewerFileState::refreshFileState(std::function<void(std::optional<SetFileIngestState>)> done)
{
    spawn([self = Self(this), done] {
        const auto state = stateFlow(self);
        if (done)
            postToModel(self, [done, state](PdfViewerFileState&) { done(state); });
    });
}

// Nothing comes back when the file cannot be judged: no file hash or repository, a list without
// the file, an entry without a state, or a failed read while no preparation is awaited.
std::optional<SetFileIngestState> PdfViewerFileState::stateFlow(const Self& self)
{
    struct Setup {
        std::optional<QString> fileHash;
        QString setId;
        std::shared_ptr<SetFilesRepository> files;
        std::shared_ptr<DocumentsRepository> documents;
        std::function<void(const QString&)> outline;
    };
    // One step copies what the flow needs, so the reads below use no member of the part off the
    // GUI thread.
    const Setup setup = onModel(self, [](PdfViewerFileState& m) {
        const DocumentsFeatureDependencies& dependencies = m.owner_.dependencies();
        return Setup{m.owner_.fileHash(), m.owner_.setId(), dependencies.setFilesRepository,
                     dependencies.documentsRepository, m.owner_.outlineFlow()};
    });
    if (!setup.fileHash || !setup.files)
        return std::nullopt;
    const QString fileHash = *setup.fileHash;
    const auto processing = [&] { return onModel(self, [](PdfViewerFileState& m) { return m.fileProcessing_; }); };
    const auto read = [&] { return answerOrNothing([&] { return setup.files->fetchSetFilesWithPlanConfig(setup.setId); }); };
    const auto fileIn = [&](const QList<SetFile>& files) -> std::optional<SetFile> {
        for (const SetFile& file : files) {
            if (file.id == fileHash)
                return file;
        }
        return std::nullopt;
    };

    std::optional<QList<SetFile>> files = read();
    bool nudge = false;
    if (files) {
        const auto file = fileIn(*files);
        nudge = file && file->ingestState == SetFileIngestState::processing;
    } else {
        // A failed read matters only while preparation is awaited; then it is tried once more
        // after the nudge.
        if (!processing())
            return std::nullopt;
        nudge = true;
    }
    if (nudge) {
        // Asking for the documents tells the server to look at a file still being prepared.
        if (setup.documents)
            answerOrNothing([&] { return setup.documents->listDocuments(setup.setId); });
        // A failed second read keeps the first list. If both reads failed, a file still awaited
        // counts as processing, so failing reads alone do not make watchFileProcessing call the
        // file gone.
        if (auto second = read())
            files = std::move(second);
        if (!files)
            return processing() ? std::optional(SetFileIngestState::processing) : std::nullopt;
    }
    const auto file = fileIn(*files);
    if (!file || !file->ingestState)
        return std::nullopt;
    switch (*file->ingestState) {
    case SetFileIngestState::ready: {
        // The test and the change share one GUI-thread step, so of two overlapping checks only one
        // sees the switch to ready and reads the outline. The outline read follows outside the
        // step, back on the worker.
        const bool becameReady = onModel(self, [](PdfViewerFileState& m) {
            m.fileReadySeen_ = true;
            if (!m.fileProcessing_)
                return false;
            m.fileProcessing_ = false;
            m.fileNotice_ = viewerText("Your file is ready. Chat and generation are on.");
            m.notify();
            return true;
        });
        if (becameReady)
            setup.outline(fileHash);
        return SetFileIngestState::ready;
    }
    case SetFileIngestState::failed:
        onModel(self, [&](PdfViewerFileState& m) {
            // fileProcessing_ may stay true here: the watch and statusNotice both let fileFailed_
            // outweigh it.
            m.fileFailed_ = true;
            m.fileRefused_ = file->hasNoStudyContent();
            m.notify();
        });
        return SetFileIngestState::failed;
    case SetFileIngestState::processing:
        onModel(self, [&](PdfViewerFileState& m) {
            // A file that is no study source is not waited for.
            const bool waits = file->isStudySource() && !m.fileReadySeen_;
            // Once ready was seen, a study source reported as processing changes nothing. For
            // other files `waits` is false, which switches fileProcessing_ off and so ends a
            // running watch.
            if (file->isStudySource() && m.fileReadySeen_)
                return;
            if (m.fileProcessing_ != waits) {
                m.fileProcessing_ = waits;
                m.notify();
            }
        });
        return SetFileIngestState::processing;
    }
    return std::nullopt;
}

void PdfViewerFileState::watchFileProcessing(std::chrono::milliseconds interval, std::function<void()> done)
{
    watchTask_.cancel();
    watchTask_ = spawnFlow(this, tasks_, [self = Self(this), clock = owner_.services().clock, interval, done] {
        int missing = 0;
        const auto watching = [&] {
            return onModel(self, [](PdfViewerFileState& m) { return m.fileProcessing_ && !m.fileFailed_ && !m.fileGone_; });
        };
        while (watching()) {
            // The wait comes before the check: with an interval of 5 s the first check starts
            // about 5 s after the call.
            clock->sleep(interval);
            const auto state = stateFlow(self);
            if (state == SetFileIngestState::failed)
                break;
            if (!state) {
                // Absent twice in a row marks the file gone at the second check; absent,
                // processing, absent does not, as the answer between sets the count back to 0.
                if (++missing > 1) {
                    onModel(self, [](PdfViewerFileState& m) {
                        m.fileGone_ = true;
                        m.notify();
                    });
                }
            } else {
                missing = 0;
            }
        }
        runThen(self, done);
    });
}

void PdfViewerFileState::stopWatchingFileProcessing()
{
    watchTask_.cancel();
    watchTask_ = {};
}

std::optional<QString> PdfViewerFileState::statusNotice() const
{
    if (fileNotice_)
        return fileNotice_;
    if (fileGone_)
        return std::nullopt;
    // A refusal is set together with fileFailed_, so it is tested first; the other way round its
    // sentence would not show.
    if (fileRefused_)
        return viewerText("We found no study content in this file, so it is left out of your plan.");
    if (fileFailed_)
        return viewerText("We couldn't finish preparing this file. You can still read it.");
    if (fileProcessing_)
        return viewerText("Chat and generation open when your file is ready. You can read it now.");
    return std::nullopt;
}

} // namespace sorvel

#include "moc_PdfViewerFileState.cpp"
