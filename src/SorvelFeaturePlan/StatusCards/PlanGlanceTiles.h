#pragma once

#include "SorvelFeaturePlan/StatusCards/PlanGlance.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QGridLayout;

namespace sorvel {

class SorvelGlanceTile;

// The four tiles at the top of a plan home (Today, Exam, Mastery, Focus areas); a tap asks the host
// to open the matching peek. Four in a row from 640 points, two by two below that, one per row at
// accessibility text sizes.
class PlanGlanceTiles : public QWidget {
    Q_OBJECT
public:
    enum class Tile { today, exam, mastery, focus };

    PlanGlanceTiles(PlanGlance glance, std::function<void(Tile)> onOpen, QWidget* parent = nullptr);
    // The tiles show a new plan in place: the tile the keyboard is on stays.
    void setGlance(PlanGlance glance);

    // The exam day in the current locale (with the year when it is not the year of `now`), or "No date".
    static QString examTileValue(const PlanGlance& glance, const QDateTime& now);
    static std::optional<QString> phaseLabel(const PlanGlance& glance);
    static std::optional<QString> unitsCoveredText(const PlanGlance& glance);
    // The focus tile's figure and the line under it.
    static std::pair<QString, std::optional<QString>> focusValue(const PlanGlance& glance);
    static int columnCount(qreal width, bool accessibilitySize);
    // The tiles cut into rows of `columns`.
    static QList<QList<Tile>> rows(int columns);

    SorvelGlanceTile* tile(Tile which) const;
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void showGlance();

    PlanGlance glance_;
    std::function<void(Tile)> onOpen_;
    QGridLayout* grid_ = nullptr;
    QList<SorvelGlanceTile*> tiles_;
    int columns_ = 0;
    // Until the first layout reports a width the grid has two columns.
    qreal measuredWidth_ = 0;
};

} // namespace sorvel
