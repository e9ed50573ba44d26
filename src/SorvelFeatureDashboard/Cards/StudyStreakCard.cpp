/*
 * Builds the streak tile from a model and updates it in place. The card puts a gauge and two texts
 * beside a week of dots, and `setModel` passes a new model on to those same widgets, or returns
 * false when the week it was built with no longer matches. The gauge animates its fill and paints
 * it through the logo's shape, while the dots and the grid paint straight from the values they
 * hold. The grid is a widget of its own that the card does not create.
 */
#include "SorvelFeatureDashboard/Cards/StudyStreakCard.h"

#include "SorvelDesignSystem/Icons/IconProvider.h"
#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Support/FitLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Motion.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeatureDashboard/Cards/DashboardText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace sorvel {

using DashboardText::localized;

namespace C = Theme::Colors;
namespace T = Theme::Typography;

namespace {

// Qt 6.4 offers no font feature call, so counts keep the face's own digits.
QFont tabularFont(T::TextStyle style, T::Weight weight) { return T::font(style, T::Design::default_, weight); }

// The dot of one day: filled when studied (with a ring today), a ring for today without study, a
// dashed ring for a free day, a plain ring otherwise.
class StudyStreakDot : public QWidget {
public:
    StudyStreakDot(const StudyStreakCardModel::WeekCell& cell, int size, QWidget* parent) : QWidget(parent), cell_(cell)
    {
        // The 4 pixels on each side leave room for the ring around a studied today, which reaches
        // 3.5 pixels past the dot. A dot of 10 makes a widget of 18.
        setFixedSize(size + 8, size + 8);
    }

    void setCell(const StudyStreakCardModel::WeekCell& cell)
    {
        cell_ = cell;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF dot = QRectF(rect()).adjusted(4, 4, -4, -4);
        // A pen draws half its width on either side of the path, so the path is moved in by half
        // the width and the stroke's outer edge lies on `around`.
        const auto ring = [&](const QColor& color, qreal width, bool dashed, const QRectF& around) {
            QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(10);
            // Dash lengths count in pen widths, so dividing by the width gives dashes and gaps of
            // 2 pixels whatever the pen.
            if (dashed)
                pen.setDashPattern({2.0 / width, 2.0 / width});
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(around.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        };
        // The order decides when flags overlap. Today comes first, so a free today without study
        // still gets the solid ring, and a free day that was studied is filled; `free` matters
        // only in the last branch, where it makes the ring dashed.
        if (cell_.isToday && cell_.active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(C::tint().current());
            painter.drawEllipse(dot);
            ring(C::accentMuted().current(), 1.5, false, dot.adjusted(-3.5, -3.5, 3.5, 3.5));
        } else if (cell_.isToday) {
            ring(C::tint().current(), 2, false, dot);
        } else if (cell_.active) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(C::accentMuted().current());
            painter.drawEllipse(dot);
        } else {
            ring(C::borderStrong().current(), 1.5, cell_.free, dot);
        }
    }

private:
    StudyStreakCardModel::WeekCell cell_;
};

} // namespace

// ---- gauge ----

StudyStreakGauge::StudyStreakGauge(const StudyStreakCardModel& model, int width, QWidget* parent)
    : QWidget(parent), lit_(model.lit), fill_(new MotionTimeline(model.fillFraction, this))
{
    // Integer arithmetic: a width of 36 gives a height of 42. The timeline already starts at the
    // model's fraction, so the first fill is not animated.
    setFixedSize(width, width * 7 / 6);
    connect(fill_, &MotionTimeline::valueChanged, this, qOverload<>(&QWidget::update));
}

// The colour changes at once while the fill level moves to its new value over 460 ms. The explicit
// `update` repaints a change of `lit_` even when the fraction stays the same and the timeline has
// nothing to report.
void StudyStreakGauge::setModel(const StudyStreakCardModel& model)
{
    lit_ = model.lit;
    fill_->animateTo(model.fillFraction, MotionCurve::easeOut(std::chrono::milliseconds(460)));
    update();
}

// The fraction as drawn now, which during the animation lies between the old and the new one.
double StudyStreakGauge::shownFraction() const { return fill_->value(); }

