#pragma once

#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerPart.h"

#include <QList>
#include <QPointer>

namespace sorvel {

// The PDF of the viewer: a copy from the PDF cache shown at once, then checked against the
// server's fingerprint or downloaded; its page count; the outline; one view event per viewer.
class PdfViewerDocument : public PdfViewerPart {
    Q_OBJECT
public:
    explicit PdfViewerDocument(const PdfViewerContext& context);
    ~PdfViewerDocument() override;

    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<QString>& pdfPath() const { return pdfPath_; }
    const std::optional<PdfViewUrl>& pdfInfo() const { return pdfInfo_; }
    std::optional<qint64> pdfPageCount() const { return pdfPageCount_; }
    const QList<PdfChapter>& outline() const { return outline_; }

    // The copy on disk at once, then the server's: the signed URL, the copy validated or downloaded,
    // the outline and the view event; the file state is checked meanwhile.
    void loadDocument(std::function<void()> done);
    void loadOutline(const QString& fileHash, std::function<void()> done);
    // The page count of the document the PDF reader opened; a count of an older document is ignored.
    void updatePageCount(const QString& path, qint64 count);
    // My copy's numbering needs the PDF's page count, which only the PDF reader reported so far.
    void countPagesIfUnknown();

    using Self = QPointer<PdfViewerDocument>;
    static void outlineFlow(const Self& self, const QString& fileHash);

private:
    void setPdfPath(const QString& path);
    void setPdfPageCount(std::optional<qint64> count);
    void recordView();

    PdfCache cache_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    std::optional<QString> pdfPath_;
    std::optional<PdfViewUrl> pdfInfo_;
    std::optional<qint64> pdfPageCount_;
    QList<PdfChapter> outline_;
    bool didRecordView_ = false;
};

} // namespace sorvel
