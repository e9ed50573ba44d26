/*
 * Checks how a library tree becomes a list of navigation rows, how a search narrows that list, how
 * folds decide what is open and which notice explains a list without rows. The search text becomes
 * an optional set of subject ids, and a set of that kind goes to both rows and notice. An absent
 * set means no search is on, while an empty one means a search that found nothing.
 */
#include "SorvelDomain/Library/LibraryNavigation.h"

#include <gtest/gtest.h>

using namespace sorvel;
namespace nav = sorvel::LibraryNavModel;

namespace {

LibraryFolder folder(const char* id, std::optional<QString> parent, const char* name)
{
    return {.id = id, .name = name, .parentId = std::move(parent), .order = 0, .createdAt = std::nullopt};
}

LibrarySetInput subject(const char* id, const char* name, std::optional<QString> folderId = std::nullopt)
{
    return {.id = id, .name = name, .libraryFolderId = std::move(folderId)};
}

// Sciences holds Biology (s1 "Cells") and s2 "Physics"; Empty holds nothing; s3 "Élève" and s4 "Art"
// are unfiled.
LibraryTree sampleTree()
{
    return LibraryTreeModel::buildTree(
        {folder("sci", std::nullopt, "Sciences"), folder("bio", "sci", "Biology"), folder("empty", std::nullopt, "Empty")},
        {subject("s1", "Cells", "bio"), subject("s2", "Physics", "sci"), subject("s3", "Élève"), subject("s4", "Art")});
}

// A row is written as key@depth with a trailing dash when it is closed, so a folded top folder
// reads folder:sci@0-. Subject rows count as open even under a predicate that folds everything.
QList<QString> keys(const QList<LibraryNavRow>& rows)
{
    QList<QString> out;
    for (const LibraryNavRow& row : rows)
        out.append(row.key + QLatin1Char('@') + QString::number(row.depth) + (row.isOpen ? "" : "-"));
    return out;
}

// The predicate answers whether a key is folded, so false leaves everything open.
const auto nothingFolded = [](const QString&) { return false; };

TEST(LibraryNavModel, RowsFollowFoldsAndSearch)
{
    const LibraryTree tree = sampleTree();
    // Subfolders come before a folder's own subjects: bio and its s1 precede s2.
    EXPECT_EQ(keys(nav::rows(tree, std::nullopt, nothingFolded)),
              (QList<QString>{"folder:empty@0", "folder:sci@0", "folder:bio@1", "subject:s1@2", "subject:s2@1",
                              "unfiled@0", "subject:s3@1", "subject:s4@1"}));
    EXPECT_EQ(keys(nav::rows(tree, std::nullopt, [](const QString& key) { return key != "folder:empty"; })),
              (QList<QString>{"folder:empty@0", "folder:sci@0-", "unfiled@0-"}));

    struct Case {
        const char* search;
        std::optional<QSet<QString>> matches;
        QList<QString> rows;
    };
    // A matching folder name brings in the subjects beneath it. "é" is compared as a plain e, so
    // it finds s1 through Cells, s2 through Sciences and s3 through Élève. Empty matches too, but
    // holds no subject id to return and so gets no row.
    const Case cases[] = {
        {" \n", std::nullopt, keys(nav::rows(tree, std::nullopt, nothingFolded))},
        {"ELE", QSet<QString>{"s3"}, {"unfiled@0", "subject:s3@1"}},
        {"é", QSet<QString>{"s3", "s1", "s2"}, {"folder:sci@0", "folder:bio@1", "subject:s1@2", "subject:s2@1", "unfiled@0", "subject:s3@1"}},
        {"scien", QSet<QString>{"s1", "s2"}, {"folder:sci@0", "folder:bio@1", "subject:s1@2", "subject:s2@1"}},
        {"empty", QSet<QString>{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const auto matches = nav::matchingSubjectIds(tree, QString::fromUtf8(c.search));
        EXPECT_EQ(matches, c.matches);
        // While searching the folds are never asked: everything shown is open.
        EXPECT_EQ(keys(nav::rows(tree, matches, matches ? [](const QString&) { return true; } : nothingFolded)), c.rows);
    }

    // Without folders, unfiled subjects are top-level rows and there is no group.
    const LibraryTree flat = LibraryTreeModel::buildTree({}, {subject("a", "A"), subject("b", "B")});
    EXPECT_EQ(keys(nav::rows(flat, std::nullopt, [](const QString&) { return true; })),
              (QList<QString>{"subject:a@0", "subject:b@0"}));
    // Ids the maps lack give no row.
    LibraryTree broken = tree;
    broken.rootFolderIds.prepend("ghost");
    broken.unfiledIds.append("ghost");
    EXPECT_EQ(nav::rows(broken, std::nullopt, nothingFolded), nav::rows(tree, std::nullopt, nothingFolded));
}

TEST(LibraryNavModel, FoldsOpenThePathUntilTouched)
{
    const LibraryTree tree = sampleTree();
    // The path runs from the innermost holder outward and leaves out the subject itself.
    EXPECT_EQ(nav::currentPath(tree, "s1"), (QList<QString>{"folder:bio", "folder:sci"}));
    EXPECT_EQ(nav::currentPath(tree, "s3"), QList<QString>{"unfiled"});
    EXPECT_TRUE(nav::currentPath(tree, "ghost").isEmpty());
    EXPECT_TRUE(nav::currentPath(tree, std::nullopt).isEmpty());

    // folder:sci is stored as folded yet reads as open, because the current path overrides the
    // stored set. toggle has to reverse what isFolded reports: merely removing the stored key
    // would leave the folder open after the first toggle.
    LibraryNavFolds folds{.folded = {"folder:sci"}, .currentPath = {"folder:bio", "folder:sci"}};
    EXPECT_FALSE(folds.isFolded("folder:sci"));
    folds.toggle("folder:sci");
    EXPECT_TRUE(folds.isFolded("folder:sci"));
    folds.toggle("folder:sci");
    EXPECT_FALSE(folds.isFolded("folder:sci"));
    EXPECT_FALSE(folds.folded.contains("folder:sci"));
    EXPECT_FALSE(folds.isFolded("folder:empty"));
    folds.toggle("folder:empty");
    EXPECT_TRUE(folds.isFolded("folder:empty"));
}

TEST(LibraryNavModel, NoticeSaysWhyThereAreNoRows)
{
    const LibraryTree tree = sampleTree();
    const LibraryTree foldersOnly = LibraryTreeModel::buildTree({folder("f", std::nullopt, "F")}, {});
    using Notice = std::optional<LibraryNavNotice>;
    const LibraryNavNotice loading{LibraryNavNotice::Kind::loading, {}};
    const LibraryNavNotice empty{LibraryNavNotice::Kind::empty, {}};
    const LibraryNavNotice noMatches{LibraryNavNotice::Kind::noMatches, {}};
    // The failure comes first: the empty match set passed here would by itself give noMatches, as
    // it does two checks below.
    EXPECT_EQ(nav::notice(tree, true, QString("Offline."), QSet<QString>{}), Notice(LibraryNavNotice::failed("Offline.")));
    EXPECT_EQ(nav::notice(LibraryTree::empty(), false, std::nullopt, std::nullopt), Notice(loading));
    EXPECT_EQ(nav::notice(tree, true, std::nullopt, QSet<QString>{}), Notice(noMatches));
    // Before loading ends, folders without subjects give no notice; once it has ended, the same
    // tree counts as empty.
    EXPECT_EQ(nav::notice(foldersOnly, false, std::nullopt, std::nullopt), Notice());
    EXPECT_EQ(nav::notice(foldersOnly, true, std::nullopt, std::nullopt), Notice(empty));
    EXPECT_EQ(nav::notice(tree, true, std::nullopt, QSet<QString>{"s1"}), Notice());
    EXPECT_NE(LibraryNavNotice::failed("a"), LibraryNavNotice::failed("b"));
}

} // namespace
