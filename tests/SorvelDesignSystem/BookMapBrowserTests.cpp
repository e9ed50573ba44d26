#include "DesignSystemTesting.h"

#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"

#include <QTreeWidget>

namespace sorvel {
namespace {

using BookMapBrowserTest = testing::DesignSystemTest;

CoverageUnit unitOf(const char* id, qint64 page, QList<QString> headings)
{
    CoverageUnit unit;
    unit.id = QString::fromUtf8(id);
    unit.kind = CoverageUnitKind::tocSection;
    unit.title = QStringLiteral("Section ") + unit.id;
    unit.headingPath = std::move(headings);
    unit.pageStart = page;
    unit.pageEnd = page;
    unit.mapState = CoverageMapState::read;
    return unit;
}

// A file in four heading chapters (the third holds the first unread row) and a flat file.
BookMap sampleMap()
{
    BookMapInput input;
    CoverageUnitsFile chaptered;
    chaptered.fileHash = QStringLiteral("h");
    chaptered.fileTitle = QStringLiteral("Anatomy");
    chaptered.units = {unitOf("a", 1, {"A"}), unitOf("b", 2, {"B"}), unitOf("c", 3, {"C"}), unitOf("c2", 4, {"C"}),
                       unitOf("d", 5, {"D"})};
    chaptered.units[2].mapState = CoverageMapState::new_;
    CoverageUnitsFile flat;
    flat.fileHash = QStringLiteral("f");
    flat.units = {unitOf("x", 1, {}), unitOf("y", 2, {})};
    input.files = {chaptered, flat};
    return BookMapModel::build(input);
}

TEST_F(BookMapBrowserTest, ChaptersGroupRowsAndFlatFilesListThemDirectly)
{
    QList<QString> opened;
    SorvelBookMapBrowser browser(sampleMap(), SorvelBookMapMode::browse, QStringLiteral("s1"), QTimeZone::utc(),
                                 std::nullopt, [&](const BookMapFile& file, const BookMapRow& row) {
                                     opened << file.fileHash + "/" + row.id;
                                 });
    EXPECT_EQ(browser.objectName(), "bookMap.browser.s1");
    QTreeWidget* tree = browser.tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* anatomy = tree->topLevelItem(0);
    EXPECT_EQ(anatomy->text(0), "Anatomy");
    ASSERT_EQ(anatomy->childCount(), 4);
    QStringList chapters;
    for (int i = 0; i < anatomy->childCount(); ++i)
        chapters << QStringLiteral("%1:%2:%3").arg(anatomy->child(i)->text(0)).arg(anatomy->child(i)->childCount())
                        .arg(anatomy->child(i)->isExpanded() ? "open" : "shut");
    EXPECT_EQ(chapters, (QStringList{"A:1:shut", "B:1:shut", "C:2:open", "D:1:shut"}));
    EXPECT_EQ(browser.chapterItem("h:p3"), anatomy->child(2));
    EXPECT_EQ(browser.rowItem("c2"), anatomy->child(2)->child(1));

    QTreeWidgetItem* flat = tree->topLevelItem(1);
    EXPECT_EQ(flat->text(0), "Document"); // a file without a title
    ASSERT_EQ(flat->childCount(), 2);
    EXPECT_EQ(flat->child(1), browser.rowItem("y"));
    EXPECT_FALSE(browser.chapterItem("f:p1"));

    // Activating a chapter opens nothing; a row opens with its file.
    emit tree->itemActivated(anatomy->child(2), 0);
    emit tree->itemActivated(browser.rowItem("c2"), 0);
    emit tree->itemActivated(browser.rowItem("y"), 0);
    EXPECT_EQ(opened, (QList<QString>{"h/c2", "f/y"}));
}

TEST_F(BookMapBrowserTest, PickingRowsOrChapters)
{
    for (const auto granularity : {SorvelBookMapPick::Granularity::section, SorvelBookMapPick::Granularity::chapter}) {
        const bool chapters = granularity == SorvelBookMapPick::Granularity::chapter;
        QList<QSet<QString>> changes;
        const QSet<QString> start = chapters ? QSet<QString>{"h:p1"} : QSet<QString>{"a"};
        SorvelBookMapBrowser browser(sampleMap(), SorvelBookMapMode::pick, QStringLiteral("p"), QTimeZone::utc(),
                                     SorvelBookMapPick{granularity, start, [&](const QSet<QString>& ids) { changes << ids; }},
                                     {});
        QTreeWidgetItem* first = chapters ? browser.chapterItem("h:p1") : browser.rowItem("a");
        QTreeWidgetItem* other = chapters ? browser.chapterItem("h:p3") : browser.rowItem("x");
        EXPECT_EQ(first->checkState(0), Qt::Checked);
        EXPECT_EQ(other->checkState(0), Qt::Unchecked);
        // Only items of the picked kind are checkable.
        QTreeWidgetItem* otherKind = chapters ? browser.rowItem("a") : browser.chapterItem("h:p1");
        EXPECT_FALSE(otherKind->data(0, Qt::CheckStateRole).isValid());
        other->setCheckState(0, Qt::Checked);
        first->setCheckState(0, Qt::Unchecked);
        const QString otherId = chapters ? QStringLiteral("h:p3") : QStringLiteral("x");
        EXPECT_EQ(changes, (QList<QSet<QString>>{start + QSet<QString>{otherId}, QSet<QString>{otherId}}));
    }
}

} // namespace
} // namespace sorvel
