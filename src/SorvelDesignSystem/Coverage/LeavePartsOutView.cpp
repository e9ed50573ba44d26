/*
 * Draws the parts page from the bindings and callbacks in its inputs and sends each toggle back
 * through them. A click on a line or its checkbox reaches setIncluded, which works out the new
 * leave-out list and writes it to the binding; labels, counts and verdict follow when refresh()
 * runs render() again. Render compares the bound list and hours with those the preview was made
 * for, and from that decides whether the list or the preview's own flags say which parts are out.
 * Sections and lines are keyed boxes filled through set(), so their widgets must cope with being
 * given new data at any time.
 */
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDomain/Foundation/OutsideText.h"
#include "SorvelDesignSystem/Coverage/LeavePartsOutView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Coverage/CoverageResultView.h"
#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

QString coverageTr(const char* text) { return QCoreApplication::translate("Coverage", text); }

// A part's line: clicking anywhere on it flips its toggle.
class PartRow : public QWidget {
public:
    // The toggle must exist before the row, since the row only forwards clicks to it.
    PartRow(QCheckBox* toggle, QWidget* parent) : QWidget(parent), toggle_(toggle) { setMinimumHeight(44); }

protected:
    // Goes through click() so that a press on the text emits the same clicked signal as one on the
    // checkbox, and both end in setIncluded. A release outside the line or with another button
    // does nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            toggle_->click();
    }

private:
    // Borrowed here; PartEntry makes it a child of this row, so the two are destroyed together.
    QCheckBox* toggle_;
};

// A part as its line shows it: left out of the plan or kept.
struct PartShown {
    QString fileHash;
    QString fileName;
    OnboardingPlanPreview::Part part;
    // The state to draw, which can run ahead of part.included while the preview is older than the
    // list.
    bool out = false;

    // The form in which a part stands in the leave-out list: file hash and page span, not part id.
    // Parts of one file with the same span are therefore left out or kept together.
    OnboardingPageRange range() const { return {fileHash, part.pageStart, part.pageEnd}; }
};

// A part's line under its divider, set in place as the part is kept or left out.
class PartEntry : public QWidget {
public:
    // Builds the line blank; set() has to fill it before a click can mean anything, because the
    // click handler reads shown_.
    explicit PartEntry(LeavePartsOutView* view)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        fillWithThemeColor(divider, C::border());
        column->addWidget(divider);
        toggle_ = new QCheckBox;
        row_ = new PartRow(toggle_, this);
        auto* line = new QHBoxLayout(row_);
        line->setContentsMargins(0, 8, 0, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        title_ = new ThemedText(QString(), [] { return T::subheadline().font(); }, C::textPrimary(), row_);
        texts->addWidget(title_);
        pages_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary(), row_);
        texts->addWidget(pages_);
        line->addLayout(texts, 1);
        toggle_->setParent(row_);
        // Listens to clicked, not toggled: setChecked() in set() does not emit clicked, so
        // redrawing never writes back to the list. The range is read at click time because set()
        // may have changed shown_ since the connection was made.
        connect(toggle_, &QCheckBox::clicked, view, [view, this](bool on) {
            const OnboardingPageRange range = shown_.range();
            view->setIncluded(range.fileHash, range.start, range.end, on);
        });
        line->addWidget(toggle_);
        column->addWidget(row_);
    }

    // Safe to repeat on a line already in use: every text, colour, name and check that depends on
    // the part is written again, so nothing lingers from the previous state.
    void set(const PartShown& shown)
    {
        shown_ = shown;
        const OnboardingPlanPreview::Part& part = shown.part;
        // The file hash goes in front because part ids are used as keys only within one file's
        // section.
        const QString id = shown.fileHash + QLatin1Char('.') + part.id;
        row_->setObjectName(QStringLiteral("coverage.part.") + id);
        toggle_->setObjectName(QStringLiteral("coverage.part.toggle.") + id);
        title_->setText(part.title);
        title_->setColor(shown.out ? C::textTertiary() : C::textPrimary());
        const QString pages = coverageTr("pp %1").arg(CoverageCopy::pagesText(part));
        // A part left out shows the note in place of its minutes.
        const QString tail = shown.out ? coverageTr(" \u00B7 left out, still searchable in chat")
                                       : QStringLiteral(" \u00B7 ") + CoverageCopy::minutesText(part.minutes);
        pages_->setText(pages + tail);
        // Brings the checkbox back in line with the data, whatever the last click left on it.
        toggle_->setChecked(!shown.out);
        // The checkbox has no text of its own, since title and pages are separate labels, so its
        // accessible name has to carry the part, pages and file.
        toggle_->setAccessibleName(part.title + coverageTr(" (pp ") + CoverageCopy::pagesText(part) + QStringLiteral(", ") +
                                   shownInSentence(shown.fileName) + QLatin1Char(')'));
    }

