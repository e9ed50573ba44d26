/*
 * Shows the sections of an uploaded file as a card: a progress summary, a table of sections that
 * open to list their objectives, and a closing note. Each change of input, width or expansion ends
 * in render(), which describes the card as keyed parts and hands them to a keyed box. A part's key
 * holds the values its builder draws from, so a part is remade when they change and otherwise
 * keeps its widget and keyboard focus. Column widths are measured once per render and shared by
 * the head and the rows. The static helpers supply page and status wording, and the announcement
 * of newly finished sections.
 */
#include "SorvelFeatureGeneration/Upload/UploadChapterMapView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/FilePreparation/StageBar.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace C = Theme::Colors;
namespace T = Theme::Typography;
using Section = UploadObjectivePreview::Section;
using Status = Section::Status;

// The room between a row's columns, the head's too.
constexpr int rowSpacing = 6;

// The key tells apart equal English texts that may need different translations; n stays at -1 for
// texts without a plural form.
QString text(const char* source, const char* key = nullptr, int n = -1)
{
    return QCoreApplication::translate("Upload", source, key, n);
}

ThemedText* label(const QString& shown, T::TextStyle style, T::Weight weight, const ThemeColor& color, const QString& name = {})
{
    auto* made = new ThemedText(shown, [style, weight] { return T::font(style, T::Design::default_, weight); }, color);
    if (!name.isEmpty())
        made->setObjectName(name);
    return made;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    return line;
}

ThemeColor titleColor(Status status) { return status == Status::processing ? C::textSecondary() : C::textPrimary(); }

// The short state in the objectives column, in its colour.
std::pair<QString, ThemeColor> columnText(const Section& section)
{
    // columnsFor() measures these same strings, so a longer wording here widens the column by
    // itself. A ready section shows its bare count.
    switch (section.status) {
    case Status::processing: return {text("writing"), C::accentText()};
    case Status::ready: return {QString::number(section.objectives.size()), C::textPrimary()};
    case Status::empty: return {text("none"), C::textSecondary()};
    case Status::blocked: return {text("not written"), C::warningText()};
    }
    return {};
}

QString markSymbol(Status status)
{
    // Processing and ready share one symbol and differ by the strength of markColor(); the other
    // two states have a shape of their own.
    switch (status) {
    case Status::processing:
    case Status::ready: return QStringLiteral("circle.fill");
    case Status::empty: return QStringLiteral("minus.circle");
    case Status::blocked: return QStringLiteral("exclamationmark.triangle.fill");
    }
    return {};
}

ThemeColor markColor(Status status)
{
    switch (status) {
    case Status::processing: return C::tint();
    case Status::ready: return C::tint().opacity(0.45);
    case Status::empty: return C::borderStrong();
    case Status::blocked: return C::highlight();
    }
    return C::tint();
}

// The objective's first word in bold, the rest as it is; nothing bold without a space.
QString objectiveHtml(const QString& objective)
{
    const qsizetype space = objective.indexOf(QLatin1Char(' '));
    if (space < 0)
        return objective.toHtmlEscaped();
    // The parts are escaped separately, so markup in an objective shows as text. "Explain the
    // cycle" becomes "<b>Explain</b> the cycle", the space staying with the second part. Both are
    // filled in by one call, which leaves a "%2" inside the first part alone.
    return QStringLiteral("<b>%1</b>%2").arg(objective.left(space).toHtmlEscaped(), objective.mid(space).toHtmlEscaped());
}

} // namespace

QString UploadChapterMapView::pagesLabel(const Section& section)
{
    // A section from 4 to 4 reads "Page 4", one from 4 to 9 "Pages 4–9".
    if (section.startPage == section.endPage)
        return text("Page %1").arg(section.startPage);
    return text("Pages %1–%2").arg(section.startPage).arg(section.endPage);
}

QString UploadChapterMapView::spokenPages(const Section& section)
{
    // The spoken form says "to" in place of the dash, which a screen reader may skip or misread.
    if (section.startPage == section.endPage)
        return text("page %1", "VoiceOver: one-page section").arg(section.startPage);
    return text("pages %1 to %2", "VoiceOver: section page range").arg(section.startPage).arg(section.endPage);
}

