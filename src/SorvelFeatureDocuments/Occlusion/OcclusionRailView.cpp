#include "SorvelFeatureDocuments/Occlusion/OcclusionRailView.h"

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
    explicit MarkStrip(QList<ThemeColor> colours) : colours_(std::move(colours)) { setFixedHeight(6); }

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

QWidget* statusMark(const OcclusionReviewFigure& figure)
{
    const auto symbol = [](const QString& name, const ThemeColor& colour) {
        return new SymbolView(name, [] { return Theme::Typography::font(TextStyle::caption2); }, colour);
    };
    switch (figure.phase.kind) {
    case Phase::dropped:
    case Phase::unread:
    case Phase::stopped:
        return symbol(QStringLiteral("nosign"), Theme::Colors::textSecondary());
    case Phase::reading: {
        auto* spinner = new PulsingRingsIndicator;
        spinner->setFixedSize(12, 12);
        return spinner;
    }
    case Phase::review:
        if (figure.commit.kind == OcclusionReviewFigure::Commit::Kind::failed)
            return symbol(QStringLiteral("exclamationmark.circle"), Theme::Colors::dangerText());
        if (figure.incomplete && !figure.made)
            return symbol(QStringLiteral("exclamationmark.triangle"), Theme::Colors::warningText());
        if (figure.made && !figure.edited)
            return symbol(QStringLiteral("checkmark"), Theme::Colors::textSecondary());
        return nullptr;
    default:
        return nullptr;
    }
}

} // namespace

OcclusionRailView::OcclusionRailView(OcclusionFlowViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("occlusion.rail"));
    layout_ = column(this, 6);
    auto* header = new QWidget;
    auto* headerRow = row(header, 8);
    made_ = label({}, TextStyle::footnote, Theme::Colors::textPrimary(), Weight::semibold);
    made_->setObjectName(QStringLiteral("occlusion.rail.made"));
    progress_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    progress_->setObjectName(QStringLiteral("occlusion.rail.progress"));
    headerRow->addWidget(made_);
    headerRow->addStretch(1);
    headerRow->addWidget(progress_);
    layout_->addWidget(header);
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
    auto* entries = new QWidget;
    auto* entryRow = row(entries, 6);
    for (const OcclusionReviewFigure& figure : session.shownFigures()) {
        const bool current = position.kind != Position::Kind::done && position.figureId == figure.id;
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
        auto* content = new QWidget;
        auto* contentColumn = column(content, 2);
        contentColumn->addWidget(new MarkStrip(colours));
        auto* status = new QWidget;
        auto* statusRow = row(status, 2);
        if (QWidget* mark = statusMark(figure))
            statusRow->addWidget(mark);
        statusRow->addWidget(label(pageText(figure.pageIndex), TextStyle::caption2,
                                   current ? Theme::Colors::textPrimary() : Theme::Colors::textSecondary(),
                                   current ? Weight::bold : Weight::regular));
        statusRow->addStretch(1);
        contentColumn->addWidget(status);
        contentColumn->addStretch(1);
        auto* entry = new SorvelButton(QString(), [](const SorvelButton&) {
            ButtonLook look;
            look.setsFont = false;
            look.fullWidth = true;
            look.minimumSize = {0, 44};
            return look;
        });
        entry->setContent(content);
        entry->setObjectName(QStringLiteral("occlusion.rail.%1").arg(figure.pageNumber()));
        entry->setAccessibleName(pageText(figure.pageIndex));
        entry->setCheckable(true);
        entry->setChecked(current);
        entry->setEnabled(openable(figure));
        connect(entry, &SorvelButton::clicked, viewModel_, [model = viewModel_, id = figure.id] { model->openFigure(id); });
        entryRow->addWidget(entry, 1, Qt::AlignTop);
    }
    replace(layout_, entries_, entries);
}

} // namespace sorvel

#include "moc_OcclusionRailView.cpp"
