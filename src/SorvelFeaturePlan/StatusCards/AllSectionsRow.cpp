/*
 * Builds a one-row group that opens the map, with metaText() as the single source of the counts
 * line for both the constructor and setCounts().
 */
#include "SorvelFeaturePlan/StatusCards/AllSectionsRow.h"

#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

#include <QVBoxLayout>

namespace sorvel {

AllSectionsRow::AllSectionsRow(std::optional<qint64> sectionCount, qint64 dueCount, std::function<void()> onOpen,
                               QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* group = new SorvelRowGroup;
    row_ = new SorvelListRow({
        .icon = SorvelRowIcon::symbol(QStringLiteral("list.bullet.indent")),
        .title = StatusCardTexts::text("All sections", "bookMap.entry.title"),
        .meta = metaText(sectionCount, dueCount),
        .showsChevron = true,
        .identifier = QStringLiteral("plan.allSections"),
        .onOpen = std::move(onOpen),
    });
    group->addRow(row_);
    layout->addWidget(group);
}

void AllSectionsRow::setCounts(std::optional<qint64> sectionCount, qint64 dueCount)
{
    row_->setMeta(metaText(sectionCount, dueCount));
}

std::optional<QString> AllSectionsRow::metaText(std::optional<qint64> sectionCount, qint64 dueCount)
{
    // Zero sections is treated like an unknown count: 0 sections with 3 due shows the title alone.
    if (!sectionCount || *sectionCount < 1)
        return std::nullopt;
    // The plural follows the sections, not the due count: 1 and 3 give "1 section · 3 due". The %1
    // is left for arg(), which puts in the due count.
    return StatusCardTexts::counted("%Ln section · %1 due", "%Ln sections · %1 due", *sectionCount, "bookMap.entry.meta")
        .arg(LocaleText::count(dueCount));
}

} // namespace sorvel

#include "moc_AllSectionsRow.cpp"