QString UploadChapterMapView::spokenStatus(const Section& section)
{
    switch (section.status) {
    case Status::processing: return text("writing");
    case Status::ready: return countedText("Upload", "%Ln objective", "%Ln objectives", section.objectives.size());
    case Status::empty: return text("no objectives");
    case Status::blocked: return text("objectives not written");
    }
    return {};
}

// Compares two previews of the same compilation input and names the sections that were processing
// in the earlier one and are not now. Without an earlier preview, or with one for another input,
// there is nothing to compare and so no announcement. If sections 2 and 5 were being written and 5
// is now ready, 5 alone is named.
std::optional<QString> UploadChapterMapView::landedAnnouncement(const std::optional<UploadObjectivePreview>& previous,
                                                                const UploadObjectivePreview& current)
{
    if (!previous || previous->compilationInputId != current.compilationInputId)
        return std::nullopt;
    // A section absent from the earlier preview never gets in here, so it is not announced even if
    // it arrives finished.
    QSet<QString> waiting;
    for (const Section& section : previous->sections) {
        if (section.status == Status::processing)
            waiting.insert(section.id);
    }
    QStringList items;
    const QList<Section> sorted = current.sortedSections();
    // Numbers come from the sorted order, the one render() uses, so the spoken number matches the
    // row's.
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const Section& section = sorted[i];
        // Any outcome counts as landed, blocked and empty included; spokenStatus() says which.
        // Title and status are filled in by one call after the number, so a percent sign in a
        // title is not taken for a place marker.
        if (section.status != Status::processing && waiting.contains(section.id))
            items << text("%1. %2, %3", "uploadObjectives.landedItem").arg(i + 1).arg(section.title, spokenStatus(section));
    }
    if (items.isEmpty())
        return std::nullopt;
    return text("Just written: %1", "VoiceOver announcement; the list names sections whose objectives just landed")
        .arg(items.join(text("; ", "uploadObjectives.landedSeparator")));
}

