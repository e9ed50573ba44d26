#include "SorvelFeatureDocuments/Occlusion/OcclusionRailView.h"

#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPainter>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using Phase = OcclusionReviewFigure::Phase::Kind;
using Position = OcclusionReviewSession::Position;

} // namespace

// One capsule per shown label, 6 points high, sharing the width.
class MarkStrip final : public QWidget {
public:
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
        const qsizetype count = std::max<qsizetype>(colours_.size(), 1);
        const qreal gap = 1;
        const qreal width = (this->width() - gap * qreal(count - 1)) / qreal(count);
        for (qsizetype i = 0; i < count; ++i) {
            painter.fillPath(capsule(QRectF(qreal(i) * (width + gap), 0, std::max<qreal>(width, 1), 6)),
                             colours_.isEmpty() ? Theme::Colors::border().current() : colours_[i].current());
        }
    }

private:
    QList<ThemeColor> colours_;
};

namespace {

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
        if (figure.commit.kind == OcclusionReviewFigure::Commit::Kind::failed)
            return symbol(QStringLiteral("exclamationmark.circle"), Theme::Colors::dangerText());
        if (figure.incomplete && !figure.made)
            return symbol(QStringLiteral("exclamationmark.triangle"), Theme::Colors::warningText());
        if (figure.made && !figure.edited)
            return symbol(QStringLiteral("checkmark"), Theme::Colors::textSecondary());
        return {};
    default:
        return {};
    }
}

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
    auto* entries = new QWidget;
    entryRow_ = row(entries, 6);
    layout->addWidget(entries);
    // An entry that goes hands the keyboard to the next one, else the one before.
    KeyboardConventions::setSuccessor(entries, [this]() -> QWidget* { return successor_; });
    connect(viewModel_, &OcclusionFlowViewModel::changed, this, [this] { refreshHeader(); });
    onPartChanged(viewModel_, this, [model = viewModel_] { return model->session(); }, [this] { renderEntries(); });
    refreshHeader();
    renderEntries();
}

QString OcclusionRailView::madeText(qint64 count, OcclusionProduct product)
{
    return product == OcclusionProduct::quiz ? counted("%Ln question made", "%Ln questions made", count)
                                             : counted("%Ln card made", "%Ln cards made", count);
}

QString OcclusionRailView::progressText(const OcclusionReviewSession& session, const QDateTime& now)
{
    const QList<OcclusionReviewFigure> listed = session.shownFigures();
    for (const OcclusionReviewFigure& figure : listed) {
        if (figure.phase.kind != Phase::reading)
            continue;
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
    return counted("%Ln figure read", "All %Ln figures read", listed.size());
}

void OcclusionRailView::refreshHeader()
{
    made_->setText(madeText(viewModel_->madeCount(), viewModel_->product()));
    progress_->setText(progressText(viewModel_->session(), viewModel_->now()));
}

void OcclusionRailView::renderEntries()
{
    const OcclusionReviewSession& session = viewModel_->session();
    const Position position = session.position();
    const QList<OcclusionReviewFigure> listed = session.shownFigures();
    QList<QString> order;
    for (const OcclusionReviewFigure& figure : listed)
        order.append(figure.id);
    successor_ = nullptr;
    QWidget* focus = QApplication::focusWidget();
    for (qsizetype i = 0; i < order_.size(); ++i) {
        if (order.contains(order_[i]) || !focus || entries_[order_[i]].button != focus)
            continue;
        for (qsizetype after = i + 1; after < order_.size() && !successor_; ++after)
            if (order.contains(order_[after]))
                successor_ = entries_[order_[after]].button;
        for (qsizetype before = i - 1; before >= 0 && !successor_; --before)
            if (order.contains(order_[before]))
                successor_ = entries_[order_[before]].button;
    }
    for (const QString& id : std::as_const(order_))
        if (!order.contains(id))
            retire(entries_.take(id).button);
    successor_ = nullptr;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const OcclusionReviewFigure& figure = listed[i];
        if (!entries_.contains(figure.id))
            entries_.insert(figure.id, entry(figure));
        const Entry& made = entries_[figure.id];
        if (entryRow_->indexOf(made.button) != i) {
            entryRow_->removeWidget(made.button);
            entryRow_->insertWidget(int(i), made.button, 1, Qt::AlignTop);
        }
        refreshEntry(made, figure, position.kind != Position::Kind::done && position.figureId == figure.id);
    }
    order_ = order;
}

OcclusionRailView::Entry OcclusionRailView::entry(const OcclusionReviewFigure& figure)
{
    Entry made;
    auto* content = new QWidget;
    auto* contentColumn = column(content, 2);
    made.strip = new MarkStrip({});
    contentColumn->addWidget(made.strip);
    auto* status = new QWidget;
    auto* statusRow = row(status, 2);
    made.symbol = new SymbolView(QString(), [] { return Theme::Typography::font(TextStyle::caption2); },
                                 Theme::Colors::textSecondary());
    made.symbol->hide();
    statusRow->addWidget(made.symbol);
    auto* spinner = new PulsingRingsIndicator;
    spinner->setFixedSize(12, 12);
    spinner->hide();
    made.spinner = spinner;
    statusRow->addWidget(spinner);
    made.page = label(pageText(figure.pageIndex), TextStyle::caption2, Theme::Colors::textSecondary());
    statusRow->addWidget(made.page);
    statusRow->addStretch(1);
    contentColumn->addWidget(status);
    contentColumn->addStretch(1);
    made.button = new SorvelButton(QString(), [](const SorvelButton&) {
        ButtonLook look;
        look.setsFont = false;
        look.fullWidth = true;
        look.minimumSize = {0, 44};
        return look;
    });
    made.button->setContent(content);
    made.button->setObjectName(QStringLiteral("occlusion.rail.%1").arg(figure.pageNumber()));
    made.button->setAccessibleName(pageText(figure.pageIndex));
    made.button->setCheckable(true);
    connect(made.button, &SorvelButton::clicked, viewModel_, [model = viewModel_, id = figure.id] { model->openFigure(id); });
    return made;
}

void OcclusionRailView::refreshEntry(const Entry& entry, const OcclusionReviewFigure& figure, bool current)
{
    const auto currentLabel = figure.currentLabel();
    QList<ThemeColor> colours;
    if (figure.phase.kind == Phase::review) {
        for (const OcclusionLabel& label : figure.labels) {
            if (label.lane == OcclusionLabel::Lane::hidden && label.state == OcclusionLabel::State::open)
                continue;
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
    entry.strip->setColours(colours);
    const StatusMark mark = statusMark(figure);
    if (mark.kind == StatusMark::Kind::symbol) {
        entry.symbol->setSymbol(mark.symbol);
        entry.symbol->setColor(*mark.colour);
    }
    entry.symbol->setVisible(mark.kind == StatusMark::Kind::symbol);
    entry.spinner->setVisible(mark.kind == StatusMark::Kind::spinner);
    entry.page->setColor(current ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary());
    const Weight weight = current ? Weight::bold : Weight::regular;
    entry.page->setFontSource([weight] {
        return Theme::Typography::font(TextStyle::caption2, Theme::Typography::Design::default_, weight);
    });
    entry.button->setChecked(current);
    setEnabledKeepingKeyboard(entry.button, openable(figure));
}

} // namespace sorvel

#include "moc_OcclusionRailView.cpp"