private:
    PartShown shown_;
    PartRow* row_ = nullptr;
    QCheckBox* toggle_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* pages_ = nullptr;
};

// A file's section: its name, how many of its parts are kept, and a line per part.
class FileSection : public SorvelPanelModifier {
public:
    // Delegates so that the content widget exists before the base class is built: the base needs
    // it as an argument and this class keeps the same pointer.
    explicit FileSection(LeavePartsOutView* view) : FileSection(view, new QWidget) {}

private:
    FileSection(LeavePartsOutView* view, QWidget* content)
        : SorvelPanelModifier(content, 16, SorvelPanelModifier::Look::surface), view_(view), content_(content)
    {
        auto* rows = new QVBoxLayout(content_);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        auto* header = new QWidget(content_);
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 10);
        headerColumn->setSpacing(2);
        name_ = new ThemedText(QString(), [] { return T::font(T::TextStyle::callout, T::Design::default_, T::Weight::bold); },
                               C::textPrimary(), header);
        headerColumn->addWidget(name_);
        counts_ = new ThemedText(QString(), [] { return T::footnote().font(); }, C::textSecondary(), header);
        headerColumn->addWidget(counts_);
        rows->addWidget(header);
        parts_ = new SorvelKeyedBox(Qt::Vertical, content_);
        parts_->setSpacing(0);
        rows->addWidget(parts_);
    }

public:
    void set(const OnboardingPlanPreview::File& file, const QList<PartShown>& parts)
    {
        content_->setObjectName(QStringLiteral("coverage.parts.file.") + file.fileHash);
        name_->setText(file.fileName);
        const auto kept = std::count_if(parts.cbegin(), parts.cend(), [](const PartShown& part) { return !part.out; });
        // With 5 parts of which 2 are out, this reads "In your plan: 3 of 5 parts". The total
        // comes from the file, so the caller must pass one entry per part of that file.
        counts_->setText(coverageTr("In your plan: %1 of %2 parts").arg(kept).arg(file.parts.size()));
        counts_->setObjectName(QStringLiteral("coverage.parts.count.") + file.fileHash);
        // Keyed by part id, so a toggle updates the existing line through set() instead of
        // replacing the checkbox just clicked.
        parts_->setRows(
            parts, SorvelKeyedPiece::numberingRepeats([](const PartShown& part) { return part.part.id; }),
            [this](const PartShown& part) {
                auto* entry = new PartEntry(view_);
                entry->set(part);
                return entry;
            },
            [](PartEntry& entry, const PartShown& part) { entry.set(part); });
    }

private:
    LeavePartsOutView* view_;
    QWidget* content_ = nullptr;
    ThemedText* name_ = nullptr;
    ThemedText* counts_ = nullptr;
    SorvelKeyedBox* parts_ = nullptr;
};

// A file with the state of each part already decided, so the sections need not know about pending
// lists.
struct FileShown {
    OnboardingPlanPreview::File file;
    QList<PartShown> parts;
};

} // namespace

