#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerPart.h"

#include <QPointer>

namespace sorvel {

// My copy, the server's recognised text of the viewed file: its bundle (the cached one shown
// first) with the signed image URLs kept fresh while it shows, its page numbering against the
// PDF's, and the saved exhibit ids the bookmarks show.
class PdfViewerMyCopy : public PdfViewerPart {
    Q_OBJECT
public:
    explicit PdfViewerMyCopy(const PdfViewerContext& context);
    ~PdfViewerMyCopy() override;

    const std::optional<OcrBundle>& ocrBundle() const { return ocrBundle_; }
    const OcrPageNumbering& ocrNumbering() const { return ocrNumbering_; }
    bool isOcrLoading() const { return isOcrLoading_; }
    const std::optional<QString>& ocrErrorMessage() const { return ocrErrorMessage_; }
    const SavedExhibitMarks& marks() const { return marks_; }
    // Bookmarks once the ids are loaded, with a file and My copy to bookmark in.
    std::optional<OcrSavedExhibitsContext> savedExhibitsContext();

    void clearOcrErrorMessage();
    // The PDF's page count changed; the caller's change follows.
    void renumber();
    // The PDF shows again: the image URLs are no longer kept fresh.
    void stopURLRefresh();
    void loadOcrBundle(std::function<void()> done);
    void loadSavedExhibits(std::function<void()> done);
    // An exhibit the library removed no longer shows as saved.
    void forgetSavedExhibit(const QString& documentId) { marks_.forget(documentId); }
    void saveExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done);
    void removeExhibit(const SavedExhibit& exhibit, std::function<void(bool)> done);
    void updateExhibitNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                           std::function<void(bool)> done);

    using Self = QPointer<PdfViewerMyCopy>;
    static void bundleFlow(const Self& self);
    // Waits for the saved exhibits' load to end.
    static void savedExhibitsFlow(const Self& self);

private:
    void applyOcrBundle(const OcrBundle& bundle);
    void scheduleOcrURLRefresh(const OcrBundle& bundle);

    std::optional<OcrBundle> ocrBundle_;
    OcrPageNumbering ocrNumbering_;
    bool isOcrLoading_ = false;
    std::optional<QString> ocrErrorMessage_;
    TaskHandle ocrRefreshTask_;
    SavedExhibitMarks marks_;
};

} // namespace sorvel