void StudyStreakGauge::paintEvent(QPaintEvent*)
{
    // The logo's shape clips both layers, so only its opaque parts show the fill.
    QImage canvas(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(devicePixelRatioF());
    // A new `QImage` holds undefined pixels, so it is cleared before anything is blended onto it.
    canvas.fill(Qt::transparent);
    {
        QPainter layers(&canvas);
        layers.fillRect(rect(), C::borderStrong().current());
        // The fill rises from the bottom: with a height of 42 and a fraction of 0.5 it covers the
        // lower 21 pixels. Clamping keeps a fraction outside 0 to 1 within the gauge.
        const qreal filled = height() * std::clamp(fill_->value(), 0.0, 1.0);
        layers.fillRect(QRectF(0, height() - filled, width(), filled), lit_ ? C::tint().current() : C::masteryLevel2().current());
        // This mode keeps what is already painted in proportion to the alpha of what is drawn
        // next, so the logo's black never shows. It needs a canvas of its own, since on the widget
        // it would also cut into the background.
        layers.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        layers.drawPixmap(rect(), IconProvider::pixmap(QStringLiteral("sorvel.logo"), size(), Qt::black, devicePixelRatioF()));
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), canvas);
}

// ---- week ----

StudyStreakWeek::StudyStreakWeek(const QList<StudyStreakCardModel::WeekCell>& cells, int dot, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (qsizetype index = 0; index < cells.size(); ++index) {
        const StudyStreakCardModel::WeekCell& cell = cells.at(index);
        auto* column = new QWidget(this);
        column->setObjectName(QStringLiteral("dashboard.streak.day.%1").arg(index));
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        auto* initial = new ThemedText(cell.initial, [] { return T::font(T::TextStyle::caption2, T::Design::default_, T::Weight::bold); },
                                       C::textSecondary(), column);
        initial->setAlignment(Qt::AlignHCenter);
        initial->setWrap(false);
        stack->addWidget(initial, 0, Qt::AlignHCenter);
        auto* shown = new StudyStreakDot(cell, dot, column);
        stack->addWidget(shown, 0, Qt::AlignHCenter);
        row->addWidget(column, 1);
        // Plain pointers for later updates; the widgets belong to their Qt parents.
        days_.append({column, initial, shown});
    }
    // Fills in the accessible names, which the loop above leaves out, by the same path that later
    // updates take.
    setCells(cells);
}

// Refuses a different number of days before touching anything, so after false the week still shows
// its old cells as a whole.
bool StudyStreakWeek::setCells(const QList<StudyStreakCardModel::WeekCell>& cells)
{
    if (cells.size() != days_.size())
        return false;
    for (qsizetype index = 0; index < cells.size(); ++index) {
        const StudyStreakCardModel::WeekCell& cell = cells.at(index);
        const Day& day = days_.at(index);
        day.initial->setText(cell.initial);
        // The cast holds because the constructor, which fills `days_`, puts a `StudyStreakDot`
        // there.
        static_cast<StudyStreakDot*>(day.dot)->setCell(cell);
        const QString state = cell.active ? localized("studied") : cell.free ? localized("free day") : localized("no study");
        // Both values go into one `arg` call, so a "%2" inside a label would not be taken for the
        // place of the state.
        day.column->setAccessibleName(localized("%1: %2").arg(cell.label, state));
    }
    return true;
}

// ---- grid ----

StudyStreakGrid::StudyStreakGrid(const QList<QList<int>>& grid, QWidget* parent) : QWidget(parent), grid_(grid)
{
    setObjectName(QStringLiteral("dashboard.streak.grid"));
    setAccessibleName(localized("Study activity, last 12 weeks"));
    // Room for seven cells of 12 pixels with six gaps of 3, 102 in all; an empty grid asks for
    // none.
    setMinimumHeight(grid_.isEmpty() ? 0 : 7 * 12 + 6 * 3);
}

QColor StudyStreakGrid::levelColor(int level)
{
    // Multiplies the colour's own alpha instead of replacing it, so an alpha of 0.8 faded by 0.25
    // becomes 0.2. Levels 1 and 2 are thus weaker shades of level 3.
    const auto faded = [](const ThemeColor& color, qreal opacity) {
        QColor value = color.current();
        value.setAlphaF(value.alphaF() * opacity);
        return value;
    };
    switch (level) {
    case 1:
        return faded(C::accentMuted(), 0.25);
    case 2:
        return faded(C::accentMuted(), 0.45);
    case 3:
        return C::accentMuted().current();
    case 4:
        return C::tint().current();
    case 5:
        return C::tintPressed().current();
    // Level 0 and anything outside 1 to 5 look like an empty day.
    default:
        return C::surfaceMuted().current();
    }
}

QSize StudyStreakGrid::sizeHint() const
{
    // 18 pixels for each column and for each of seven rows: 12 columns ask for 216 by 126.
    return grid_.isEmpty() ? QSize(0, 0) : QSize(int(grid_.size()) * 18, 7 * 18);
}