LeavePartsOutView::LeavePartsOutView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("coverage.parts"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    SorvelButton* leading = nullptr;
    // Back wins when both callbacks are given; with neither, the bar gets no leading button.
    if (inputs_.onBack) {
        leading = new SorvelButton(coverageTr("Back"), SorvelTextButtonStyle{}, this);
        leading->setObjectName(QStringLiteral("coverage.parts.back"));
        connect(leading, &QAbstractButton::clicked, this, [this] { inputs_.onBack(); });
    } else if (inputs_.onCancel) {
        leading = new SorvelButton(coverageTr("Cancel"), SorvelTextButtonStyle{}, this);
        leading->setObjectName(QStringLiteral("coverage.parts.cancel"));
        connect(leading, &QAbstractButton::clicked, this, [this] { inputs_.onCancel(); });
    }
    auto* bar = new SorvelSheetBar({.title = coverageTr("Leave parts out"),
                                    .doneText = coverageTr("Done"),
                                    .doneName = QStringLiteral("coverage.parts.done"),
                                    .onDone =
                                        [this] {
                                            if (inputs_.onDone)
                                                inputs_.onDone();
                                        },
                                    .centresTitle = true},
                                   this);
    if (leading)
        bar->addLeadingWayOut(leading);
    // Belongs to the bar; kept here so that render() can enable and disable it.
    done_ = bar->done();
    column->addWidget(bar);

    result_ = new CoverageResultView;
    resultSurface_ = sorvelSurface(result_, 16);
    // This wrapper holds the margins round the verdict. Render hides it as a whole, so no empty
    // gap stays when there is no preview.
    auto* resultInset = new QWidget(this);
    auto* resultRow = new QVBoxLayout(resultInset);
    resultRow->setContentsMargins(16, 16, 16, 0);
    resultRow->addWidget(resultSurface_);
    column->addWidget(resultInset);
    failure_ = new CoverageSaveFailure(this);
    failure_->setContentsMargins(16, 16, 16, 0);
    column->addWidget(failure_);

    // Only the file list and footer scroll; the verdict and the failure line sit above and stay in
    // view.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    sorvelListBackground(scroll);
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    pageColumn->setSpacing(16);
    files_ = new SorvelKeyedBox(Qt::Vertical, page);
    files_->setSpacing(16);
    pageColumn->addWidget(files_);
    auto* footer = new ThemedText(
        coverageTr("Left-out pages stay in Documents and chat search. They get no reading, quizzes or cards."),
        [] { return T::footnote().font(); }, C::textSecondary(), page);
    footer->setObjectName(QStringLiteral("coverage.parts.footer"));
    pageColumn->addWidget(footer);
    pageColumn->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);
    // Has to come last, as it uses the result view, failure line, Done button and file box made
    // above.
    render();
}

// The two layers of optional mean different things: an empty outer one says the preview is
// current, while a filled outer one holding no list says the preview is out of date and no list is
// set. Test the outer layer first.
std::optional<LeavePartsOutView::Ranges> LeavePartsOutView::pendingExclusions(
    const std::optional<CoveragePreviewLoaded>& preview, const Ranges& excluded, std::optional<double> hours)
{
    const std::optional<double> previewHours = preview ? preview->request.hours : std::nullopt;
    const Ranges previewExcluded = preview ? preview->request.excludedParts : std::nullopt;
    // Exact comparison: an empty list differs from an absent one, and [A, B] differs from [B, A].
    // A preview made for 1.5 hours is out of date at 2.0 even with the same list.
    if (previewHours == hours && previewExcluded == excluded)
        return std::nullopt;
    return excluded;
}

