/*
 * Shows one table as a card and builds the records by which tables and figures are saved. The
 * constructor lays out the widgets with empty texts and ends with setInput, which fills them and
 * can be called again without a rebuild. setInput turns the table into a record through
 * tableExhibit and gives it to the bookmark button. The record functions take the time as an
 * argument instead of reading a clock.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownTableView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/OcrReader/OcrExhibitBookmarkButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvel {

namespace {

QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

} // namespace

// A missing URL or another scheme, such as file or data, gives no hint; imageExhibit then still
// makes its record, without one.
std::optional<SavedExhibitURLHint> exhibitUrlHint(const OcrSavedExhibitsContext& context, const std::optional<QUrl>& url)
{
    if (!url)
        return std::nullopt;
    const QString scheme = url->scheme().toLower();
    if (scheme != u"https" && scheme != u"http")
        return std::nullopt;
    // The fully encoded form keeps reserved characters escaped, so the address can be stored as
    // plain text and parsed back to the same URL. The expiry is the context's, shared by the
    // figures made with it.
    return SavedExhibitURLHint{.url = url->toString(QUrl::FullyEncoded), .expiresAt = context.imageUrlsExpireAt};
}

// The id comes from the table's own text and page, so building the record again for the same table
// gives the same id, though nowMs differs. The markdown itself is the content, so there is no alt
// text and no URL hint.
SavedExhibit tableExhibit(const OcrSavedExhibitsContext& context, const OcrMarkdownTableExhibit& table, qint64 pageNumber,
                          qint64 nowMs)
{
    return SavedExhibit::make(SavedExhibitKind::markdown, context.flashcardSetId, context.fileHash, table.imageId, pageNumber,
                              QString(), table.caption, context.fileName, nowMs, std::nullopt, {}, std::nullopt,
                              table.contentMarkdown, false);
}

// Alt text and caption are looked up by image id in pageMarkdown, so it must be the markdown of
// the page that holds the figure. The URL may be absent; the id may not.
std::optional<SavedExhibit> imageExhibit(const OcrSavedExhibitsContext& context, const QString& imageId,
                                         const QString& pageMarkdown, qint64 pageNumber, const std::optional<QUrl>& url,
                                         qint64 nowMs)
{
    if (text::isBlank(imageId))
        return std::nullopt;
    return SavedExhibit::make(SavedExhibitKind::image, context.flashcardSetId, context.fileHash, imageId, pageNumber,
                              SavedExhibitRules::markdownImageAltText(pageMarkdown, imageId),
                              SavedExhibitRules::captionForMarkdownImage(pageMarkdown, imageId), context.fileName, nowMs,
                              exhibitUrlHint(context, url), {}, std::nullopt, std::nullopt, false);
}

OcrMarkdownTableView::OcrMarkdownTableView(Input input, OcrSelectableText::SelectionChanged onSelectionChanged, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reader.myCopy.table"));
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    header_ = new QWidget(card);
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(10);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // The font is passed as a function, so it is looked up when that function is called and not
    // fixed here.
    titleRow->addWidget(new SymbolView(QStringLiteral("tablecells"), [] { return Theme::Typography::subheadline().font(); },
                                       Theme::Colors::textPrimary()));
    title_ = new ThemedText(QString(), [] {
        return Theme::Typography::font(Theme::Typography::TextStyle::subheadline, Theme::Typography::Design::default_,
                                       Theme::Typography::Weight::semibold);
    }, Theme::Colors::textPrimary());
    title_->setObjectName(QStringLiteral("reader.myCopy.table.title"));
    titleRow->addWidget(title_, 1);
    labels->addLayout(titleRow);
    page_ = new ThemedText(QString(), [] { return Theme::Typography::caption().font(); }, Theme::Colors::textSecondary());
    labels->addWidget(page_);
    // The stretch of 1 gives the labels the spare width; the bookmark, added later with stretch 0,
    // keeps its own width at the end of the row.
    headerRow->addLayout(labels, 1);
    column->addWidget(header_);
    text_ = new OcrSelectableText(std::move(onSelectionChanged), card);
    column->addWidget(text_);
    auto* surface = new SorvelPanelModifier(card, 0, SorvelPanelModifier::Look::surface, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    // Must come last: it writes to the title, page and text widgets and may add the bookmark to
    // the header's layout.
    setInput(input);
}

QString OcrMarkdownTableView::title() const { return title_->text(); }

void OcrMarkdownTableView::setInput(const Input& input)
{
    input_ = input;
    title_->setText(input.table.caption.value_or(docText("Table exhibit")));
    page_->setText(docText("Page %1").arg(input.pageNumber));
    OcrSelectableText::Content content = input.text;
    // The table's own lines replace any markdown the caller put in input.text; the rest of that
    // content is kept.
    content.markdown = input.table.contentMarkdown;
    text_->setContent(content);
    if (input.savedExhibits) {
        const SavedExhibit exhibit = tableExhibit(*input.savedExhibits, input.table, input.pageNumber, input.nowMs);
        // The button is made when first needed and then reused. Input without savedExhibits only
        // hides it, so bookmark() can return a hidden button.
        if (!bookmark_) {
            bookmark_ = new OcrExhibitBookmarkButton(exhibit, *input.savedExhibits, header_);
            // The cast relies on the constructor having given header_ a QHBoxLayout; change both
            // together.
            static_cast<QHBoxLayout*>(header_->layout())->addWidget(bookmark_, 0, Qt::AlignTop);
        } else {
            bookmark_->setExhibit(exhibit, *input.savedExhibits);
        }
        // Undoes the hide() of an earlier input that had no savedExhibits.
        bookmark_->show();
    } else if (bookmark_) {
        bookmark_->hide();
    }
}

} // namespace sorvel