void StudyStreakGrid::paintEvent(QPaintEvent*)
{
    if (grid_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Columns may differ in length; the longest sets the cell size, and a shorter one leaves its
    // lower end blank.
    qsizetype rows = 0;
    for (const QList<int>& column : grid_)
        rows = std::max(rows, column.size());
    const qreal spacing = 3;
    // Cells are square, so the tighter direction wins. At 216 by 126 with 12 columns of 7, the
    // width allows (216 - 33) / 12 = 15.25 and the height (126 - 18) / 7 = 15.43, so the side is
    // 15.25. The inner `max` avoids dividing by zero when every column is empty, and the outer one
    // keeps a side of at least 1 in a very small widget.
    const qreal side = std::max(1.0, std::min((width() - spacing * (grid_.size() - 1)) / qreal(grid_.size()),
                                              (height() - spacing * (rows - 1)) / qreal(std::max<qsizetype>(rows, 1))));
    for (qsizetype x = 0; x < grid_.size(); ++x) {
        for (qsizetype y = 0; y < grid_.at(x).size(); ++y) {
            painter.setBrush(levelColor(grid_.at(x).at(y)));
            painter.drawRoundedRect(QRectF(x * (side + spacing), y * (side + spacing), side, side), 3, 3);
        }
    }
}

// ---- tile ----

QString StudyStreakCard::spokenSummary(const StudyStreakCardModel& model)
{
    // Without tasks there is no share to speak of, so "0 of 0" is never read out.
    if (model.tasksTotal < 1)
        return localized("No tasks today");
    return localized("%1 of %2 tasks done today").arg(model.tasksDone).arg(model.tasksTotal);
}

StudyStreakCard::StudyStreakCard(const StudyStreakCardModel& model, bool redacted, std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), redacted_(redacted)
{
    setProperty("redacted", redacted);
    auto* content = new QWidget;
    auto* summary = new QWidget(content);
    summary_ = summary;
    summary->setObjectName(QStringLiteral("dashboard.streak.gauge"));
    summary->setAccessibleName(spokenSummary(model));
    auto* summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(0, 0, 0, 0);
    summaryRow->setSpacing(10);
    gauge_ = new StudyStreakGauge(model, 36, summary);
    summaryRow->addWidget(gauge_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Redacted, the texts keep their room but draw in the placeholder colour.
    const ThemeColor primary = redacted ? C::surfaceMuted() : C::textPrimary();
    const ThemeColor secondary = redacted ? C::surfaceMuted() : C::textSecondary();
    auto* streak = new ThemedText(model.streakText(), [] { return tabularFont(T::TextStyle::title2, T::Weight::bold); }, primary, summary);
    streak->setObjectName(QStringLiteral("dashboard.streak.text"));
    streak_ = streak;
    texts->addWidget(streak);
    auto* done = new ThemedText(model.doneLine(), [] { return tabularFont(T::TextStyle::footnote, T::Weight::regular); }, secondary, summary);
    done->setObjectName(QStringLiteral("dashboard.streak.done"));
    done_ = done;
    texts->addWidget(done);
    summaryRow->addLayout(texts, 1);

    QWidget* week = nullptr;
    // `week_` stays null when the week is empty or the card is redacted, and `setModel` relies on
    // that to tell which form was built.
    if (!model.week.isEmpty() && !redacted) {
        week = new StudyStreakWeek(model.week, 10, content);
        week->setObjectName(QStringLiteral("dashboard.streak.week"));
        week->setMinimumWidth(144);
        week->setMaximumWidth(256);
        week_ = static_cast<StudyStreakWeek*>(week);
    }
    // Side by side when both fit, the week at the trailing edge; else the week below.
    auto* fit = new FitLayout(FitLayout::Kind::spread, content);
    fit->setContentsMargins(0, 0, 0, 0);
    fit->setSpacing(8);
    fit->addWidget(summary);
    if (week)
        fit->addWidget(week);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tile = new SorvelGlanceTile(localized("Study streak"), QStringLiteral("dashboard.streak"), std::move(onOpen), content, this);
    tile->setObjectName(QStringLiteral("dashboard.streak"));
    layout->addWidget(tile);
}

// The check comes before the other writes, and a failing `setCells` changes nothing, so false
// leaves the card as it was. That happens when a week appears or vanishes, or when its number of
// days differs: a card built with seven days accepts another seven but refuses an empty week. A
// redacted card has no week, so it accepts any model.
bool StudyStreakCard::setModel(const StudyStreakCardModel& model)
{
    const bool hasWeek = !model.week.isEmpty() && !redacted_;
    if (hasWeek != (week_ != nullptr) || (week_ && !week_->setCells(model.week)))
        return false;
    summary_->setAccessibleName(spokenSummary(model));
    gauge_->setModel(model);
    streak_->setText(model.streakText());
    done_->setText(model.doneLine());
    return true;
}

} // namespace sorvel

#include "moc_StudyStreakCard.cpp"
