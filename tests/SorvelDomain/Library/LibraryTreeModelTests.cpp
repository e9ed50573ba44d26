/*
 * Pins the rules by which flat lists of folders and subjects become a tree, and the text folding
 * used for search. Most tests build a small tree with buildTree and pass it on to row listing,
 * search, placement or reordering, while deletePreview works on the flat lists themselves. The
 * keys and open sets that search returns serve visibleRows as its filter and its fold state. Two
 * tests draw seeded random input: one checks the shape of the tree over many folder lists, the
 * other compares foldedForSearch with a separate computation through ICU.
 */
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Library/LibraryRules.h"
#include "SorvelDomain/Library/LibraryTree.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <random>

using namespace sorvel;
namespace library_tree_model_tests {

namespace model = sorvel::LibraryTreeModel;

namespace {

// The name falls back to the id, so tests that compare whole folders need to state only the id,
// parent and order.
LibraryFolder folder(const char* id, std::optional<QString> parent = std::nullopt, double order = 0,
                     std::optional<qint64> createdMs = std::nullopt, const char* name = nullptr)
{
    return {.id = id, .name = name ? name : id, .parentId = std::move(parent), .order = order,
            .createdAt = createdMs ? std::optional(QDateTime::fromMSecsSinceEpoch(*createdMs, Qt::UTC))
                                   : std::nullopt};
}

LibrarySetInput subject(const char* id, std::optional<QString> folderId = std::nullopt,
                        std::optional<double> order = std::nullopt, std::optional<qint64> createdMs = std::nullopt)
{
    LibrarySetInput set{.id = id, .name = id, .libraryFolderId = std::move(folderId), .libraryOrder = order};
    if (createdMs)
        set.createdAt = QDateTime::fromMSecsSinceEpoch(*createdMs, Qt::UTC);
    return set;
}

LibraryFileEntry entry(const char* hash, const char* name = "notes.pdf")
{
    LibraryFileEntry e;
    e.hash = hash;
    e.fileName = name;
    return e;
}

QList<QString> keys(const QList<LibraryRow>& rows)
{
    QList<QString> out;
    for (const LibraryRow& row : rows)
        out.append(row.key);
    return out;
}

// Here the predicate answers whether a key is open, the reverse of the one nav::rows takes, where
// true means folded.
const auto allOpen = [](const QString&) { return true; };

TEST(LibraryTreeModel, FoldersNestByParentAndLoseBrokenOrLoopingParents)
{
    // Siblings sort by order, then by creation time with undated ones first, so b precedes a at
    // order 1. A missing parent or the folder itself as parent is dropped, and so are both links
    // of the x and y loop, which makes all four of these roots. z only hangs below the loop: it
    // keeps x as its parent and lands at depth 2.
    const LibraryTree tree = model::buildTree(
        {folder("b", std::nullopt, 1), folder("a", std::nullopt, 1, 5), folder("c", "a"), folder("d", "c"),
         folder("orphan", "gone"), folder("self", "self"), folder("x", "y"), folder("y", "x"), folder("z", "x", -1),
         folder("a", std::nullopt, 9)},
        {subject("s1", "d"), subject("s2", "nowhere")});
    EXPECT_EQ(tree.rootFolderIds, (QList<QString>{"orphan", "self", "x", "y", "b", "a"}));
    EXPECT_EQ(tree.folders["a"].folderIds, QList<QString>{"c"});
    EXPECT_EQ(tree.folders["a"].order, 1); // the duplicate that sorts first
    EXPECT_EQ(tree.folders["d"].depth, 3);
    EXPECT_EQ(tree.folders["z"].parentId, "x"); // below a loop, not on it
    EXPECT_EQ(tree.folders["z"].depth, 2);
    EXPECT_FALSE(tree.folders["x"].parentId);
    EXPECT_EQ(tree.folders["d"].subjectIds, QList<QString>{"s1"});
    EXPECT_EQ(tree.unfiledIds, QList<QString>{"s2"});
    EXPECT_FALSE(tree.subjects["s2"].folderId);
    EXPECT_EQ(model::buildTree({}, {}), LibraryTree::empty());
    // Ids differ by case, so A is a separate folder inside a. Subjects of nested folders come
    // before the folder's own, hence s2 ahead of s1.
    EXPECT_EQ(model::subjectIdsUnder("a", model::buildTree({folder("a"), folder("A", "a")}, {subject("s1", "a"), subject("s2", "A")})),
              (QList<QString>{"s2", "s1"}));
}

TEST(LibraryTreeModel, SubjectsUnplacedFirstNewestFirstThenByOrder)
{
    LibrarySetInput deleted = subject("deleted");
    deleted.deletionId = "del";
    LibrarySetInput kept = subject("kept", std::nullopt, std::nullopt, 1);
    kept.deletionId = "";
    LibrarySetInput preview = subject("preview");
    preview.isPreview = true;
    // A subject without a finite order counts as unplaced, which is why nan and inf sort by date
    // among those with no order at all. inf and new share the time 20 and fall back to the id, as
    // p1a and p1b do at order 1. undated comes after kept, whose time is 1.
    const LibraryTree tree = model::buildTree(
        {}, {subject("p2", std::nullopt, 2), subject("p1b", std::nullopt, 1), subject("p1a", std::nullopt, 1),
             subject("old", std::nullopt, std::nullopt, 10), subject("new", std::nullopt, std::nullopt, 20),
             subject("nan", std::nullopt, std::nan(""), 15), subject("inf", std::nullopt, INFINITY, 20),
             subject("undated"), deleted, kept, preview});
    EXPECT_EQ(tree.unfiledIds,
              (QList<QString>{"inf", "new", "nan", "old", "kept", "undated", "p1a", "p1b", "p2"}));
    EXPECT_FALSE(tree.subjects.contains("deleted"));
    EXPECT_FALSE(tree.subjects.contains("preview"));
    EXPECT_FALSE(tree.subjects["nan"].libraryOrder);
}

TEST(LibraryTreeModel, LibraryListsStudyDocumentsOnly)
{
    auto with = [](auto change) {
        LibraryFileEntry e = entry("h1");
        change(e);
        return e;
    };
    // An explicit visibility decides before the highlight rule does. The kind must match exactly,
    // while the .apkg suffix is found despite capitals and a trailing space. Derived text is left
    // out only if its source is another file: " h1 " trimmed equals the entry's own hash, so that
    // one stays, and a derived PDF stays as well.
    const struct {
        const char* name;
        LibraryFileEntry entry;
        bool shown;
    } cases[] = {
        {"plain", entry("h1"), true},
        {"no hash", entry(""), false},
        {"deck suffix in capitals and a space", entry("h1", "Deck.APKG "), false},
        {"deck kind", with([](auto& e) { e.kind = "deck"; }), false},
        {"Deck kind is another word", with([](auto& e) { e.kind = "Deck"; }), true},
        {"hidden", with([](auto& e) { e.documentLibraryVisibility = "hidden"; }), false},
        {"visible highlight", with([](auto& e) { e.documentLibraryVisibility = "visible"; e.sourceKind = "highlight_selection"; }), true},
        {"highlight", with([](auto& e) { e.sourceKind = "highlight_selection"; }), false},
        {"derived text", with([](auto& e) { e.sourceFileHash = "h0"; e.contentType = " Text/Plain"; }), false},
        {"derived pdf", with([](auto& e) { e.sourceFileHash = "h0"; e.contentType = "application/pdf"; }), true},
        {"derived from itself", with([](auto& e) { e.sourceFileHash = " h1 "; e.contentType = "text/plain"; }), true},
        {"blank source", with([](auto& e) { e.sourceFileHash = "  "; e.contentType = "text/plain"; }), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::showsInLibrary(c.entry), c.shown) << c.name;

    LibrarySetInput set = subject("s1");
    set.files = {entry("hb"), entry("ha"), entry("deck", "x.apkg")};
    // Files run from the oldest upload to the newest, so a date on hb puts it behind the undated
    // ha. The .apkg entry never reaches the tree, which leaves two files.
    set.files[0].uploadDate = QDateTime::fromMSecsSinceEpoch(5, Qt::UTC);
    const LibraryTree tree = model::buildTree({}, {set});
    ASSERT_EQ(tree.subjects["s1"].files.size(), 2);
    EXPECT_EQ(tree.subjects["s1"].files[0].id(), "file:s1:ha"); // no upload date counts as 0
}

TEST(LibraryTreeModel, RowsFollowFoldsAndFilters)
{
    LibrarySetInput inner = subject("s1", "a");
    inner.files = {entry("h1")};
    LibrarySetInput loose = subject("s2");
    loose.files = {entry("h2")};
    const LibraryTree tree = model::buildTree({folder("a"), folder("b", "a")}, {inner, loose});
    EXPECT_EQ(keys(model::visibleRows(tree, allOpen)),
              (QList<QString>{"folder:a", "folder:b", "subject:s1", "file:s1:h1", "unfiled", "subject:s2", "file:s2:h2"}));
    const auto rows = model::visibleRows(tree, allOpen);
    EXPECT_EQ(rows[3], (LibraryRow{LibraryRow::Kind::file, "file:s1:h1", 3, "s1", "h1"}));
    EXPECT_EQ(rows[4], (LibraryRow{LibraryRow::Kind::unfiled, "unfiled", 0, "unfiled", std::nullopt}));
    EXPECT_EQ(rows[6].depth, 2);
    // With everything closed only the top rows remain: b, the subjects and their files depend on
    // an open row above them.
    EXPECT_EQ(keys(model::visibleRows(tree, [](const QString&) { return false; })), (QList<QString>{"folder:a", "unfiled"}));
    // A file key alone shows nothing; the search adds what leads to it.
    EXPECT_TRUE(model::visibleRows(tree, allOpen, QSet<QString>{"file:s1:h1"}).isEmpty());
    EXPECT_EQ(keys(model::visibleRows(tree, allOpen, QSet<QString>{"file:s1:h1", "subject:s1", "folder:a"})),
              (QList<QString>{"folder:a", "subject:s1", "file:s1:h1"}));
    // The unfiled group has a row only when it holds a subject.
    EXPECT_EQ(keys(model::visibleRows(model::buildTree({folder("a")}, {}), allOpen)), QList<QString>{"folder:a"});
}

TEST(LibraryTreeModel, SearchShowsMatchesAndOpensTheWayToThem)
{
    LibrarySetInput filed = subject("s1", "b");
    filed.name = "Cytology";
    filed.files = {entry("h1", "Mitosis.pdf")};
    LibrarySetInput loose = subject("s2");
    loose.name = "History";
    loose.files = {entry("h2", "Élève notes.pdf")};
    const LibraryTree tree = model::buildTree({folder("a", std::nullopt, 0, std::nullopt, "École"), folder("b", "a", 0, std::nullopt, "Bio")},
                                              {filed, loose});
    struct Case {
        const char* query;
        QSet<QString> keys;
        QSet<QString> open;
    };
    // keys holds the matches and everything above them; open holds only what lies above a match.
    // "mitosis" finds a file, so its subject and both folders open, whereas "ecole" finds a folder
    // that itself stays closed and brings in none of its contents. "é" finds École as well as the
    // file, so folder:a is listed without being opened.
    const Case cases[] = {
        {"  ecole\n", {"folder:a"}, {}},
        {"ÉCOLE", {"folder:a"}, {}},
        {"bio", {"folder:b", "folder:a"}, {"folder:a"}},
        {"cyto", {"subject:s1", "folder:b", "folder:a"}, {"folder:b", "folder:a"}},
        {"mitosis", {"file:s1:h1", "subject:s1", "folder:b", "folder:a"}, {"subject:s1", "folder:b", "folder:a"}},
        {"ELE", {"file:s2:h2", "subject:s2", "unfiled"}, {"subject:s2", "unfiled"}},
        {"é", {"file:s2:h2", "subject:s2", "unfiled", "folder:a"}, {"subject:s2", "unfiled"}},
        {"zzz", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto found = model::search(QString::fromUtf8(c.query), tree.folders, tree.subjects);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->keys, c.keys);
        EXPECT_EQ(found->open, c.open);
    }
    // A blank query returns no result at all, unlike "zzz", which returns a result with two empty
    // sets.
    EXPECT_FALSE(model::search(" \n\t", tree.folders, tree.subjects));
    const auto mitosis = model::search("mitosis", tree.folders, tree.subjects);
    EXPECT_EQ(keys(model::visibleRows(tree, [&](const QString& k) { return mitosis->open.contains(k); }, mitosis->keys)),
              (QList<QString>{"folder:a", "folder:b", "subject:s1", "file:s1:h1"}));
    // The chain starts with the folder itself and climbs to its root.
    EXPECT_EQ(model::folderKeyChain("b", tree.folders), (QList<QString>{"folder:b", "folder:a"}));
    EXPECT_TRUE(model::folderKeyChain("gone", tree.folders).isEmpty());
}

// Random folder lists with duplicate ids, self parents and mutual parents: the tree lists every
// folder once, its depths follow its parents, and no parent chain loops.
TEST(LibraryTreeModel, RandomFolderListsGiveATree)
{
    // The fixed seed repeats the same lists on each run, so a failing round can be reproduced.
    std::mt19937 random(7402);
    for (int round = 0; round < 400; ++round) {
        QList<LibraryFolder> folders;
        QList<LibrarySetInput> sets;
        const int count = int(random() % 12);
        for (int i = 0; i < count; ++i) {
            // Folder ids run from f0 to f7 but parents up to f8, so f8 always names a folder that
            // does not exist. Up to 11 folders share 8 ids, which makes duplicates frequent, and
            // about one folder in four gets no parent.
            const QString id = QStringLiteral("f%1").arg(random() % 8);
            std::optional<QString> parent;
            if (random() % 4)
                parent = QStringLiteral("f%1").arg(random() % 9);
            // The pointer from toUtf8 lasts only until the end of this statement; that is enough
            // because the helper builds its own QString from it.
            folders.append(folder(id.toUtf8().constData(), parent, double(random() % 3)));
            sets.append(subject(QStringLiteral("s%1").arg(i).toUtf8().constData(), QStringLiteral("f%1").arg(random() % 9)));
        }
        const LibraryTree tree = model::buildTree(folders, sets);
        QList<QString> listed = tree.rootFolderIds;
        for (const LibraryFolderNode& node : tree.folders)
            listed += node.folderIds;
        std::sort(listed.begin(), listed.end());
        // The map's keys are unique and ascending, so after the sort a folder that is missing or
        // listed under two parents breaks the equality.
        EXPECT_EQ(listed, tree.folders.keys());
        QList<QString> subjects = tree.unfiledIds;
        for (const LibraryFolderNode& node : tree.folders) {
            subjects += node.subjectIds;
            EXPECT_EQ(node.depth, node.parentId ? tree.folders[*node.parentId].depth + 1 : 1);
            // A root has depth 1 and a chain of one key; each level below adds one to both.
            EXPECT_EQ(node.depth, model::folderKeyChain(node.id, tree.folders).size()); // ends at a root
        }
        // Subjects that point at an unknown folder must turn up as unfiled, so none may be lost or
        // counted twice.
        EXPECT_EQ(subjects.size(), sets.size());
        // Input order does not matter.
        std::reverse(folders.begin(), folders.end());
        QMap<QString, LibraryFolder> unique;
        for (const LibraryFolder& f : folders)
            unique.insert(f.id, f);
        // The reversed list is compared only when no id repeats. Two entries with one id can tie
        // on order while naming different parents, and then which of them is kept may depend on
        // their position in the input.
        if (unique.size() == folders.size()) {
            EXPECT_EQ(model::buildTree(folders, sets), tree);
        }
    }
}

using Block = std::optional<LibraryMoveBlock>;

// top (depth 1) > mid (2) > low (3); side (1) > branch (2); subject s1 in mid, s2 unfiled.
LibraryTree sampleTree()
{
    // The orders 1 and 2 put top ahead of side. The move target checks rely on that, since they
    // compare blocks by position alone.
    return model::buildTree({folder("top", std::nullopt, 1), folder("mid", "top"), folder("low", "mid"),
                             folder("side", std::nullopt, 2), folder("branch", "side")},
                            {subject("s1", "mid"), subject("s2")});
}

QList<Block> blocks(const QList<LibraryMoveTarget>& targets)
{
    QList<Block> out;
    for (const LibraryMoveTarget& target : targets)
        out.append(target.block);
    return out;
}

TEST(LibraryTreeModel, PlacementsKeepFoldersThreeDeepAndLoopFree)
{
    const LibraryTree tree = sampleTree();
    const auto folderKind = LibraryItemKind::folder;
    EXPECT_TRUE(model::canCreateFolder(std::nullopt, LibraryTree::empty()));
    EXPECT_FALSE(model::canCreateFolder("gone", LibraryTree::empty()));
    // A new folder sits one level below its parent: under mid it gets depth 3, which is allowed,
    // and under low it would get 4.
    EXPECT_TRUE(model::canCreateFolder("mid", tree));
    EXPECT_FALSE(model::canCreateFolder("low", tree));
    EXPECT_EQ(model::subtreeHeight("top", tree), 3);
    EXPECT_EQ(model::subtreeHeight("side", tree), 2);

    // A folder fits when the parent's depth plus the height of the moved subtree, itself included,
    // is at most 3. Moving top into low breaks that limit too, with 3 + 3, yet the cycle is what
    // gets reported, so that check has to come before the depth check. Subjects add no level and
    // may go into low at depth 3.
    const struct {
        LibraryItemKind kind;
        const char* id;
        std::optional<QString> parent;
        std::optional<LibraryErrorCode> error;
    } cases[] = {
        {folderKind, "side", "top", std::nullopt},                 // 1 + 2
        {folderKind, "side", "mid", LibraryErrorCode::folderDepth}, // 2 + 2
        {folderKind, "top", "low", LibraryErrorCode::folderCycle},
        {folderKind, "top", "top", LibraryErrorCode::folderCycle},
        {folderKind, "mid", "gone", LibraryErrorCode::notFound},
        {folderKind, "gone", std::nullopt, LibraryErrorCode::notFound},
        {folderKind, "mid", "top", std::nullopt}, // where it is already
        {LibraryItemKind::subject, "s1", "low", std::nullopt},
        {LibraryItemKind::subject, "gone", std::nullopt, LibraryErrorCode::notFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::placementError(c.kind, c.id, c.parent, tree), c.error) << c.id << " to " << c.parent.value_or("top").toStdString();

    // Targets: top level, top, mid, low, side, branch.
    EXPECT_EQ(blocks(model::moveTargets(folderKind, "mid", tree)),
              (QList<Block>{std::nullopt, LibraryMoveBlock::hereNow, LibraryMoveBlock::thisFolder,
                            LibraryMoveBlock::insideThisFolder, std::nullopt, LibraryMoveBlock::tooDeep}));
    // top is three folders high and so fits only at the top level, where it is already; under side
    // it would reach 1 + 3 = 4. Its own descendants are reported as insideThisFolder rather than
    // tooDeep.
    EXPECT_EQ(blocks(model::moveTargets(folderKind, "top", tree)),
              (QList<Block>{LibraryMoveBlock::hereNow, LibraryMoveBlock::thisFolder, LibraryMoveBlock::insideThisFolder,
                            LibraryMoveBlock::insideThisFolder, LibraryMoveBlock::tooDeep, LibraryMoveBlock::tooDeep}));
    EXPECT_EQ(blocks(model::moveTargets(LibraryItemKind::subject, "s1", tree)),
              (QList<Block>{std::nullopt, std::nullopt, LibraryMoveBlock::hereNow, std::nullopt, std::nullopt, std::nullopt}));
    // Index 0 is the top level, so index 3 is low, the third folder in the list.
    EXPECT_EQ(model::moveTargets(LibraryItemKind::subject, "s1", tree)[3], (LibraryMoveTarget{"low", 3, std::nullopt}));
    EXPECT_EQ(fromRaw<LibraryMoveBlock>(u"too_deep"), LibraryMoveBlock::tooDeep);
    EXPECT_FALSE(fromRaw<LibraryMoveBlock>(u"TOO_DEEP"));
}

TEST(LibraryTreeModel, ReorderMovesOnePlaceWithinTheSiblings)
{
    const LibraryTree tree = model::buildTree({folder("a", std::nullopt, 1), folder("b", std::nullopt, 2), folder("c", std::nullopt, 3)},
                                              {subject("s1", "b", 1), subject("s2", "b", 2)});
    using Reorder = std::optional<LibraryReorder>;
    const auto folderKind = LibraryItemKind::folder;
    EXPECT_EQ(model::reorder(folderKind, "a", -1, tree), Reorder());
    // The three numbers agree with the new index, the same place counted from one and the number
    // of siblings: a goes to index 1, place 2 of 3. Below, s2 goes to index 0, place 1 of 2 within
    // folder b.
    EXPECT_EQ(model::reorder(folderKind, "a", 1, tree), (Reorder(LibraryReorder{std::nullopt, 1, 2, 3})));
    EXPECT_EQ(model::reorder(folderKind, "c", 1, tree), Reorder());
    // Huge offsets must act like a step past the end. Cut to 32 bits, the smallest value would
    // turn into 0 and look like no move at all.
    EXPECT_EQ(model::reorder(folderKind, "c", std::numeric_limits<qint64>::min(), tree), Reorder());
    EXPECT_EQ(model::reorder(folderKind, "a", std::numeric_limits<qint64>::max(), tree), Reorder());
    EXPECT_EQ(model::reorder(LibraryItemKind::subject, "s2", -1, tree), (Reorder(LibraryReorder{"b", 0, 1, 2})));
    EXPECT_EQ(model::reorder(LibraryItemKind::subject, "gone", 1, tree), Reorder());
}

TEST(LibraryTreeModel, DeletePreviewMovesTheContentsUpOneLevel)
{
    // Deleting doomed hands its direct contents to its parent level, behind what is there already,
    // in steps of 1024. After keep2 at 2048, x gets 3072 and y 4096. deep and under stay inside x
    // and are not counted as moved. The remaining folders keep their input order, so x is at index
    // 2 once doomed is gone.
    const QList<LibraryFolder> folders{folder("keep1", std::nullopt, 1024), folder("doomed", std::nullopt, 1500),
                                       folder("keep2", std::nullopt, 2048), folder("x", "doomed", 5), folder("y", "doomed", 6),
                                       folder("deep", "x")};
    const QList<LibrarySetInput> sets{subject("in1", "doomed", 7), subject("in2", "doomed", 8), subject("loose"),
                                      subject("under", "x")};
    const auto preview = model::deletePreview(folders, sets, "doomed");
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->movedFolders, 2);
    EXPECT_EQ(preview->movedSubjects, 2);
    ASSERT_EQ(preview->folders.size(), 5);
    EXPECT_EQ(preview->folders[2], folder("x", std::nullopt, 3072));
    EXPECT_EQ(preview->folders[3].order, 4096);
    EXPECT_EQ(preview->folders[4], folders[5]);
    EXPECT_EQ(preview->sets[0].libraryFolderId, std::nullopt);
    // The only subject already at the top level, loose, has no order, so numbering starts from 0
    // and the first one moved gets 1024.
    EXPECT_EQ(preview->sets[0].libraryOrder, 1024);
    EXPECT_EQ(preview->sets[1].libraryOrder, 2048);
    EXPECT_EQ(preview->sets[3], sets[3]);

    // The step is counted from 0 when the highest sibling order is negative: kid joins r at -2 and
    // gets 1024, not 1022.
    const auto negative = model::deletePreview({folder("p", std::nullopt, -5), folder("q", "p", -3), folder("r", "p", -2), folder("kid", "q")},
                                               {}, "q");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->folders[2], folder("kid", "p", 1024));
    EXPECT_FALSE(model::deletePreview(folders, sets, "gone"));
}

TEST(LibraryTreeModel, BadgePrefersDueReviewsOverTodaysItems)
{
    // A due count of 0 gives way to today's count, and with neither above 0 there is no badge.
    EXPECT_EQ(model::badge(0, 3), LibraryBadge::today(3));
    EXPECT_EQ(model::badge(120, 3), LibraryBadge::due(120, true));
    EXPECT_EQ(model::badge(99, std::nullopt), LibraryBadge::due(99, false));
    EXPECT_EQ(model::badge(std::nullopt, 0), std::nullopt);
    EXPECT_NE(LibraryBadge::due(5, false), LibraryBadge::today(5));

    // This is one minute into hour 500000 since the epoch. The running hour counts in full and
    // later ones not at all: 2 + 3 + 4 = 9, without the 50 of hour 500001.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(3'600'000LL * 500'000 + 60'000, Qt::UTC);
    const LibraryReviewSummary summary{.schemaVersion = 1, .startedNoDue = 2,
                                       .reviewDueByEpochHour = {{"499999", 3}, {"500000", 4}, {"500001", 50}}};
    EXPECT_EQ(model::dueCount(summary, now), 9);
    EXPECT_EQ(model::dueCount(std::nullopt, now), std::nullopt);
    // A summary that is stale or of another schema version gives no count rather than 0, just like
    // a missing one.
    LibraryReviewSummary stale = summary;
    stale.needsRecompute = true;
    EXPECT_EQ(model::dueCount(stale, now), std::nullopt);
    stale = summary;
    stale.schemaVersion = 2;
    EXPECT_EQ(model::dueCount(stale, now), std::nullopt);

    const auto of = [](PlanTaskStatusCase status) { return PlanTaskStatus::of(status); };
    EXPECT_EQ(model::todayCounts({{"a", of(PlanTaskStatusCase::todo)}, {"a", of(PlanTaskStatusCase::todo)},
                                  {"a", of(PlanTaskStatusCase::done)}, {"b", of(PlanTaskStatusCase::skipped)},
                                  {"c", PlanTaskStatus::fromRawText("later")}}),
              (QMap<QString, qint64>{{"a", 2}}));
}

// ICU's normalisation, mark categories and full lowercasing, step by step.
QString icuSearchKey(const QString& text)
{
    // ICU calls do nothing when handed a failed status, so it must start at zero, and one check at
    // the end covers both calls that take it.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size())), status);
    icu::UnicodeString kept;
    // moveIndex32 steps by whole code points; stepping by units would read a surrogate pair twice.
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        const int8_t type = u_charType(c);
        if (type != U_NON_SPACING_MARK && type != U_COMBINING_SPACING_MARK && type != U_ENCLOSING_MARK)
            kept.append(c);
    }
    kept.toLower(icu::Locale::getRoot());
    EXPECT_TRUE(U_SUCCESS(status));
    // The buffer need not end in a zero, so the length is passed along; QString copies the
    // characters before kept goes away.
    return QString(reinterpret_cast<const QChar*>(kept.getBuffer()), kept.length());
}

TEST(LibrarySearchKey, AgreesWithIcu)
{
    const std::u16string palette = u"aAzZ éÉèçÇÅåñÑüÜöÖßẞİıIΣσςΑΆǅǄﬁŉ\u0301\u0308\u0327\u20DD\u0903\u093F한글ḱ\U0001D400\U00010400\U0001F600 -";
    std::mt19937 random(7403);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int length = int(random() % 8);
        for (int i = 0; i < length; ++i) {
            // The pick is a UTF-16 unit, not a character. Landing on a low surrogate steps back to
            // its high half, and a high half then brings its low one along, so no half pair gets
            // into the text.
            std::size_t at = random() % palette.size();
            if (QChar::isLowSurrogate(palette[at]))
                --at;
            text += QChar(palette[at]);
            if (QChar::isHighSurrogate(palette[at]))
                text += QChar(palette[at + 1]);
        }
        // A local variable named text does not hide the namespace here, because lookup before ::
        // skips variables.
        ASSERT_EQ(text::foldedForSearch(text), icuSearchKey(text)) << text.toStdString();
    }
    // Every ASCII unit, which takes the short way round.
    QString ascii;
    // Units are appended one by one since the range starts at 0, which would end a C string at
    // once.
    for (char16_t unit = 0; unit < 0x80; ++unit)
        ascii += QChar(unit);
    EXPECT_EQ(text::foldedForSearch(ascii), icuSearchKey(ascii));
    EXPECT_EQ(text::foldedForSearch(u"Cell DIVISION 3.4"), "cell division 3.4");
    // Every character of the first plane alone and a sample of the others, each beside a capital
    // sigma and in the middle of a word, where the lower case depends on the neighbours.
    for (char32_t scalar = 0x80; scalar <= 0x10FFFF; scalar += scalar < 0x10000 ? 1 : 13) {
        // Surrogate values are not characters by themselves and cannot be encoded alone.
        if (QChar::isSurrogate(scalar))
            continue;
        const QString alone = QString::fromUcs4(&scalar, 1);
        // A capital sigma becomes ς after a letter at the end of a word and σ otherwise. In the
        // second text a letter or a mark between ΟΔΟ and Σ gives ς, while a space gives σ. In the
        // third, Σ stands before a space, so the tested character alone decides whether a word
        // ends there.
        for (const QString& text : {alone, QStringLiteral("ΟΔΟ") + alone + QStringLiteral("Σ"), alone + QStringLiteral("Σ a")}) {
            ASSERT_EQ(text::foldedForSearch(text), icuSearchKey(text)) << std::hex << uint(scalar);
        }
    }
}

} // namespace

}  // namespace library_tree_model_tests
