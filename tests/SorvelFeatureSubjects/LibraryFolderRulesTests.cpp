/*
 * Checks the library's folder rules as plain functions, with no view model, repository or event
 * loop. Small trees are built by LibraryTreeModel::buildTree from the helpers below, and most
 * tests run a table of cases against one rule. The rules covered are name cleaning and clashes,
 * failure sentences, the place of the inline editor, reorder groups, drop positions and how
 * notices and statuses compare.
 */
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::LibraryFolderRules;

namespace {

LibraryFolder folder(const QString& id, const QString& name, std::optional<QString> parent = std::nullopt, double order = 0)
{
    return {id, name, std::move(parent), order, std::nullopt};
}

LibrarySetInput subject(const QString& id, const QString& name, std::optional<QString> folderId = std::nullopt)
{
    LibrarySetInput input;
    input.id = id;
    input.name = name;
    input.libraryFolderId = std::move(folderId);
    input.libraryOrder = 1;
    return input;
}

// Biology and Chemistry at the top, Chemistry holding Organic (which holds Reactions); a subject
// named like a folder beside it.
LibraryTree sampleTree()
{
    return LibraryTreeModel::buildTree({folder("bio", "Biology", std::nullopt, 1), folder("chem", "Chemistry", std::nullopt, 2),
                                        folder("org", "Organic", "chem"), folder("rx", "Reactions", "org")},
                                       {subject("s1", "Math"), subject("s2", "Cells", "bio")});
}

// The key is derived from the kind, so a row made here has the same key form, such as folder:bio
// or subject:s2, that the expected lists spell out.
LibraryRow row(LibraryRow::Kind kind, const QString& id, qint64 depth)
{
    const QString key = kind == LibraryRow::Kind::folder ? LibraryKey::folder(id) : LibraryKey::subject(id);
    return {kind, key, depth, id, std::nullopt};
}

} // namespace

// The limit counts characters, while size() counts UTF-16 units. An emoji followed by 70 letters
// keeps the emoji and 59 letters, 60 characters in all, but the emoji takes two units, so the size
// is 61.
TEST(LibraryFolderRules, CleanNamesCollapseSpaceAndKeepSixtyCharacters)
{
    EXPECT_EQ(cleanName("  Biology\n   notes  "), "Biology notes");
    EXPECT_EQ(cleanName(" \n\t "), "");
    const QString long75 = QString(75, QLatin1Char('x'));
    EXPECT_EQ(cleanName(long75), QString(60, QLatin1Char('x')));
    // Characters, not code units: an emoji counts once.
    EXPECT_EQ(cleanName(QString(70, QChar(0x00E9)).prepend(QString::fromUtf16(u"\U0001F600"))).size(), 2 + 59);
}

