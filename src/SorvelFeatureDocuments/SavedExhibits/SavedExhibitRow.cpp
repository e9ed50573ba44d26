/*
 * Turns one saved exhibit into a list row: free functions derive the title, source line and tag
 * line, and the constructor sets them beside a thumbnail. The functions keep no state and touch no
 * widget. The constructor reads the exhibit's text once and follows no signal, so a changed
 * exhibit needs a new row; the library view gets one by changing the row's key.
 */
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitRow.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitContentView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

namespace {

// Looks the text up in the "Documents" translation context; a source without a translation comes
// back unchanged.
QString docText(const char* source) { return QCoreApplication::translate("Documents", source); }

using namespace Theme::Typography;

} // namespace

QString savedExhibitDisplayTitle(const SavedExhibit& exhibit)
{
    // A set caption wins as it stands, before the kind is looked at, so a captioned table shows
    // its caption.
    if (exhibit.caption)
        return *exhibit.caption;
    if (exhibit.kind == SavedExhibitKind::markdown)
        return docText("Saved table");
    const QString alt = text::trimmed(exhibit.altText);
    const QString lower = alt.toLower();
    static const char* const imageFiles[] = {".jpg", ".jpeg", ".png", ".gif", ".webp", ".bmp"};
    // Only the ending is tested, on the lower-case copy: " Scan.PNG " is trimmed, ends with ".png"
    // and falls through to "Saved exhibit". "Map" has three graphemes and falls through too;
    // "Maps" has four and is returned in its own case.
    const bool fileName = std::any_of(std::begin(imageFiles), std::end(imageFiles),
                                      [&](const char* suffix) { return lower.endsWith(QLatin1String(suffix)); });
    if (!fileName && text::graphemeCount(alt) > 3)
        return alt;
    return docText("Saved exhibit");
}

QString savedExhibitSourceLine(const SavedExhibit& exhibit)
{
    const QString name = text::trimmed(exhibit.fileName);
    // One arg call with both values replaces the markers in a single pass, so a file named
    // "100%2.pdf" on page 3 keeps its name. Chained calls would put the 3 into it.
    return docText("%1 · Page %2").arg(name.isEmpty() ? docText("Document") : name, QString::number(exhibit.pageNumber));
}

QString savedExhibitTagLine(const SavedExhibit& exhibit)
{
    QStringList tags;
    for (const QString& tag : exhibit.tags)
        tags.append(u'#' + tag);
    // Without tags this is an empty string.
    return tags.join(QStringLiteral("  "));
}

SavedExhibitRow::SavedExhibitRow(const SavedExhibit& exhibit, SavedExhibitsLibraryViewModel& viewModel,
                                 OcrImageSource images, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("exhibits.row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);
    thumbnail_ = new SavedExhibitContentView(exhibit, viewModel, std::move(images), true);
    // The fixed size keeps an image's own proportions from moving the text beside it.
    thumbnail_->setFixedSize(100, 86);
    auto* frame = new SorvelGlassSurfaceModifier(thumbnail_, SorvelGlassSurfaceStyle{
                                                                 .shape = SorvelShape::roundedRect(12),
                                                                 .tint = std::nullopt,
                                                                 .interactive = false,
                                                                 .fallback = SorvelGlassFallback::color(Theme::Colors::white()),
                                                                 .variant = SorvelGlassVariant::clear,
                                                             });
    row->addWidget(frame, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto* title = new ThemedText(savedExhibitDisplayTitle(exhibit),
                                 [] { return Theme::Typography::font(TextStyle::subheadline, Design::default_, Weight::semibold); },
                                 Theme::Colors::textPrimary());
    title->setObjectName(QStringLiteral("exhibits.row.title"));
    title->setMaximumLines(2);
    lines->addWidget(title);
    auto* place = new ThemedText(savedExhibitSourceLine(exhibit), [] { return caption().font(); }, Theme::Colors::textSecondary());
    place->setObjectName(QStringLiteral("exhibits.row.place"));
    place->setMaximumLines(1);
    lines->addWidget(place);
    if (exhibit.note) {
        auto* note = new ThemedText(*exhibit.note, [] {
            QFont italic = caption().font();
            italic.setItalic(true);
            return italic;
        }, Theme::Colors::textSecondary());
        note->setObjectName(QStringLiteral("exhibits.row.note"));
        note->setMaximumLines(2);
        lines->addWidget(note);
    }
    if (!exhibit.tags.isEmpty()) {
        auto* tags = new ThemedText(savedExhibitTagLine(exhibit), [] { return caption2().font(); }, Theme::Colors::accentText());
        tags->setObjectName(QStringLiteral("exhibits.row.tags"));
        tags->setMaximumLines(1);
        lines->addWidget(tags);
    }
    // The stretch of 1 against the frame's 0 gives spare width to the text. Adding the layout also
    // makes its labels children of this row.
    row->addLayout(lines, 1);
}

} // namespace sorvel
