/*
 * Draws a horizontal rail of figures, each a button with a bar of label colours, a status mark and
 * its page, under a header with the made and progress texts. What it shows is worked out from the
 * view model's session, and the view keeps no copy of that. Changes come in two ways: the model's
 * `changed` signal rewrites the header, and a watch on the session alone updates the entries.
 * Entries are keyed by figure id, so a button stays while its figure changes. A click goes back to
 * the model as `openFigure` with that id.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionRailView.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedBox.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"


#include <QBoxLayout>
#include <QPainter>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using Phase = OcclusionReviewFigure::Phase::Kind;
using Position = OcclusionReviewSession::Position;

// One capsule per shown label, 6 points high, sharing the width.
class MarkStrip final : public QWidget {
public:
    // The fixed height and the 6 in `paintEvent` go together: a change to one alone clips the
    // capsules or leaves a gap below them.
    explicit MarkStrip(QList<ThemeColor> colours) : colours_(std::move(colours)) { setFixedHeight(6); }

    void setColours(QList<ThemeColor> colours)
    {
        colours_ = std::move(colours);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // At least 1, so an empty list does not divide by zero and is drawn as one full-width
        // capsule in the border colour.
        const qsizetype count = std::max<qsizetype>(colours_.size(), 1);
        const qreal gap = 1;
        // What the gaps leave, shared equally: 5 capsules in 104 points get (104 - 4) / 5 = 20
        // each and start at 0, 21, 42, 63 and 84.
        const qreal width = (this->width() - gap * qreal(count - 1)) / qreal(count);
        for (qsizetype i = 0; i < count; ++i) {
            // The step keeps the computed width, but the drawn capsule is at least 1 wide, so
            // crowded labels stay visible at the cost of their gaps: 40 labels in 59 points
            // compute to 0.5, step by 1.5 and are drawn 1 wide.
            painter.fillPath(capsule(QRectF(qreal(i) * (width + gap), 0, std::max<qreal>(width, 1), 6)),
                             colours_.isEmpty() ? Theme::Colors::border().current() : colours_[i].current());
        }
    }

private:
    QList<ThemeColor> colours_;
};

// Decides whether an entry is enabled. A figure in review needs at least one unhidden label; a
// kind not listed here disables its entry.
bool openable(const OcclusionReviewFigure& figure)
{
    switch (figure.phase.kind) {
    case Phase::reading:
    case Phase::splitChoice:
    case Phase::queued:
        return true;
    case Phase::review:
        return figure.hasUnhiddenLabels();
    default:
        return false;
    }
}

// The status mark of an entry: a symbol and its colour, the spinner while read, else none.
struct StatusMark {
    enum class Kind { none, symbol, spinner };
    Kind kind = Kind::none;
    QString symbol;
    // Set only with `Kind::symbol`; `RailEntry::set` dereferences it for that kind alone.
    std::optional<ThemeColor> colour;
};

StatusMark statusMark(const OcclusionReviewFigure& figure)
{
    const auto symbol = [](const QString& name, const ThemeColor& colour) {
        return StatusMark{StatusMark::Kind::symbol, name, colour};
    };
    switch (figure.phase.kind) {
    case Phase::dropped:
    case Phase::unread:
    case Phase::stopped:
        return symbol(QStringLiteral("nosign"), Theme::Colors::textSecondary());
    case Phase::reading:
        return {StatusMark::Kind::spinner, {}, std::nullopt};
    case Phase::review:
        // The order of these tests is the precedence: a failed commit shows even on a figure
        // already made, and incompleteness counts only until the figure is made.
        if (figure.commit.kind == OcclusionReviewFigure::Commit::Kind::failed)
            return symbol(QStringLiteral("exclamationmark.circle"), Theme::Colors::dangerText());
        if (figure.incomplete && !figure.made)
            return symbol(QStringLiteral("exclamationmark.triangle"), Theme::Colors::warningText());
        // A made figure edited since loses its checkmark and shows no mark.
        if (figure.made && !figure.edited)
            return symbol(QStringLiteral("checkmark"), Theme::Colors::textSecondary());
        return {};
    default:
        return {};
    }
}

// One figure's entry, made once and kept while the figure is listed: a capsule per label, its
// status mark and its page; it opens its figure.
class RailEntry final : public SorvelButton {
public:
    // Builds the parts without their state, so `set` must follow. The page text and names are
    // taken here once and not by `set`, which relies on a figure keeping its page as long as its
    // id.
    RailEntry(OcclusionFlowViewModel* model, const OcclusionReviewFigure& figure)
        : SorvelButton(QString(), [](const SorvelButton&) {
              ButtonLook look;
              look.setsFont = false;
              look.fullWidth = true;
              look.minimumSize = {0, 44};
              return look;
          })
    {
        auto* content = new QWidget;
        auto* contentColumn = column(content, 2);
        strip_ = new MarkStrip({});
        contentColumn->addWidget(strip_);
        auto* status = new QWidget;
        auto* statusRow = row(status, 2);
        symbol_ = new SymbolView(QString(), [] { return Theme::Typography::font(TextStyle::caption2); },
                                 Theme::Colors::textSecondary());
        // Both marks start hidden, and `set` shows at most one. A hidden widget takes no room in
        // the layout, so the page text then moves to the left edge.
        symbol_->hide();
        statusRow->addWidget(symbol_);
        auto* spinner = new PulsingRingsIndicator;
        spinner->setFixedSize(12, 12);
        spinner->hide();
        spinner_ = spinner;
        statusRow->addWidget(spinner);
        page_ = label(pageText(figure.pageIndex), TextStyle::caption2, Theme::Colors::textSecondary());
        statusRow->addWidget(page_);
        statusRow->addStretch(1);
        contentColumn->addWidget(status);
        contentColumn->addStretch(1);
        setContent(content);
        setObjectName(QStringLiteral("occlusion.rail.%1").arg(figure.pageNumber()));
        setAccessibleName(pageText(figure.pageIndex));
        setCheckable(true);
        // Captures the id by value, since the `figure` reference need not outlive the constructor
        // while the button does.
        connect(this, &SorvelButton::clicked, model, [model, id = figure.id] { model->openFigure(id); });
    }

    void set(const OcclusionReviewFigure& figure, bool current)
    {
        const auto currentLabel = figure.currentLabel();
        QList<ThemeColor> colours;
        // In other phases the list stays empty, which the strip draws as its single capsule.
        if (figure.phase.kind == Phase::review) {
            for (const OcclusionLabel& label : figure.labels) {
                // A label in the hidden lane gets a capsule only once it is decided: of 5 labels
                // with 2 in that lane, one of them covered and one open, 4 are drawn.
                if (label.lane == OcclusionLabel::Lane::hidden && label.state == OcclusionLabel::State::open)
                    continue;
                // Tested before the state, so the label being checked stands out whatever its
                // state, and only in the current figure.
                if (current && currentLabel && currentLabel->id == label.id)
                    colours.append(Theme::Colors::tint());
                else if (label.state == OcclusionLabel::State::cover)
                    colours.append(Theme::Colors::accentMuted());
                else if (label.state == OcclusionLabel::State::open)
                    colours.append(Theme::Colors::border());
                else
                    colours.append(Theme::Colors::textSecondary().opacity(0.45));
            }
        }
        strip_->setColours(colours);
        const StatusMark mark = statusMark(figure);
        if (mark.kind == StatusMark::Kind::symbol) {
            symbol_->setSymbol(mark.symbol);
            symbol_->setColor(*mark.colour);
        }
        symbol_->setVisible(mark.kind == StatusMark::Kind::symbol);
        spinner_->setVisible(mark.kind == StatusMark::Kind::spinner);
        page_->setColor(current ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary());
        const Weight weight = current ? Weight::bold : Weight::regular;
        // The weight is captured by value so the function does not depend on this call's locals.
        page_->setFontSource([weight] {
            return Theme::Typography::font(TextStyle::caption2, Theme::Typography::Design::default_, weight);
        });
        setChecked(current);
        // Turned off with the keyboard on it, it hands the keyboard on by the rail's rule.
        setEnabled(openable(figure));
    }

private:
    MarkStrip* strip_ = nullptr;
    SymbolView* symbol_ = nullptr;
    QWidget* spinner_ = nullptr;
    ThemedText* page_ = nullptr;
};

} // namespace

OcclusionRailView::OcclusionRailView(OcclusionFlowViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("occlusion.rail"));
    auto* layout = column(this, 6);
    auto* header = new QWidget;
    auto* headerRow = row(header, 8);
    made_ = label({}, TextStyle::footnote, Theme::Colors::textPrimary(), Weight::semibold);
    made_->setObjectName(QStringLiteral("occlusion.rail.made"));
    progress_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    progress_->setObjectName(QStringLiteral("occlusion.rail.progress"));
    headerRow->addWidget(made_);
    headerRow->addStretch(1);
    headerRow->addWidget(progress_);
    layout->addWidget(header);
    // An entry that goes hands the keyboard to the next one, else the one before.
    entries_ = new SorvelKeyedBox(Qt::Horizontal);
    entries_->setSpacing(6);
    entries_->setRowPlacement(1, Qt::AlignTop);
    layout->addWidget(entries_);
    // The header also depends on the product and the clock, so it follows every `changed`, not
    // just changes of the session.
    connect(viewModel_, &OcclusionFlowViewModel::changed, this, [this] { refreshHeader(); });
    onPartChanged(viewModel_, this, [model = viewModel_] { return model->session(); }, [this] { renderEntries(); });
    // The signal brings only later changes, so the first fill is made here, once the labels and
    // the entry box exist.
    refreshHeader();
    renderEntries();
}

// The first rule that applies wins: a figure being read, then one waiting, then the count of
// stopped ones, then the count read. The first loop runs to its end before the second, so a
// reading figure wins even when listed after a queued one.
QString OcclusionRailView::progressText(const OcclusionReviewSession& session, const QDateTime& now)
{
    const QList<OcclusionReviewFigure> listed = session.shownFigures();
    for (const OcclusionReviewFigure& figure : listed) {
        if (figure.phase.kind != Phase::reading)
            continue;
        // Whole seconds, rounded down: 12,900 ms gives 12. A `now` earlier than the start gives 0,
        // not a negative time.
        const qint64 seconds = std::max<qint64>(figure.phase.since.msecsTo(now) / 1000, 0);
        return text("Reading %1 · %2 s").arg(pageText(figure.pageIndex)).arg(seconds);
    }
    int stopped = 0;
    for (const OcclusionReviewFigure& figure : listed) {
        if (figure.phase.kind == Phase::queued)
            return text("Waiting to read");
        if (figure.phase.kind == Phase::stopped)
            ++stopped;
    }
    if (stopped > 0)
        return counted("%Ln figure not read", "%Ln figures not read", stopped);
    // Reached only when no listed figure is reading, queued or stopped; an empty list is counted
    // as 0.
    return counted("%Ln figure read", "All %Ln figures read", listed.size());
}

// The made text is given all of the session's figures, the progress text only the shown ones. No
// timer runs here, so the seconds move on only when the model emits `changed`.
void OcclusionRailView::refreshHeader()
{
    made_->setText(madeText(viewModel_->session().figures(), viewModel_->product()));
    progress_->setText(progressText(viewModel_->session(), viewModel_->now()));
}

void OcclusionRailView::renderEntries()
{
    const OcclusionReviewSession& session = viewModel_->session();
    const Position position = session.position();
    const QList<OcclusionReviewFigure> listed = session.shownFigures();
    const auto update = [position](RailEntry& entry, const OcclusionReviewFigure& figure) {
        // Once the position is `done` no entry is current, even if its `figureId` still matches
        // one.
        entry.set(figure, position.kind != Position::Kind::done && position.figureId == figure.id);
    };
    entries_->setRows(
        listed, [](const OcclusionReviewFigure& figure) { return figure.id; },
        [this, update](const OcclusionReviewFigure& figure) {
            auto* entry = new RailEntry(viewModel_, figure);
            // A new entry gets the same update as a kept one, as its constructor leaves the strip,
            // mark and weight unset.
            update(*entry, figure);
            return entry;
        },
        update);
}

} // namespace sorvel

#include "moc_OcclusionRailView.cpp"
