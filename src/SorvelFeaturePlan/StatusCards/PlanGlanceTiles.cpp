/*
 * Builds a plan's four glance tiles once and afterwards only changes their values and grid cells.
 * A plan enters through the constructor or setGlance, and showGlance turns it into figures and
 * lines with the static text builders. The width arrives through resizeEvent and the text size
 * through the theme callback; both paths end in arrange. A Tile's enumerator value is also its
 * index in the tile list, an agreement the constructor, showGlance, tile and arrange all rely on.
 */
#include "SorvelFeaturePlan/StatusCards/PlanGlanceTiles.h"

#include "SorvelDesignSystem/States/SorvelGlance.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/TaskList/UpcomingDeadlinesCard.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <algorithm>

namespace sorvel {

namespace {

using StatusCardTexts::text;

} // namespace

PlanGlanceTiles::PlanGlanceTiles(PlanGlance glance, std::function<void(Tile)> onOpen, QWidget* parent)
    : QWidget(parent), glance_(std::move(glance)), onOpen_(std::move(onOpen))
{
    // The inner function copies `this` and `tile`, because it runs on a tap, long after this local
    // is gone. With an empty onOpen_ a tap does nothing.
    const auto open = [this](Tile tile) {
        return [this, tile] {
            if (onOpen_)
                onOpen_(tile);
        };
    };
    const auto add = [&](const QString& label, const QString& identifier, Tile tile) {
        tiles_.append(new SorvelGlanceTile(label, QString(), std::nullopt, std::nullopt, identifier, open(tile), this));
    };
    // These calls must follow the order of Tile: mastery has the value 2, so it has to be the
    // third tile appended.
    add(text("Today"), QStringLiteral("plan.glance.today"), Tile::today);
    add(text("Exam"), QStringLiteral("plan.glance.exam"), Tile::exam);
    add(text("Mastery"), QStringLiteral("plan.glance.mastery"), Tile::mastery);
    add(text("Focus areas"), QStringLiteral("plan.glance.focus"), Tile::focus);
    // Needs the list filled above, since it indexes the tiles directly.
    showGlance();

    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(10);
    // The column count also depends on the accessibility text size, which can change without a
    // resize. The callback uses grid_, so the grid is made first.
    onThemeChange(this, [this] { arrange(); });
}

void PlanGlanceTiles::setGlance(PlanGlance glance)
{
    glance_ = std::move(glance);
    showGlance();
}

void PlanGlanceTiles::showGlance()
{
    const auto& today = glance_.snapshot.today;
    const qint64 done = glance_.minutesDoneToday();
    const qint64 planned = glance_.minutesPlannedToday();
    // A day with no target also has nothing remaining; the first test keeps it from counting as
    // reached.
    const bool reached = today.targetEffortPoints > 0 && today.remainingEffortPoints <= 0;
    // 30 minutes done of 40 planned gives 0.75. The floor of 1 avoids a division by zero on a day
    // with nothing planned.
    tiles_[int(Tile::today)]->setValue(
        glance_.todayMinutesText(), glance_.todayTileLine(),
        SorvelGlanceProgress{double(done) / double(std::max<qint64>(planned, 1)),
                             reached ? SorvelProgressBar::Tone::done : SorvelProgressBar::Tone::brand});

    const QDateTime now = ThemeEnvironment::shared().clock()->now();
    tiles_[int(Tile::exam)]->setValue(examTileValue(glance_, now), phaseLabel(glance_), std::nullopt);

    const std::optional<double> mastery = glance_.snapshot.mastery.overallMastery;
    // Presence decides here, not size: a measured mastery of 0 still gets a percentage and a bar,
    // an unmeasured one gets words and no bar.
    tiles_[int(Tile::mastery)]->setValue(
        mastery ? formatPercent(*mastery) : text("Not yet", "Mastery tile before any quiz has measured mastery"),
        unitsCoveredText(glance_),
        mastery ? std::optional(SorvelGlanceProgress{*mastery, SorvelProgressBar::Tone::mastery}) : std::nullopt);

    const auto [focus, focusSub] = focusValue(glance_);
    tiles_[int(Tile::focus)]->setValue(focus, focusSub, std::nullopt);
}

QString PlanGlanceTiles::examTileValue(const PlanGlance& glance, const QDateTime& now)
{
    const auto& milestones = glance.snapshot.milestones;
    if (milestones && milestones->examDate)
        return dayKeyFormatter(*milestones->examDate, QLocale(), now);
    return text("No date", "Exam tile when no exam date is set");
}

std::optional<QString> PlanGlanceTiles::phaseLabel(const PlanGlance& glance)
{
    if (!glance.snapshot.milestones)
        return std::nullopt;
    switch (glance.snapshot.milestones->activePhase.value) {
    case SubjectPlanPhaseCase::coverage:
        return text("Reading phase");
    case SubjectPlanPhaseCase::review:
        return text("Review phase");
    case SubjectPlanPhaseCase::unknown:
        break;
    }
    return std::nullopt;
}

std::optional<QString> PlanGlanceTiles::unitsCoveredText(const PlanGlance& glance)
{
    const auto& coverage = glance.snapshot.coverage;
    if (coverage.totalUnits < 1)
        return std::nullopt;
    // The total picks the plural form and the covered count fills %1, as in "3 of 12 units
    // covered".
    return StatusCardTexts::counted("%1 of %Ln unit covered", "%1 of %Ln units covered", coverage.totalUnits)
        .arg(LocaleText::count(coverage.coveredUnits));
}

std::pair<QString, std::optional<QString>> PlanGlanceTiles::focusValue(const PlanGlance& glance)
{
    const std::optional<SubjectPlanWeakTopic> weakest = glance.weakestTopic();
    if (weakest && weakest->mastery)
        return {formatPercent(*weakest->mastery), weakest->title};
    // Reached with no topic at all or with a weakest topic that was never measured; the second
    // still puts its title under the words.
    return {text("None yet", "Focus areas tile with no weak spots"),
            weakest ? std::optional(weakest->title) : std::nullopt};
}

int PlanGlanceTiles::columnCount(qreal width, bool accessibilitySize)
{
    // Text size goes before width: a very wide window still gets one column. Otherwise exactly 640
    // gives four.
    if (accessibilitySize)
        return 1;
    return width >= 640 ? 4 : 2;
}

QList<QList<PlanGlanceTiles::Tile>> PlanGlanceTiles::rows(int columns)
{
    const QList<Tile> all{Tile::today, Tile::exam, Tile::mastery, Tile::focus};
    QList<QList<Tile>> result;
    // Two columns give two rows of two, three give a row of three and a row of one. The floor of 1
    // keeps the loop advancing when `columns` is 0 or negative.
    for (qsizetype start = 0; start < all.size(); start += std::max(columns, 1))
        result.append(all.mid(start, std::max(columns, 1)));
    return result;
}

SorvelGlanceTile* PlanGlanceTiles::tile(Tile which) const
{
    return tiles_.value(int(which));
}

void PlanGlanceTiles::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Kept so that a theme change can lay out the tiles again without a resize event.
    measuredWidth_ = event->size().width();
    arrange();
}

void PlanGlanceTiles::arrange()
{
    const int columns = columnCount(measuredWidth_, ThemeEnvironment::shared().isAccessibilitySize());
    // columns_ starts at 0, a count columnCount never returns, so the first call always places the
    // tiles.
    if (columns == columns_)
        return;
    columns_ = columns;
    // Leaving the layout neither deletes nor hides a tile, so the same widgets go into their new
    // cells.
    for (SorvelGlanceTile* tile : std::as_const(tiles_))
        grid_->removeWidget(tile);
    const QList<QList<Tile>> laid = rows(columns);
    for (int row = 0; row < laid.size(); ++row)
        for (int column = 0; column < laid[row].size(); ++column)
            grid_->addWidget(tiles_[int(laid[row][column])], row, column);
}

} // namespace sorvel

#include "moc_PlanGlanceTiles.cpp"
