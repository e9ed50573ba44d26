#pragma once

#include "SorvelDomain/Materials/OcrBundle.h"
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"
#include "SorvelFeatureDocuments/OcrReader/OcrPageImageView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSelectableText.h"

#include <QWidget>

class QVBoxLayout;

namespace sorvel {

class OcrMarkdownTableView;

// One page of My copy as a card: "Page N" and the "My copy" badge, the page's text and table
// segments in order, then its images, each with its bookmark when exhibits can be saved.
class OcrPageView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        OcrPage page{};
        qint64 pageNumber = 1;
        // The page number when the numbering is trusted.
        std::optional<qint64> trustedPageNumber{};
        QMap<QString, QString> imageUrls{};
        QString searchQuery{};
        std::optional<QString> narrationHighlightText{};
        bool isNarrationPlaying = false;
        std::optional<OcrSavedExhibitsContext> savedExhibits{};
        OcrImageSource images{};
        qint64 nowMs = 0;
    };

    OcrPageView(Input input, OcrSelectableText::SelectionChanged onSelectionChanged, QWidget* parent = nullptr);

    // Highlights and bookmarks follow; the segments and images are built once per page.
    void update(const Input& input);
    const Input& input() const { return input_; }
    QList<OcrSelectableText*> texts() const;
    QList<OcrMarkdownTableView*> tables() const;
    QList<OcrPageImageView*> images() const;
    // The text the page shows, its segments joined.
    QString text() const;

private:
    OcrSelectableText::Content textContent(const QString& markdown) const;

    Input input_;
    OcrSelectableText::SelectionChanged onSelectionChanged_;
    QVBoxLayout* body_;
    QList<OcrMarkdownContentSegment> segmentData_;
    QList<QWidget*> segments_;
    QList<OcrPageImageView*> images_;
};

} // namespace sorvel