// False without a preview, so Done is not blocked merely because none has arrived.
bool LeavePartsOutView::keepsNone(const std::optional<CoveragePreviewLoaded>& preview, const Ranges& excluded)
{
    if (!preview)
        return false;
    const qint64 parts = CoverageCopy::partCount(preview->ready);
    // The check for more than zero matters: a preview listing no parts would give 0 == 0 and count
    // as leaving everything out.
    return parts > 0 && CoverageCopy::leftOutCount(preview->ready, excluded) == parts;
}

QList<OnboardingPageRange> LeavePartsOutView::settingIncluded(const std::optional<CoveragePreviewLoaded>& preview,
                                                              const Ranges& excluded, const OnboardingPageRange& range,
                                                              bool on)
{
    // The first toggle has no bound list yet, so it starts from what the preview already leaves
    // out. If that is A and B is switched off, the result is [A, B]; starting from nothing would
    // put A back in the plan.
    QList<OnboardingPageRange> list =
        excluded ? *excluded : preview ? preview->ready.excludedPageRanges() : QList<OnboardingPageRange>();
    // Removing before appending keeps a range from appearing twice when it is switched off again.
    list.removeAll(range);
    if (!on)
        list.append(range);
    return list;
}

void LeavePartsOutView::setIncluded(const QString& fileHash, qint64 firstPage, qint64 lastPage, bool on)
{
    inputs_.excludedParts.set(settingIncluded(inputs_.preview.get(), inputs_.excludedParts.get(),
                                              OnboardingPageRange{fileHash, firstPage, lastPage}, on));
}

void LeavePartsOutView::refresh() { render(); }

// Reads each input once at the start, so verdict, Done button and lines all describe the same
// moment. The hours, saving and failure callbacks may be left unset.
void LeavePartsOutView::render()
{
    const std::optional<CoveragePreviewLoaded> preview = inputs_.preview.get();
    const Ranges excluded = inputs_.excludedParts.get();
    const std::optional<double> hours = inputs_.hours ? inputs_.hours() : std::nullopt;
    const bool saving = inputs_.saving && inputs_.saving();
    const std::optional<Ranges> pending = pendingExclusions(preview, excluded, hours);
    const bool none = keepsNone(preview, excluded);

    resultSurface_->parentWidget()->setVisible(preview.has_value());
    if (preview) {
        std::function<void()> change;
        // The verdict gets its way to change the time only when there is a page to go back to;
        // otherwise the callback stays empty.
        if (inputs_.changesTime && inputs_.onBack)
            change = inputs_.onBack;
        result_->setState({*preview, !pending.has_value(), none, true, change});
    }
    failure_->setText(inputs_.failure ? inputs_.failure() : std::nullopt);
    // An out-of-date preview does not disable Done; only leaving out every part or a running save
    // does.
    done_->setEnabled(!none && !saving);

    QList<FileShown> files;
    if (preview) {
        for (const OnboardingPlanPreview::File& file : preview->ready.files) {
            FileShown shown{file, {}};
            for (const OnboardingPlanPreview::Part& part : file.parts) {
                // While a changed list is pending it decides, by exact file hash and page span:
                // pages 10 to 24 are out as soon as that range is listed, even if the preview
                // still includes them. Once a preview for the same list and hours is in, its own
                // flags decide.
                const bool out = pending ? pending->has_value() &&
                                               (*pending)->contains(OnboardingPageRange{file.fileHash, part.pageStart, part.pageEnd})
                                         : !part.included;
                shown.parts.append({file.fileHash, file.fileName, part, out});
            }
            files.append(std::move(shown));
        }
    }
    // Without a preview the list is empty and no section is asked for. Keys are file hashes, so a
    // file keeps its section, and the lines inside it, from one render to the next.
    files_->setRows(
        files, SorvelKeyedPiece::numberingRepeats([](const FileShown& shown) { return shown.file.fileHash; }),
        [this](const FileShown& shown) {
            auto* section = new FileSection(this);
            section->set(shown.file, shown.parts);
            return section;
        },
        [](FileSection& section, const FileShown& shown) { section.set(shown.file, shown.parts); });
}

} // namespace sorvel
