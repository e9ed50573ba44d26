// The card list's filter sheet: its choices are rows of one scrolling list, the tags an outline of
// such rows, and a tap marks a row where it stands.
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseFilterSheet.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListItem.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
namespace flashcard_filter_sheet_tests {

namespace {

// One fixed instant goes into each item made here, so nothing that make() works out from the time
// can change with the day the tests run.
const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());

// The id also goes into the question and answer, so id "1" reads "Q 1" and "A 1". The tags are
// what the tests vary; a "::" inside one separates outline levels, so "A::B" puts a row under A.
FlashcardListItem tagged(const QString& id, QList<QString> tags)
{
    Flashcard card;
    card.id = id;
    card.questionHTML = QStringLiteral("<p>Q %1</p>").arg(id);
    card.answerHTML = QStringLiteral("<p>A %1</p>").arg(id);
    CardMeta meta;
    meta.id = id;
    meta.tags = std::move(tags);
    card.meta = meta;
    return FlashcardListItem::make(card, now);
}

// The sheet over the items, its choices held here.
struct Sheet {
    // The view reads and writes these fields through lambdas that hold this Sheet's address, so a
    // Sheet must not be moved or copied once it is built.
    std::optional<FlashcardFileScope> file;
    QSet<FlashcardBucketStyle> statuses;
    QSet<QString> tags;
    // Declared last so that it is destroyed first, while the fields its lambdas reach are still
    // alive.
    std::unique_ptr<FlashcardBrowseFilterSheet> view;

