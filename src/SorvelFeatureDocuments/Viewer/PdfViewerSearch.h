#pragma once

#include "SorvelDomain/Materials/MaterialRecords.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSearch.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerPart.h"

#include <QList>
#include <QPointer>

namespace sorvel {

// The viewer's search: My copy's text here, the file on the server in the PDF; searches may
// overlap and only the newest publishes.
class PdfViewerSearch : public PdfViewerPart {
    Q_OBJECT
public:
    static constexpr qint64 myCopySearchLimit = 200;
    static constexpr qint64 documentSearchLimit = 20;

    explicit PdfViewerSearch(const PdfViewerContext& context);
    ~PdfViewerSearch() override;

    const QString& searchQuery() const { return searchQuery_; }
    bool isSearching() const { return isSearching_; }
    const std::optional<QString>& searchMessage() const { return searchMessage_; }
    const QList<SemanticSearchHit>& searchHits() const { return searchHits_; }
    const QList<OcrSearchHit>& ocrSearchHits() const { return ocrSearchHits_; }

    void setSearchQuery(const QString& query);
    void runSearch(std::function<void()> done);
    // The content shown changed: the hits and the message go; the caller's change follows.
    void clearResults();

    using Self = QPointer<PdfViewerSearch>;
    static void searchFlow(const Self& self);

private:
    QString searchQuery_;
    // The query the hits shown answer.
    QString hitsQuery_;
    bool isSearching_ = false;
    std::optional<QString> searchMessage_;
    QList<SemanticSearchHit> searchHits_;
    QList<OcrSearchHit> ocrSearchHits_;
    quint64 searchGeneration_ = 0;
};

} // namespace sorvel
