/*
 * Drives the demo and the live library repositories through their public calls. The demo tests
 * build repositories over one store, one moves object and one hand-driven clock owned by the
 * fixture, so a second repository in the same test works on the same folders. After a change they
 * read the folders back from the store as id, parent and order and compare the whole list. The
 * live test queues HTTP replies at a local server instead, then checks the result or error they
 * become and the path that was asked for.
 */
#include "../APIs/ApiTestSupport.h"

#include "SorvelData/Repositories/LibraryRepositories.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The parts of a folder that placing can change, so one comparison covers a whole tree. Orders are
// compared exactly as doubles, which works here because they are whole multiples of 1024.
struct Placed {
    QString id;
    std::optional<QString> parentId;
    double order;
    bool operator==(const Placed&) const = default;
};

class DemoLibraryTest : public ::testing::Test {
protected:
    // Each call gives a new repository over the fixture's shared store; only the launch arguments
    // differ, and they decide which features it reports.
    DemoLibraryRepository demo(QStringList arguments = {})
    {
        return DemoLibraryRepository(arguments, store, moves, clock);
    }
    QList<Placed> folders() const
    {
        QList<Placed> placed;
        for (const LibraryFolder& folder : store->folders())
            placed.append({folder.id, folder.parentId, folder.order});
        return placed;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DemoLibraryStore> store = std::make_shared<DemoLibraryStore>();
    // Takes the clock in its initialiser, so it must stay declared below it: members are
    // initialised in declaration order.
    std::shared_ptr<DemoSubjectMoves> moves = std::make_shared<DemoSubjectMoves>(clock);
};

} // namespace

TEST_F(DemoLibraryTest, FoldersAreNumberedAndOrderedAfterTheirSiblings)
{
    auto library = demo();
    // The store already holds demo-folder at order 1024, so the first new folder gets number 2 and
    // order 1024 + 1024 = 2048.
    const LibraryWriteReply top = library.createFolder("History", std::nullopt);
    EXPECT_EQ(top.folderId, "demo-folder-2");
    EXPECT_TRUE(top.placements.isEmpty());
    EXPECT_EQ(top.library->folders.last().createdAt, clock->now());
    // The id number runs on across parents, but the order starts again at 1024 because this is the
    // first child of its parent.
    library.createFolder("Wars", QString("demo-folder-2"));
    EXPECT_EQ(folders(), (QList<Placed>{{"demo-folder", std::nullopt, 1024}, {"demo-folder-2", std::nullopt, 2048},
                                        {"demo-folder-3", "demo-folder-2", 1024}}));

    // Names are kept as given; an unknown id changes nothing.
    library.renameFolder("demo-folder", "  ");
    EXPECT_EQ(store->folders().first().name, "  ");
    EXPECT_EQ(library.renameFolder("nope", "x").library->folders, store->folders());

    const LibraryState state = library.fetchLibrary();
    EXPECT_EQ(state.maxDepth, 3);
    EXPECT_TRUE(state.bookMapPickers);
    EXPECT_FALSE(state.libraryHome);
    EXPECT_FALSE(state.libraryMoves);
    EXPECT_TRUE(demo({"-ui-testing-library-home"}).fetchLibrary().libraryHome);
}

TEST_F(DemoLibraryTest, PlacingAFolderRenumbersItsNewSiblings)
{
    auto library = demo();
    library.createFolder("A", std::nullopt); // demo-folder-2
    library.createFolder("B", std::nullopt); // demo-folder-3
    library.createFolder("C", QString("demo-folder-2"));

    // Moved into demo-folder-2 at the front; its other child follows.
    library.placeLibraryItem({LibraryItemKind::folder, "demo-folder", QString("demo-folder-2"), 0});
    // Placing at index 0 gives demo-folder 1024 and pushes demo-folder-4 from 1024 to 2048. The
    // level it left keeps its orders, 2048 and 3072, with a gap at the front. The list stays in
    // the store's sequence, not in placement order.
    EXPECT_EQ(folders(), (QList<Placed>{{"demo-folder", "demo-folder-2", 1024}, {"demo-folder-2", std::nullopt, 2048},
                                        {"demo-folder-3", std::nullopt, 3072}, {"demo-folder-4", "demo-folder-2", 2048}}));
    // A negative index is the front, one past the end is the end.
    library.placeLibraryItem({LibraryItemKind::folder, "demo-folder-3", std::nullopt, -3});
    library.placeLibraryItem({LibraryItemKind::folder, "demo-folder", std::nullopt, 99});
    // The first call makes demo-folder-3 the front at 1024, with demo-folder-2 at 2048; the second
    // appends demo-folder at 3072. The child left behind in demo-folder-2 keeps 2048.
    EXPECT_EQ(folders(), (QList<Placed>{{"demo-folder", std::nullopt, 3072}, {"demo-folder-2", std::nullopt, 2048},
                                        {"demo-folder-3", std::nullopt, 1024}, {"demo-folder-4", "demo-folder-2", 2048}}));

    // Subjects only take the next subject order.
    const auto first = library.placeLibraryItem({LibraryItemKind::subject, "s1", QString("demo-folder"), 0});
    // Index 0 has no effect here. The next subject gets 1001024 + 1024 = 1002048, although it goes
    // to the top level and names no index.
    EXPECT_EQ(first.placements, (QList<LibraryPlacement>{{"s1", QString("demo-folder"), 1001024}}));
    EXPECT_EQ(library.placeLibraryItem({LibraryItemKind::subject, "s1", std::nullopt, std::nullopt}).placements.first().order,
              1002048);
}