TEST(LibraryFolderRules, NamesClashOnlyWithFoldersBesideThem)
{
    const LibraryTree tree = sampleTree();
    // parent is the folder the name would stand in, and excluding is the folder being renamed,
    // whose own name must not count against it.
    struct Case {
        const char* name;
        std::optional<QString> parent;
        QString candidate;
        std::optional<QString> excluding;
        bool taken;
    };
    const Case cases[] = {
        {"a rename to another case of its own name", std::nullopt, "biology", "bio", false},
        {"another case beside it", std::nullopt, "BIOLOGY", std::nullopt, true},
        {"the same name in a folder without it", "chem", "Biology", std::nullopt, false},
        {"an unknown parent means the top level", "nowhere", "chemistry", std::nullopt, true},
        {"accents count", "chem", QString::fromUtf16(u"\u00D3rganic"), std::nullopt, false},
        {"a subject of that name is no clash", std::nullopt, "Math", std::nullopt, false},
        {"inside a folder", "chem", "ORGANIC", std::nullopt, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNameTaken(tree, c.parent, c.candidate, c.excluding), c.taken) << c.name;

    // The stored name spells its first letter as E with a combining accent, the candidate as one
    // small accented letter. They clash, so the comparison sees through both the spelling and the
    // case, while a plain E remains a different letter.
    const LibraryTree accented = LibraryTreeModel::buildTree({folder("e", QString::fromUtf16(u"E\u0301tudes"))}, {});
    EXPECT_TRUE(isNameTaken(accented, std::nullopt, QString::fromUtf16(u"\u00E9tudes"), std::nullopt));
    EXPECT_FALSE(isNameTaken(accented, std::nullopt, "Etudes", std::nullopt));
}

TEST(LibraryFolderRules, AFailedWriteSaysWhyWhenTheCodeTellsIt)
{
    const QString failed = "Couldn't save that change. Try again.";
    // The sentence about a taken name needs both the code and a name to quote. With either one
    // absent, and for codes without a sentence of their own, the general one is used.
    const std::tuple<std::optional<LibraryErrorCode>, std::optional<QString>, QString> cases[] = {
        {LibraryErrorCode::folderDepth, "Notes", "Folders go 3 levels deep."},
        {LibraryErrorCode::folderNameTaken, "Notes", QString::fromUtf16(u"There's already a folder named \u201CNotes\u201D here.")},
        {LibraryErrorCode::folderNameTaken, std::nullopt, failed},
        {LibraryErrorCode::folderCycle, "Notes", failed},
        {LibraryErrorCode::unavailable, std::nullopt, failed},
        {std::nullopt, "Notes", failed},
    };
    for (const auto& [code, name, sentence] : cases)
        EXPECT_EQ(writeFailureMessage(code, name), sentence);
}

TEST(LibraryFolderRules, TheEditorStandsWhereTheFolderIsOrGoes)
{
    const LibraryTree tree = sampleTree();
    // The rows on screen with Biology open and Chemistry closed. Organic is in the tree but has no
    // row, which gives the off-screen cases their folder.
    const QList<LibraryRow> rows{row(LibraryRow::Kind::folder, "bio", 1), row(LibraryRow::Kind::subject, "s2", 2),
                                 row(LibraryRow::Kind::folder, "chem", 1)};
    // Writes an editor as its depth and initial text, so editor@1:Chemistry is a rename at the top
    // level and editor@2: is a new folder, still blank, one level down.
    const auto ids = [](const QList<LibraryListItem>& items) {
        QStringList out;
        for (const LibraryListItem& item : items)
            out << (item.kind == LibraryListItem::Kind::editor ? QStringLiteral("editor@%1:%2").arg(item.depth).arg(item.initial) : item.id());
        return out;
    };
    struct Case {
        const char* name;
        std::optional<LibraryFolderEditing> editing;
        QStringList expected;
    };
    // A new folder's editor stands one level below its parent even when the parent has no row:
    // Organic is at depth 2, so its editor has depth 3. A rename without a row to replace shows no
    // editor at all.
    const Case cases[] = {
        {"none", std::nullopt, {"folder:bio", "subject:s2", "folder:chem"}},
        {"a rename replaces the row", LibraryFolderEditing::rename("chem"), {"folder:bio", "subject:s2", "editor@1:Chemistry"}},
        {"a rename of a folder off screen", LibraryFolderEditing::rename("org"), {"folder:bio", "subject:s2", "folder:chem"}},
        {"a new folder first under its parent", LibraryFolderEditing::newFolder("bio"),
         {"folder:bio", "editor@2:", "subject:s2", "folder:chem"}},
        {"a parent off screen puts it first", LibraryFolderEditing::newFolder("org"),
         {"editor@3:", "folder:bio", "subject:s2", "folder:chem"}},
        {"at the top level", LibraryFolderEditing::newFolder(std::nullopt), {"editor@1:", "folder:bio", "subject:s2", "folder:chem"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(listItems(rows, c.editing, tree.folders)), c.expected) << c.name;
    // The id is the same for every editor, whatever its depth or text, while equality takes the
    // depth into account.
    EXPECT_EQ(LibraryListItem::editor(1, "a").id(), "editor");
    EXPECT_NE(LibraryListItem::editor(1, "a"), LibraryListItem::editor(2, "a"));
    EXPECT_NE(LibraryListItem::ofRow(rows[0]), LibraryListItem::editor(1, ""));
}

TEST(LibraryFolderRules, ReorderGroupsGoDepthFirstAndSkipEmptyOnes)
{
    const auto groupIds = [](const LibraryTree& tree) {
        QStringList ids;
        for (const LibraryReorderGroup& group : reorderGroups(tree))
            ids << group.id;
        return ids;
    };
    EXPECT_EQ(groupIds(LibraryTree::empty()), QStringList{});
    EXPECT_EQ(groupIds(LibraryTreeModel::buildTree({}, {subject("s", "S")})), QStringList{"unfiled"});
    // The folder is listed in the top group but holds nothing, so it gets no group of its own.
    EXPECT_EQ(groupIds(LibraryTreeModel::buildTree({folder("e", "Empty")}, {})), QStringList{"top"});
    const LibraryTree tree = LibraryTreeModel::buildTree(
        {folder("a", "A", std::nullopt, 1), folder("a1", "A1", "a"), folder("b", "B", std::nullopt, 2)},
        {subject("s1", "In A1", "a1"), subject("s2", "In B", "b"), subject("s3", "Loose")});
    // A folder's group is followed by those of its subfolders before the next sibling's: a, a1,
    // then b. Loose subjects come last, as unfiled.
    EXPECT_EQ(groupIds(tree), (QStringList{"top", "folder:a", "folder:a1", "folder:b", "unfiled"}));
    EXPECT_EQ(reorderGroups(tree)[1], (LibraryReorderGroup{"folder:a", "a", {"a1"}, {}}));
}

TEST(LibraryFolderRules, ADropSettlesOnePlaceEarlierWhenItMovesDown)
{
    // The target is a gap counted while the item is still in the list. Moving from 2 to gap 5
    // takes the item out first, so it settles at 4; moving up from 4 to 1 shifts nothing. The gaps
    // just before and just after the item, 2 and 3 for item 2, leave it where it is and give no
    // index.
    const std::tuple<qint64, qint64, std::optional<qint64>> cases[] = {
        {2, 2, std::nullopt}, {2, 3, std::nullopt}, {2, 5, 4}, {4, 1, 1}, {0, 1, std::nullopt}, {3, 0, 0}};
    for (const auto& [from, to, settled] : cases)
        EXPECT_EQ(settledIndex(from, to), settled) << from << "->" << to;
}

TEST(LibraryFolderRules, NoticesAndStatusesCompareAsTheyShould)
{
    EXPECT_EQ(movedUpText("Cells", 1, 5), "Moved Cells up. Position 1 of 5.");
    EXPECT_EQ(movedDownText("Cells", 4, 5), "Moved Cells down. Position 4 of 5.");
    EXPECT_EQ(deletedText("Chemistry"), QString::fromUtf16(u"Folder \u201CChemistry\u201D deleted. Its subjects moved up a level."));
    // Two notices with the same words are still different ones, so repeating a message counts as
    // news.
    EXPECT_NE(LibraryNotice("Same", true), LibraryNotice("Same", true));
    using Status = LibraryFileStatus;
    EXPECT_EQ(Status::gettingReady(40), Status::gettingReady(40));
    // The number is part of the comparison, not just the kind.
    EXPECT_NE(Status::gettingReady(40), Status::gettingReady(41));
    EXPECT_NE(Status::gettingReady(40), Status::of(Status::Kind::needsAttention));
    EXPECT_EQ(Status::of(Status::Kind::suspended), Status::of(Status::Kind::suspended));
}