// The first render happens here, so the card exists before any call to setPreview().
UploadChapterMapView::UploadChapterMapView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs))
{
    setObjectName(QStringLiteral("upload.chapterMap"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    render();
}

// The three inputs are replaced together, before one render, so that the card never mixes old and
// new. Which sections are open and whether the full list is shown are kept in the view and outlast
// the update.
void UploadChapterMapView::setPreview(const UploadObjectivePreview& preview, const MaterialPreparationStatus& headline, bool fileReady)
{
    in_.preview = preview;
    in_.headline = headline;
    in_.fileReady = fileReady;
    render();
}

void UploadChapterMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only crossing leaderWidth matters; a drag that stays on one side of it causes no new render.
    // A width equal to the limit still fits.
    const bool fits = event->size().width() >= leaderWidth;
    if (fits == fitsLeaders_)
        return;
    fitsLeaders_ = fits;
    // Laid out again once this resize is done with.
    QTimer::singleShot(0, this, &UploadChapterMapView::render);
}

void UploadChapterMapView::toggleSection(const QString& id)
{
    // remove() returns false when the id was not in the set, which means the section was closed
    // and is to be opened.
    if (!expanded_.remove(id))
        expanded_.insert(id);
    render();
}

QString UploadChapterMapView::Columns::key() const
{
    // The widths go into the keys of the head and the rows, so when one column grows all of them
    // are remade and stay aligned.
    return QStringLiteral("%1,%2,%3,%4,%5").arg(mark).arg(number).arg(pages).arg(objectives).arg(chevron);
}

// Measures the rows on show, not the whole list, so opening the full list can widen a column. With
// 12 rows the numbers "1" to "12" are measured and the widest sets the column.
UploadChapterMapView::Columns UploadChapterMapView::columnsFor(const QList<Section>& shown) const
{
    const auto widest = [](T::TextStyle style, T::Weight weight, const QStringList& texts) {
        const QFontMetrics metrics(T::font(style, T::Design::default_, weight));
        int width = 0;
        for (const QString& each : texts)
            width = std::max(width, metrics.horizontalAdvance(each));
        // A pixel either side against rounding in the label's own measure.
        return width + 2;
    };
    QStringList numbers;
    // The headings are measured with the cells, so a column is never narrower than its own head.
    QStringList pages{text("Pages", "uploadObjectives.columnPages")};
    QStringList states{text("Objectives", "uploadObjectives.columnObjectives")};
    for (qsizetype i = 0; i < shown.size(); ++i) {
        numbers << QString::number(i + 1);
        pages << pagesLabel(shown[i]);
        states << columnText(shown[i]).first;
    }
    Columns columns;
    // The marks and chevrons are symbols of one size: their column is the line's height.
    columns.mark = QFontMetrics(T::caption2().font()).height();
    columns.chevron = columns.mark;
    columns.number = widest(T::TextStyle::footnote, T::Weight::semibold, numbers);
    // Page cells are regular type but their heading is semibold, so the heading is measured again
    // in its own weight and the wider result wins. The objectives column is semibold throughout
    // and needs one measure.
    columns.pages = std::max(widest(T::TextStyle::caption, T::Weight::regular, pages),
                             widest(T::TextStyle::caption, T::Weight::semibold, {pages.first()}));
    columns.objectives = widest(T::TextStyle::caption, T::Weight::semibold, states);
    return columns;
}

// One part of the card, keyed by what it shows: a part whose key stays is kept (the keyboard on a
// section with it), one whose key changes is made again in its place.
struct UploadChapterMapView::Part {
    QString key;
    // Builds the widget from captured values. Whatever it draws from must also be in the key, or a
    // change would leave the old widget standing.
    std::function<QWidget*()> make;
};

// Describes the whole card from the current inputs and view state, top to bottom, and leaves it to
// the keyed box to work out what to replace. Call it after any change to in_, expanded_, showAll_
// or fitsLeaders_.
void UploadChapterMapView::render()
{
    // The card and its box are made once and kept; later renders exchange only the parts inside,
    // which is what lets focus survive.
    if (!content_) {
        content_ = new QWidget;
        content_->setObjectName(QStringLiteral("upload.chapterMap.card"));
        fillWithThemeColor(content_, C::surfaceMuted());
        auto* card = new QVBoxLayout(content_);
        card->setContentsMargins(12, 12, 12, 12);
        card->setSpacing(0);
        parts_ = new SorvelKeyedBox(Qt::Vertical, content_);
        card->addWidget(parts_);
        layout_->addWidget(content_);
    }
    QList<Part> parts;
    const auto add = [&parts](QString key, std::function<QWidget*()> make) { parts.append({std::move(key), std::move(make)}); };

    const UploadObjectivePreview& preview = in_.preview;
    const QList<Section> sorted = preview.sortedSections();
    const qint64 total = sorted.size();
    const qint64 processed = preview.processedSectionCount();
    const qint64 objectives = preview.readyObjectiveCount();
    const qint64 blocked = std::count_if(sorted.cbegin(), sorted.cend(), [](const Section& s) { return s.status == Status::blocked; });
    // Ready alone does not count as published: until there is a revision id the preview is still
    // treated as landing, with the "so far" wording and the preview note.
    const bool published = preview.state == UploadObjectivePreview::State::ready && preview.publishedRevisionId;
    // A blocked preview is neither final nor landing, so it keeps the "so far" count but drops the
    // note about sections still to come.
    const bool final = preview.state == UploadObjectivePreview::State::empty || published;
    const bool landing = preview.state == UploadObjectivePreview::State::processing ||
                         preview.state == UploadObjectivePreview::State::finalizing ||
                         (preview.state == UploadObjectivePreview::State::ready && !preview.publishedRevisionId);
    // Large accessibility text sizes use the stacked layout however wide the view is. sectionRow()
    // repeats this test, and the two must agree or the rows would not stand under the head.
    const bool leaders = fitsLeaders_ && !ThemeEnvironment::shared().isAccessibilitySize();

    // Stays empty when nothing is blocked, so neither the key nor the spoken text mentions it.
    QString blockedText;
    if (blocked > 0)
        blockedText = QCoreApplication::translate("Upload", "· %Ln sections not written", "uploadObjectives.blockedCount", pluralCount(blocked));
    const QString landingNote = text("Sections land a few at a time, out of order.");
    const QString noun = final ? QCoreApplication::translate("Upload", "%Ln objectives", "uploadObjectives.countNoun", pluralCount(objectives))
                               : QCoreApplication::translate("Upload", "%Ln objectives written so far", "uploadObjectives.countNounSoFar", pluralCount(objectives));
    const MaterialPreparationStatus headline = in_.headline;
    // When one more section is processed, say 4 of 12 after 3, this key changes and the summary is
    // remade, while rows whose own key is unchanged stay as they are.
    add(QStringLiteral("summary|%1|%2|%3|%4|%5|%6|%7")
            .arg(headline.detail, QString::number(headline.failed), blockedText, QString::number(landing), QString::number(processed),
                 QString::number(total), noun),
        [=, this]() -> QWidget* {
            auto* summary = new QVBoxLayout;
            summary->setSpacing(6);
            summary->setContentsMargins(0, 0, 0, 10);
            auto* status = new QHBoxLayout;
            status->setSpacing(4);
            status->addWidget(label(headline.detail, T::TextStyle::caption, T::Weight::semibold,
                                    headline.failed ? C::warningText() : C::textSecondary(), QStringLiteral("upload.chapterMap.headline")));
            if (blocked > 0)
                status->addWidget(label(blockedText, T::TextStyle::caption, T::Weight::semibold, C::warningText(),
                                        QStringLiteral("upload.chapterMap.blocked")));
            status->addStretch(1);
            summary->addLayout(status);
            if (landing)
                summary->addWidget(label(landingNote, T::TextStyle::caption, T::Weight::regular, C::textSecondary(),
                                         QStringLiteral("upload.chapterMap.landing")));
            auto* counts = new QHBoxLayout;
            counts->setSpacing(8);
            counts->addWidget(label(QStringLiteral("%1 / %2").arg(processed).arg(total), T::TextStyle::title2, T::Weight::bold,
                                    C::textPrimary(), QStringLiteral("upload.chapterMap.processed")));
            counts->addWidget(label(QCoreApplication::translate("Upload", "%Ln sections processed", "uploadObjectives.sectionsUnit", pluralCount(total)),
                                    T::TextStyle::footnote, T::Weight::regular, C::textSecondary()),
                              1, Qt::AlignBottom);
            summary->addLayout(counts);
            // The divisor is at least 1, so a preview without sections gives 0 rather than a
            // division by zero; 3 of 12 gives 0.25.
            summary->addWidget(new StageBar({.fraction = double(processed) / double(std::max<qint64>(total, 1)),
                                             .finalizing = processed == total}));
            summary->addWidget(label(noun, T::TextStyle::footnote, T::Weight::regular, C::textSecondary(),
                                     QStringLiteral("upload.chapterMap.objectives")));
            auto* summaryBox = new QWidget;
            summaryBox->setLayout(summary);
            // Gathers the notes in the order they are drawn, leaving out those that are not on
            // show.
            QStringList spoken{headline.detail};
            if (!blockedText.isEmpty())
                spoken << blockedText;
            if (landing)
                spoken << landingNote;
            summaryBox->setAccessibleName(text("%1. %2 of %3 sections processed. %4 %5.")
                                              .arg(spoken.join(QLatin1Char(' ')))
                                              .arg(processed)
                                              .arg(total)
                                              .arg(objectives)
                                              .arg(noun));
            return summaryBox;
        });

    // A list no longer than collapsedSections is shown whole whatever showAll_ says, and then has
    // no button to fold it.
    const qsizetype shown = showAll_ || total <= collapsedSections ? total : collapsedSections;
    const Columns columns = columnsFor(sorted.mid(0, shown));
    // The stacked layout has no columns to name, so it has no head.
    if (leaders)
        add(QStringLiteral("head|") + columns.key(), [columns] {
            // With a mark 14 wide and a number 18 wide the left margin is 14 + 18 + 2 × 6 = 44,
            // which is where the rows' titles start.
            auto* box = new QWidget;
            auto* head = new QHBoxLayout(box);
            // Over the rows' columns: the mark and the number before the title, the chevron after.
            head->setContentsMargins(columns.mark + columns.number + 2 * rowSpacing, 0, columns.chevron + rowSpacing, 6);
            head->setSpacing(rowSpacing);
            head->addWidget(label(text("Section", "uploadObjectives.columnSection"), T::TextStyle::caption, T::Weight::semibold,
                                  C::textSecondary(), QStringLiteral("upload.chapterMap.columnHead")),
                            1);
            auto* pages = label(text("Pages", "uploadObjectives.columnPages"), T::TextStyle::caption, T::Weight::semibold,
                                C::textSecondary(), QStringLiteral("upload.chapterMap.columnPages"));
            pages->setFixedWidth(columns.pages);
            head->addWidget(pages);
            auto* objectives = label(text("Objectives", "uploadObjectives.columnObjectives"), T::TextStyle::caption,
                                     T::Weight::semibold, C::textSecondary(), QStringLiteral("upload.chapterMap.columnObjectives"));
            objectives->setFixedWidth(columns.objectives);
            head->addWidget(objectives);
            return box;
        });
    add(QStringLiteral("divider"), [] { return divider(); });
    // An open section adds its detail as a part of its own straight after the row. Sections beyond
    // the fold are left out, but their ids stay in expanded_, so they are open again when the full
    // list returns.
    for (qsizetype i = 0; i < shown; ++i) {
        const Section& section = sorted[i];
        const bool expanded = expanded_.contains(section.id);
        // What the row and its detail show name them.
        QStringList said{section.title, pagesLabel(section), spokenStatus(section), columnText(section).first};
        for (const auto& objective : section.objectives)
            said << objective.text;
        // Gathers what the row and its detail depend on. The texts are joined by a control
        // character, so that "a", "bc" and "ab", "c" give different keys. They are filled in last,
        // so a percent sign in a title or an objective is not replaced by a later argument.
        const QString shape = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                  .arg(i + 1)
                                  .arg(int(section.status))
                                  .arg(leaders)
                                  .arg(expanded)
                                  .arg(in_.fileReady)
                                  .arg(columns.key())
                                  .arg(said.join(QChar(0x1f)));
        // The id leads the key, so two sections with equal titles and pages still have separate
        // parts.
        add(QStringLiteral("section:") + section.id + u'|' + shape,
            [this, section, i, columns] { return sectionRow(section, i + 1, columns); });
        // Sharing the row's shape means the detail is remade together with its row, for instance
        // when a new objective arrives.
        if (expanded)
            add(QStringLiteral("detail:") + section.id + u'|' + shape, [this, section, i] { return sectionDetail(section, i + 1); });
    }
    // showAll_ is part of the key because the button's text and chevron depend on it.
    if (total > collapsedSections)
        add(QStringLiteral("more|%1|%2").arg(showAll_).arg(total), [this, total] {
            auto* more = new SorvelButton(showAll_ ? text("Show fewer") : text("Show all %1 sections").arg(total), SorvelTextButtonStyle{});
            more->setSymbol(showAll_ ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
            more->setObjectName(QStringLiteral("upload.chapterMap.showAll"));
            // Queued, because the render that follows replaces this very button; run directly, it
            // would do so in the middle of the button's own click.
            connect(more, &QAbstractButton::clicked, this, [this] {
                showAll_ = !showAll_;
                render();
            }, Qt::QueuedConnection);
            auto* line = new QWidget;
            auto* row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(more);
            row->addStretch(1);
            return line;
        });
    // An empty preview gets no closing note, since no study targets will come of it. The published
    // test comes first, so a ready preview without a revision falls through to the preview
    // wording.
    std::optional<QString> closing;
    if (published)
        closing = text("These are now your study targets.");
    else if (preview.state == UploadObjectivePreview::State::blocked)
        closing = text("Preparation stopped. Any objectives shown remain a read-only preview.");
    else if (preview.state != UploadObjectivePreview::State::empty)
        closing = text("Preview. These become your study targets when the file is ready.");
    if (closing)
        add(QStringLiteral("closing|") + *closing, [closing] {
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(divider());
            auto* note = label(*closing, T::TextStyle::caption, T::Weight::regular, C::textSecondary(), QStringLiteral("upload.chapterMap.closing"));
            note->setContentsMargins(0, 10, 0, 0);
            column->addWidget(note);
            return box;
        });
    // The order of the list is the order on screen. The box compares keys and calls make for the
    // parts it has to build.
    parts_->setRows(parts, [](const Part& part) { return part.key; }, [](const Part& part) { return part.make(); });
}

// Builds one table row and wraps it in a button that opens or closes the section. There are two
// layouts: fixed columns with a dotted leader, or a stacked block with the pages under the title.
// The mark, state and chevron appear in both, with fixed widths in the first so they line up from
// row to row.
QWidget* UploadChapterMapView::sectionRow(const Section& section, qsizetype position, const Columns& columns)
{
    const bool leaders = fitsLeaders_ && !ThemeEnvironment::shared().isAccessibilitySize();
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(rowSpacing);
    auto* mark = new SymbolView(markSymbol(section.status), [] { return T::caption2().font(); }, markColor(section.status));
    mark->setObjectName(QStringLiteral("upload.chapterMap.mark"));
    if (leaders)
        mark->setFixedWidth(columns.mark);
    line->addWidget(mark);
    if (leaders) {
        auto* number = label(QString::number(position), T::TextStyle::footnote, T::Weight::semibold, C::textSecondary(),
                             QStringLiteral("upload.chapterMap.number"));
        // Right-aligned in a shared width, so the units of 9 and 10 stand under each other.
        number->setFixedWidth(columns.number);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(number);
        auto* title = label(section.title, T::TextStyle::subheadline, T::Weight::medium, titleColor(section.status),
                            QStringLiteral("upload.chapterMap.title"));
        // The title stays on one line in the table; a wrapped one would break the line that the
        // leader and the page column share.
        title->setWrap(false);
        line->addWidget(title, 1);
        // Fills the gap between the title and the pages, and keeps a minimum width so that a long
        // title cannot squeeze it away entirely.
        auto* leader = new QFrame;
        leader->setObjectName(QStringLiteral("upload.chapterMap.leader"));
        leader->setFrameShape(QFrame::HLine);
        leader->setFrameShadow(QFrame::Plain);
        leader->setStyleSheet(QStringLiteral("border-top: 1.5px dotted %1;").arg(C::borderStrong().current().name()));
        leader->setMinimumWidth(12);
        line->addWidget(leader, 1);
        auto* pages = label(pagesLabel(section), T::TextStyle::caption, T::Weight::regular, C::textSecondary(),
                            QStringLiteral("upload.chapterMap.pages"));
        pages->setFixedWidth(columns.pages);
        line->addWidget(pages);
    } else {
        // Without a number column the position joins the title, as in "3. Cell division".
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        block->addWidget(label(text("%1. %2").arg(position).arg(section.title), T::TextStyle::footnote, T::Weight::semibold,
                               titleColor(section.status)));
        block->addWidget(label(pagesLabel(section), T::TextStyle::caption, T::Weight::regular, C::textSecondary()));
        line->addLayout(block, 1);
    }
    const auto [column, color] = columnText(section);
    auto* state = label(column, T::TextStyle::caption, T::Weight::semibold, color, QStringLiteral("upload.chapterMap.state"));
    if (leaders)
        state->setFixedWidth(columns.objectives);
    line->addWidget(state);
    auto* chevron = new SymbolView(expanded_.contains(section.id) ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                   [] { return T::caption2().font(); }, C::textSecondary());
    if (leaders)
        chevron->setFixedWidth(columns.chevron);
    line->addWidget(chevron);
    // The button has no text of its own; the row widget is its content, so the accessible name
    // below has to be put together by hand.
    auto* button = new SorvelButton(QString(), SorvelPressedRowButtonStyle{});
    button->setContent(row);
    // A row of the table: as wide as the table, so its columns stand under the head's.
    button->setSizePolicy(QSizePolicy::Expanding, button->sizePolicy().verticalPolicy());
    button->setObjectName(QStringLiteral("upload.chapterMap.section.") + section.id);
    // Uses the spoken forms, so the row is read as "pages 4 to 9" and "no objectives" rather than
    // the dash and the short "none".
    button->setAccessibleName(text("%1. %2, %3, %4").arg(position).arg(section.title, spokenPages(section), spokenStatus(section)));
    // Says in words what the chevron shows by its direction.
    button->setAccessibleDescription(expanded_.contains(section.id) ? text("expanded") : text("collapsed"));
    // Queued for the same reason as the button under the list: toggling changes this row's key, so
    // the row being clicked is replaced. The id is copied because the handler outlives the section
    // reference.
    connect(button, &QAbstractButton::clicked, this, [this, id = section.id] { toggleSection(id); }, Qt::QueuedConnection);
    return button;
}

// Builds what stands under an open row: one sentence for a section without objectives to show, or
// the numbered objectives of a ready one. The button to the pages follows in every state, provided
// the caller gave a way to open them.
QWidget* UploadChapterMapView::sectionDetail(const Section& section, qsizetype position)
{
    auto* detail = new QWidget;
    detail->setObjectName(QStringLiteral("upload.chapterMap.detail.") + section.id);
    auto* column = new QVBoxLayout(detail);
    column->setContentsMargins(fitsLeaders_ ? 48 : 20, 0, 0, 12);
    column->setSpacing(10);
    switch (section.status) {
    case Status::processing:
        column->addWidget(label(text("Writing objectives for this section…"), T::TextStyle::footnote, T::Weight::regular, C::accentText()));
        break;
    case Status::empty:
        column->addWidget(label(text("Nothing to learn here, such as practice questions or an index."), T::TextStyle::footnote,
                                T::Weight::regular, C::textSecondary()));
        break;
    case Status::blocked:
        column->addWidget(label(text("We couldn't write reliable objectives for these pages. They stay readable in the PDF and "
                                     "searchable in chat."),
                                T::TextStyle::footnote, T::Weight::regular, C::warningText()));
        break;
    case Status::ready:
        for (qsizetype i = 0; i < section.objectives.size(); ++i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            // The second objective of the third section is numbered 3.2; the first part is the
            // row's own number.
            row->addWidget(label(QStringLiteral("%1.%2").arg(position).arg(i + 1), T::TextStyle::caption,
                                 T::Weight::semibold, C::textSecondary()),
                           0, Qt::AlignTop);
            // Rich text is needed for the bold first word, so whatever is passed in must come from
            // objectiveHtml(), which does the escaping.
            auto* objective = new QLabel(objectiveHtml(section.objectives[i].text));
            objective->setTextFormat(Qt::RichText); // composed from escaped parts only
            objective->setWordWrap(true);
            objective->setFont(T::subheadline().font());
            row->addWidget(objective, 1);
            column->addLayout(row);
        }
        break;
    }
    // Without a callback neither the button nor the hint about waiting appears.
    if (in_.openPages) {
        // The page label is lowered to follow the verb, giving "Open pages 4–9", while the
        // accessible name has "to" in place of the dash.
        auto* open = new SorvelButton(text("Open %1").arg(pagesLabel(section).toLower()), SorvelSecondaryButtonStyle{});
        open->setObjectName(QStringLiteral("upload.chapterMap.open.") + section.id);
        open->setAccessibleName(text("Open %1").arg(spokenPages(section)));
        // fileReady is part of the section's key, so this detail is remade, with the button
        // enabled and the hint gone, when the file becomes ready.
        open->setEnabled(in_.fileReady);
        // The callback receives a page counted from zero: a section starting on page 4 passes 3.
        // The lower bound keeps a start page of 0 from becoming -1. Callback and page are copied,
        // so the handler does not lean on the section passed in.
        connect(open, &QAbstractButton::clicked, this,
                [open = in_.openPages, page = std::max<qint64>(0, section.startPage - 1)] { open(page); });
        column->addWidget(open, 0, Qt::AlignLeft);
        if (!in_.fileReady)
            column->addWidget(label(text("The PDF opens once it is ready"), T::TextStyle::caption, T::Weight::regular, C::textSecondary()));
    }
    return detail;
}

} // namespace sorvel

#include "moc_UploadChapterMapView.cpp"