TEST_F(DemoLibraryTest, DeletingAFolderMovesItsChildrenUp)
{
    auto library = demo();
    library.createFolder("A", QString("demo-folder"));  // demo-folder-2, order 1024
    library.createFolder("B", QString("demo-folder-2")); // demo-folder-3
    library.createFolder("C", QString("demo-folder-2")); // demo-folder-4, order 2048
    library.deleteFolder("demo-folder-2");
    EXPECT_EQ(folders(), (QList<Placed>{{"demo-folder", std::nullopt, 1024}, {"demo-folder-3", "demo-folder", 1024},
                                        {"demo-folder-4", "demo-folder", 2048}}));
    const QList<Placed> before = folders();
    // An unknown id is no error: the reply names no folder and the list stays equal to the copy
    // taken before.
    EXPECT_FALSE(library.deleteFolder("nope").folderId);
    EXPECT_EQ(folders(), before);
}

TEST_F(DemoLibraryTest, MovesNeedTheirLaunchArgument)
{
    const SubjectMoveRequest request{SubjectMoveRequest::Kind::file("f1"), "demo-set-1", "Notes"};
    // Without the argument the preview answers with a refusal rather than throwing.
    EXPECT_EQ(demo().previewSubjectMove(request, "demo-set-2"), SubjectMovePreview::refused("not_found", std::nullopt));

    auto library = demo({"-ui-testing-card-moves"});
    EXPECT_TRUE(library.fetchLibrary().libraryMoves);
    const auto proposal = library.previewSubjectMove(request, "demo-set-2").proposal();
    ASSERT_TRUE(proposal);
    EXPECT_TRUE(proposal->proposalId.startsWith("ap_demomove"));
    const ChatActionDecisionResult confirmed = library.decideSubjectMove({proposal->proposalId, "confirm", std::nullopt, 1, "op-1"});
    EXPECT_EQ(confirmed.outcome, "applying");
    // The decision itself answers "applying"; reading the move afterwards already gives "applied".
    EXPECT_EQ(library.readSubjectMove(proposal->proposalId)->state, "applied");
    ASSERT_EQ(library.undoableSubjectMoves().size(), 1);
    // An unknown proposal is reported in the result's status when deciding, and as nothing when
    // reading.
    EXPECT_EQ(library.decideSubjectMove({"unknown", "confirm", std::nullopt, 1, "op-2"}).status, 404);
    EXPECT_EQ(library.readSubjectMove("unknown"), std::nullopt);
}

TEST(LiveLibraryRepository, ForwardsToTheLibraryApi)
{
    ApiServer h;
    LiveLibraryRepository live{LibraryAPI{h.service()}};
    // A 404 on reading the library counts as an empty library, while the 409 below becomes a typed
    // error.
    h.reply(404, "{}");
    EXPECT_EQ(live.fetchLibrary(), LibraryState::empty());
    h.reply(409, R"({"code":"folder_name_taken"})");
    EXPECT_EQ(expectThrow<LibraryError>([&] { live.createFolder("A", std::nullopt); }).code, LibraryErrorCode::folderNameTaken);
    EXPECT_EQ(h.last().target, "/api/library/folders");
    h.reply(404, "{}");
    EXPECT_EQ(live.readSubjectMove("p/1"), std::nullopt);
    // The slash in the id is percent-encoded, so the id stays one path segment.
    EXPECT_EQ(h.last().target, "/api/library/moves/p%2F1");
}