    explicit Sheet(QList<FlashcardListItem> items)
    {
        // Each choice is a pair of reader and writer. A tap in the view therefore ends up in the
        // fields above, where a test can compare it.
        view = std::make_unique<FlashcardBrowseFilterSheet>(FlashcardBrowseFilterSheet::Inputs{
            .items = std::move(items),
            .files = {},
            .file = {[this] { return file; }, [this](const auto& value) { file = value; }},
            .statuses = {[this] { return statuses; }, [this](const auto& value) { statuses = value; }},
            .tags = {[this] { return tags; }, [this](const auto& value) { tags = value; }},
            .dismiss = {},
        });
        // The height matters: the scrolling test needs thirty tag rows to overflow it. Showing the
        // view comes before any check, since isVisible() is false for children of a window that
        // was not shown.
        view->resize(420, 480);
        view->show();
        QCoreApplication::processEvents();
    }
    // Returns the first match, hidden or not, and null only when no such row exists.
    SorvelButton* row(const QString& name) const { return view->findChild<SorvelButton*>(name); }
    // The row of that name on screen: the outline's and a search's rows are kept while hidden.
    SorvelButton* shownRow(const QString& name) const
    {
        for (SorvelButton* row : view->findChildren<SorvelButton*>(name))
            if (row->isVisible())
                return row;
        return nullptr;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
    void click(const QString& name) const
    {
        SorvelButton* button = row(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(FlashcardFilterSheet, TheTagsAreAnOutlineOfRowsAndCardsWithoutTagsShowNoEmptyBox)
{
    Sheet untagged({tagged("1", {}), tagged("2", {})});
    EXPECT_TRUE(untagged.view->findChildren<QAbstractItemView*>().isEmpty()) << "no item view of its own look in the sheet";
    // findChildren searches all levels, so a scroll area nested inside the list would raise the
    // count to 2.
    EXPECT_EQ(untagged.view->findChildren<QAbstractScrollArea*>().size(), 1) << "one list scrolls, nothing inside it";
    EXPECT_FALSE(untagged.view->tagList()->isVisible()) << "no tags, no room for them";
    ASSERT_NE(untagged.row("flashcards.filter.noTags"), nullptr);
    EXPECT_TRUE(untagged.row("flashcards.filter.noTags")->isVisible());

    // No card carries the plain tag "A"; its row comes from the shared first part of "A::B" and
    // "A::C".
    Sheet sheet({tagged("1", {"A::B", "A::C"}), tagged("2", {"Bio"}), tagged("3", {})});
    ASSERT_TRUE(sheet.view->tagList()->isVisible());
    ASSERT_NE(sheet.row("flashcards.filter.tag.A"), nullptr);
    EXPECT_TRUE(sheet.row("flashcards.filter.tag.A")->isVisible());
    EXPECT_TRUE(sheet.row("flashcards.filter.tag.Bio")->isVisible());
    ASSERT_NE(sheet.row("flashcards.filter.tag.A::B"), nullptr);
    EXPECT_FALSE(sheet.row("flashcards.filter.tag.A::B")->isVisible()) << "a branch starts closed";
    // Closed rows are still found by name, so null here means the disclosure was never made, not
    // that it is hidden.
    EXPECT_EQ(sheet.row("flashcards.filter.tagDisclosure.Bio"), nullptr) << "a leaf has no disclosure";
    sheet.click("flashcards.filter.tagDisclosure.A");
    EXPECT_TRUE(sheet.row("flashcards.filter.tag.A::B")->isVisible()) << "its disclosure opens it";
    // Both positions are mapped to the sheet because a plain x() is relative to each row's own
    // parent.
    EXPECT_GT(sheet.row("flashcards.filter.tag.A::B")->mapTo(sheet.view.get(), QPoint()).x(),
              sheet.row("flashcards.filter.tag.A")->mapTo(sheet.view.get(), QPoint()).x())
        << "a child stands in from its parent";
    EXPECT_TRUE(sheet.tags.isEmpty()) << "opening a branch chooses nothing";
    sheet.click("flashcards.filter.tag.A::B");
    // The choice holds the full path, not just "B", and the parent stays unmarked.
    EXPECT_EQ(sheet.tags, QSet<QString>{"A::B"});
    EXPECT_TRUE(sheet.row("flashcards.filter.tag.A::B")->isChecked());
    EXPECT_FALSE(sheet.row("flashcards.filter.tag.A")->isChecked());

    // Lower-case "bio" has to find "Bio", so the search ignores case.
    QTest::keyClicks(sheet.view->tagSearch(), "bio");
    QCoreApplication::processEvents();
    // During a search two rows may share a name, one of them hidden, so row() could return the
    // wrong one.
    ASSERT_NE(sheet.shownRow("flashcards.filter.tag.Bio"), nullptr);
    EXPECT_EQ(sheet.shownRow("flashcards.filter.tag.A"), nullptr) << "a search shows only what it finds";
    sheet.view->tagSearch()->clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.row("flashcards.filter.tag.A::B")->isChecked()) << "the outline comes back with the choice marked";
}

TEST(FlashcardFilterSheet, ATapMarksTheRowWhereItStandsSoTheListAndTheKeyboardStay)
{
    QList<FlashcardListItem> items;
    // Numbers are padded to two digits: 1 gives "T01" and 28 gives "T28". Each card brings its own
    // tag, hence thirty rows without branches.
    for (int i = 1; i <= 30; ++i)
        items.append(tagged(QString::number(i), {QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))}));
    Sheet sheet(items);
    auto* scroll = sheet.view->findChild<QScrollArea*>("flashcards.filter.scroll");
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    // With a maximum of 0, the later check of the scroll position would pass without proving
    // anything.
    ASSERT_GT(bar->maximum(), 0) << "the list is longer than the sheet";
    bar->setValue(bar->maximum());
    // A QPointer turns null when its widget is destroyed, which is how the test notices a row that
    // was rebuilt instead of marked.
    const QPointer<SorvelButton> row = sheet.row("flashcards.filter.tag.T28");
    ASSERT_FALSE(row.isNull());
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.tags, QSet<QString>{"T28"});
    ASSERT_FALSE(row.isNull()) << "the row is marked, not made again";
    EXPECT_TRUE(row->isChecked());
    EXPECT_TRUE(row->hasFocus()) << "the keyboard stays on the row it chose with";
    // The maximum is read afresh, so a change in the list's length would show up here as well.
    EXPECT_EQ(bar->value(), bar->maximum()) << "the list stays where it was scrolled";

    // isVisible() stays true for a row scrolled out of view, so click() would not notice; the list
    // is brought back to the top first.
    bar->setValue(0);
    const QPointer<SorvelButton> due = sheet.row("flashcards.filter.status.due");
    ASSERT_FALSE(due.isNull());
    sheet.click("flashcards.filter.status.due");
    ASSERT_FALSE(due.isNull()) << "a status row is marked where it stands too";
    EXPECT_TRUE(due->isChecked());
    EXPECT_EQ(sheet.statuses, QSet<FlashcardBucketStyle>{FlashcardBucketStyle::due});
    // One click has to undo both kinds of choice, and the pointers taken earlier show the same row
    // objects losing their marks.
    sheet.click("flashcards.filter.clear");
    EXPECT_FALSE(due->isChecked());
    EXPECT_FALSE(row->isChecked());
    EXPECT_TRUE(sheet.tags.isEmpty());
}

} // namespace flashcard_filter_sheet_tests
