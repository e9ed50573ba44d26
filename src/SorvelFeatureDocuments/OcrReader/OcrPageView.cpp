/*
 * Builds the card for one page of recognised text and keeps it current. The constructor splits the
 * page's markdown into segments, makes one widget for each text or table segment, and adds the
 * image views below them. Later changes go through update(), which stores the new state and pushes
 * it into those same widgets instead of making new ones. That works by position: segmentData_ runs
 * parallel to segments_, and the page's image list to images_, so the lists must keep the same
 * order and length.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrPageView.h"

#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownTableView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// The "%1" placeholders are filled in by the callers after translation, so a translated string can
// put the page number wherever its language needs it.
QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

// Gives no address both when the id is not in the map and when the stored string does not parse.
// Strict mode rejects a malformed address instead of repairing it, so callers have a single "no
// image address" case to handle.
std::optional<QUrl> imageUrl(const QMap<QString, QString>& urls, const QString& id)
{
    const auto found = urls.constFind(id);
    if (found == urls.cend())
        return std::nullopt;
    const QUrl url(*found, QUrl::StrictMode);
    return url.isValid() ? std::optional(url) : std::nullopt;
}

} // namespace

// The parameters are moved into the members first, so the body must read input_ and
// onSelectionChanged_; the parameters themselves are no longer usable there.
OcrPageView::OcrPageView(Input input, OcrSelectableText::SelectionChanged onSelectionChanged, QWidget* parent)
    : QWidget(parent), input_(std::move(input)), onSelectionChanged_(std::move(onSelectionChanged))
{
    setObjectName(QStringLiteral("reader.myCopy.page.%1").arg(input_.pageNumber));
    setAccessibleName(docText("My copy, page %1").arg(input_.pageNumber));
    auto* card = new QWidget;
    body_ = new QVBoxLayout(card);
    body_->setContentsMargins(24, 24, 24, 24);
    body_->setSpacing(16);
    // The header keeps its line's height when the card is given more than it asks for.
    auto* headerRow = new QWidget(card);
    headerRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    auto* number = new ThemedText(docText("Page %1").arg(input_.pageNumber), [] {
        return Theme::Typography::font(Theme::Typography::TextStyle::caption, Theme::Typography::Design::default_,
                                       Theme::Typography::Weight::semibold);
    }, Theme::Colors::textSecondary());
    number->setWrap(false);
    header->addWidget(number, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, which keeps the page number at the leading edge and the
    // badge at the trailing one.
    header->addStretch(1);
    auto* badge = new ThemedText(docText("My copy"), [] {
        return Theme::Typography::font(Theme::Typography::TextStyle::caption2, Theme::Typography::Design::default_,
                                       Theme::Typography::Weight::bold);
    }, Theme::Colors::accentText());
    badge->setObjectName(QStringLiteral("reader.myCopy.page.badge"));
    // Both on one line: a wrapping text let the row take its height at the narrowest width, so the
    // header stood twice as tall and the capsule empty under its label.
    badge->setWrap(false);
    auto* capsule = new SorvelGlassSurfaceModifier(badge, SorvelGlassSurfaceStyle{
                                                              .shape = SorvelShape::capsuleShape(),
                                                              .tint = std::nullopt,
                                                              .interactive = false,
                                                              .fallback = SorvelGlassFallback::color(Theme::Colors::tint().opacity(0.12)),
                                                              .variant = SorvelGlassVariant::clear,
                                                          });
    // The padding is the capsule's: a themed text draws over the whole of its rectangle.
    capsule->layout()->setContentsMargins(8, 2, 8, 2);
    header->addWidget(capsule, 0, Qt::AlignVCenter);
    body_->addWidget(headerRow);

    // Kept as a member because update() needs each segment's markdown and kind again.
    segmentData_ = ocrMarkdownSegments(input_.page.markdown, input_.pageNumber);
    for (const OcrMarkdownContentSegment& segment : segmentData_) {
        // Each branch appends exactly one widget, in segment order. For text, table, text,
        // segments_[1] is therefore the table view that belongs to segmentData_[1]. A new kind of
        // segment needs a widget here too, or every later index shifts.
        if (const auto* run = segment.text()) {
            auto* view = new OcrSelectableText(onSelectionChanged_, card);
            view->setContent(textContent(run->markdown));
            body_->addWidget(view);
            segments_.append(view);
        } else if (const auto* table = segment.table()) {
            auto* view = new OcrMarkdownTableView(
                {.table = table->exhibit, .pageNumber = input_.pageNumber, .text = textContent(table->exhibit.contentMarkdown),
                 .savedExhibits = input_.savedExhibits, .nowMs = input_.nowMs},
                onSelectionChanged_, card);
            body_->addWidget(view);
            segments_.append(view);
        }
    }
    // A view is added even when the image has no usable address, so images_[k] stays the view of
    // page.images[k].
    for (const OcrPageImage& image : input_.page.images) {
        const auto url = imageUrl(input_.imageUrls, image.id);
        // Without a saved-exhibits context nothing can be bookmarked, so the lookup is skipped and
        // the view gets no exhibit.
        const auto exhibit = input_.savedExhibits ? imageExhibit(*input_.savedExhibits, image.id, input_.page.markdown,
                                                                 input_.pageNumber, url, input_.nowMs)
                                                  : std::nullopt;
        auto* view = new OcrPageImageView({.url = url, .exhibit = exhibit, .savedExhibits = input_.savedExhibits,
                                           .source = input_.images},
                                          card);
        body_->addWidget(view);
        images_.append(view);
    }
    auto* surface = new SorvelPanelModifier(card, 0, SorvelPanelModifier::Look::surface, this);
    // This second layout belongs to the page widget itself, while body_ lays out the card inside
    // the surface.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
}

// Combines one segment's markdown with the state shared by the whole page. Both the constructor
// and update() use it, for text and tables alike, so a page with two texts and a table gets three
// contents with the same search query and narration state. It reads input_, which must be current
// before the call.
OcrSelectableText::Content OcrPageView::textContent(const QString& markdown) const
{
    return {.markdown = markdown,
            .trustedPageNumber = input_.trustedPageNumber,
            .searchQuery = input_.searchQuery,
            .narrationHighlightText = input_.narrationHighlightText,
            .isNarrationPlaying = input_.isNarrationPlaying};
}

// Takes over six fields only. The page, its number, the image addresses and the image source stay
// as constructed, so showing a different page needs a new view.
void OcrPageView::update(const Input& input)
{
    input_.searchQuery = input.searchQuery;
    input_.narrationHighlightText = input.narrationHighlightText;
    input_.isNarrationPlaying = input.isNarrationPlaying;
    input_.savedExhibits = input.savedExhibits;
    input_.trustedPageNumber = input.trustedPageNumber;
    input_.nowMs = input.nowMs;
    // The stored segment decides which static_cast applies. This is sound because the constructor
    // chose the widget's type with the same text-then-table test.
    for (qsizetype k = 0; k < segments_.size(); ++k) {
        const OcrMarkdownContentSegment& segment = segmentData_[k];
        if (const auto* run = segment.text())
            static_cast<OcrSelectableText*>(segments_[k])->setContent(textContent(run->markdown));
        else if (const auto* table = segment.table())
            static_cast<OcrMarkdownTableView*>(segments_[k])
                ->setInput({.table = table->exhibit, .pageNumber = input_.pageNumber,
                            .text = textContent(table->exhibit.contentMarkdown), .savedExhibits = input_.savedExhibits,
                            .nowMs = input_.nowMs});
    }
    // The exhibit is worked out again because it depends on the saved-exhibits context and the
    // time, both just replaced. The address comes from the unchanged map and is the same one the
    // view was built with.
    for (qsizetype k = 0; k < images_.size() && k < input_.page.images.size(); ++k) {
        const OcrPageImage& image = input_.page.images[k];
        const auto exhibit = input_.savedExhibits ? imageExhibit(*input_.savedExhibits, image.id, input_.page.markdown,
                                                                 input_.pageNumber, imageUrl(input_.imageUrls, image.id),
                                                                 input_.nowMs)
                                                  : std::nullopt;
        images_[k]->setSavedExhibits(exhibit, input_.savedExhibits);
    }
}

// Returns only the text segments, in page order. The text inside a table is not included; it is
// reached through that table's textView().
QList<OcrSelectableText*> OcrPageView::texts() const
{
    QList<OcrSelectableText*> found;
    for (QWidget* segment : segments_) {
        if (auto* view = qobject_cast<OcrSelectableText*>(segment))
            found.append(view);
    }
    return found;
}

QList<OcrMarkdownTableView*> OcrPageView::tables() const
{
    QList<OcrMarkdownTableView*> found;
    for (QWidget* segment : segments_) {
        if (auto* view = qobject_cast<OcrMarkdownTableView*>(segment))
            found.append(view);
    }
    return found;
}

QList<OcrPageImageView*> OcrPageView::images() const { return images_; }

// Reads what the widgets render, not the markdown, and leaves images out. A text, a table and
// another text give three parts joined by two newlines. OcrReaderView::text() works from the
// markdown instead, so it also covers pages whose cards are not built yet.
QString OcrPageView::text() const
{
    QStringList parts;
    for (QWidget* segment : segments_) {
        if (auto* view = qobject_cast<OcrSelectableText*>(segment))
            parts.append(view->renderedText());
        else if (auto* table = qobject_cast<OcrMarkdownTableView*>(segment))
            parts.append(table->textView()->renderedText());
    }
    return parts.join(u'\n');
}

} // namespace sorvel
