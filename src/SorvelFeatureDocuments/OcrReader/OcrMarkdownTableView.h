#pragma once

#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSavedExhibitsContext.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSelectableText.h"

#include <QWidget>

namespace sorvel {

class OcrExhibitBookmarkButton;
class ThemedText;

// A table of a My copy page as a card: its caption (or "Table exhibit") and page over the table's
// text, selectable like the rest of the page, with the table's bookmark when exhibits can be saved.
class OcrMarkdownTableView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        OcrMarkdownTableExhibit table{};
        // The page's number in the reader, shown and saved.
        qint64 pageNumber = 1;
        OcrSelectableText::Content text{};
        std::optional<OcrSavedExhibitsContext> savedExhibits{};
        // When the exhibit record is made (milliseconds since 1970), on the reader's clock.
        qint64 nowMs = 0;
    };

    OcrMarkdownTableView(Input input, OcrSelectableText::SelectionChanged onSelectionChanged, QWidget* parent = nullptr);

    void setInput(const Input& input);
    QString title() const;
    OcrSelectableText* textView() const { return text_; }
    OcrExhibitBookmarkButton* bookmark() const { return bookmark_; }

private:
    Input input_;
    ThemedText* title_;
    ThemedText* page_;
    OcrSelectableText* text_;
    OcrExhibitBookmarkButton* bookmark_ = nullptr;
    QWidget* header_;
};

// The saved-exhibit record of a table, or of a figure of a page (none for a blank image id).
SavedExhibit tableExhibit(const OcrSavedExhibitsContext& context, const OcrMarkdownTableExhibit& table, qint64 pageNumber,
                          qint64 nowMs);
std::optional<SavedExhibit> imageExhibit(const OcrSavedExhibitsContext& context, const QString& imageId,
                                         const QString& pageMarkdown, qint64 pageNumber, const std::optional<QUrl>& url,
                                         qint64 nowMs);
// The URL kept with a figure: its address and the bundle's expiry, for http and https only.
std::optional<SavedExhibitURLHint> exhibitUrlHint(const OcrSavedExhibitsContext& context, const std::optional<QUrl>& url);

} // namespace sorvel
