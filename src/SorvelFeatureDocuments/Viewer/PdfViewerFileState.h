#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerPart.h"

#include <QPointer>
#include <chrono>

namespace sorvel {

// The viewed file's preparation on the server, followed until it is ready, failed, refused or
// gone, and the sentence the viewer shows for it.
class PdfViewerFileState : public PdfViewerPart {
    Q_OBJECT
public:
    PdfViewerFileState(const PdfViewerContext& context, bool fileProcessing);
    ~PdfViewerFileState() override;

    bool fileProcessing() const { return fileProcessing_; }
    bool fileFailed() const { return fileFailed_; }
    bool fileRefused() const { return fileRefused_; }
    bool fileGone() const { return fileGone_; }
    const std::optional<QString>& fileNotice() const { return fileNotice_; }
    // The sentence for the file's state, first match wins: the ready notice, nothing once gone,
    // refused, failed, still preparing.
    std::optional<QString> statusNotice() const;

    void clearFileNotice();
    // A refused read: still being prepared, unless it was seen ready; the caller's change follows.
    void markPreparing();
    // Polls the file state every `interval` (on the clock) while the file is being prepared; two
    // missing answers in a row mark it gone. A new watch replaces the running one.
    void watchFileProcessing(std::chrono::milliseconds interval, std::function<void()> done);
    void stopWatchingFileProcessing();
    void refreshFileState(std::function<void(std::optional<SetFileIngestState>)> done);

    using Self = QPointer<PdfViewerFileState>;
    // One check of the file's state, on the worker pool.
    static std::optional<SetFileIngestState> stateFlow(const Self& self);

private:
    bool fileProcessing_ = false;
    bool fileFailed_ = false;
    bool fileRefused_ = false;
    bool fileGone_ = false;
    bool fileReadySeen_ = false;
    std::optional<QString> fileNotice_;
    TaskHandle watchTask_;
};

} // namespace sorvel
