/*
 * Runs folder creation, renaming, placement and deletion through the view model and checks both
 * what is sent and what the user is told. Each test loads a library with given(), acts through the
 * model, and compares the fake's recorded calls with the notice, the editor state and the
 * resulting tree. Calls are compared as strings in which a dash stands for no parent or no
 * position. A notice is either shown on screen or just spoken, and the tests check which.
 */
#include "LibraryFixture.h"
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The general sentence, expected when a failure has no more exact one.
const QString changeFailed = QStringLiteral("Couldn't save that change. Try again.");

QString taken(const QString& name) { return LibraryFolderRules::nameTakenText(name); }

class LibraryFoldersTest : public LibraryFixture {
protected:
    // Biology (holding Notes, which holds Deep), Chemistry (holding the subjects c1 to c5) and Arts
    // (holding Painting) at the top; History unfiled.
    void givenTheSample()
    {
        // The chemistry subjects have orders 1 to 5, so C3 stands at index 2, which the step
        // notices count from. Deep sits on the third level, the deepest allowed.
        given({folderNamed("bio", "Biology", std::nullopt, 1), folderNamed("notes", "Notes", "bio"), folderNamed("deep", "Deep", "notes"),
               folderNamed("chem", "Chemistry", std::nullopt, 2), folderNamed("arts", "Arts", std::nullopt, 3),
               folderNamed("paint", "Painting", "arts")},
              {subjectNamed("c1", "C1", "chem", 1), subjectNamed("c2", "C2", "chem", 2), subjectNamed("c3", "C3", "chem", 3),
               subjectNamed("c4", "C4", "chem", 4), subjectNamed("c5", "C5", "chem", 5), subjectNamed("h", "History")});
    }
};

} // namespace

TEST_F(LibraryFoldersTest, ANewFolderIsCleanedNamedAndAnnounced)
{
    givenTheSample();
    // The callback must still run when no editor is open, or this wait would not end.
    EXPECT_EQ(commit("anything"), std::nullopt) << "no editor, nothing happens";
    EXPECT_TRUE(library->calls().isEmpty());

    // sent is the whole recorded call: the name as cleaned, then the parent.
    struct Case {
        const char* name;
        std::optional<QString> parent;
        QString typed;
        QString sent;
    };
    const Case cases[] = {
        {"blank gives the default name", std::nullopt, "   ", "createFolder New folder -"},
        {"white space collapses", "chem", "  Biology\nnotes   ", "createFolder Biology notes chem"},
        {"seventy characters keep sixty", std::nullopt, QString(70, QLatin1Char('m')), "createFolder " + QString(60, QLatin1Char('m')) + " -"},
        {"a name taken elsewhere only", "chem", "Notes", "createFolder Notes chem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The calls of the case before are dropped, so each case can compare the full list.
        library->clear();
        model.startNewFolder(c.parent);
        EXPECT_EQ(commit(c.typed), std::nullopt);
        EXPECT_EQ(library->calls(), QStringList{c.sent});
        EXPECT_EQ(model.editing(), std::nullopt);
        ASSERT_TRUE(model.notice());
        EXPECT_FALSE(model.notice()->shown) << "spoken, not shown";
        EXPECT_TRUE(model.notice()->text.startsWith("Folder ")) << model.notice()->text.toStdString();
    }
}

TEST_F(LibraryFoldersTest, ATakenNameKeepsTheEditorAndSendsNothing)
{
    given({folderNamed("math", "MATH"), folderNamed("nf", "new folder")}, {});
    model.startNewFolder(std::nullopt);
    EXPECT_EQ(commit("Math"), taken("Math"));
    // A blank name becomes New folder before the clash check, and so meets the existing new
    // folder.
    EXPECT_EQ(commit(" "), taken("New folder")) << "the default name clashes in any case";
    EXPECT_EQ(model.editing(), LibraryFolderEditing::newFolder(std::nullopt));
    EXPECT_TRUE(library->calls().isEmpty());

    // Renames: unchanged or empty close the editor; another case is a change.
    model.startRename("math");
    EXPECT_EQ(commit("MATH"), std::nullopt);
    EXPECT_EQ(model.editing(), std::nullopt);
    model.startRename("math");
    // Blank input differs between the two editors: for a rename it means no change, while a new
    // folder takes the default name.
    EXPECT_EQ(commit("  "), std::nullopt);
    EXPECT_TRUE(library->calls().isEmpty());
    model.startRename("math");
    // A refused name leaves the editor open, so the next commit continues the same rename without
    // starting it again. That one, math for MATH, passes because a folder does not clash with
    // itself.
    EXPECT_EQ(commit("new FOLDER"), taken("new FOLDER"));
    EXPECT_EQ(commit("math"), std::nullopt);
    EXPECT_EQ(library->calls(), QStringList{"renameFolder math math"});
    EXPECT_EQ(model.notice()->text, "Renamed to math.");
    EXPECT_FALSE(model.notice()->shown);
    model.startRename("gone");
    EXPECT_EQ(commit("Any"), std::nullopt) << "a folder the tree lost closes the editor";
    EXPECT_EQ(model.editing(), std::nullopt);
}

TEST_F(LibraryFoldersTest, AFailedWriteSaysWhyLogsAndReadsTheFoldersAgain)
{
    givenTheSample();
    FeatureLogEntries log;
    // Deep is already on the third level. The model sends the create all the same and takes the
    // sentence from the error code that comes back.
    library->fail("createFolder", std::make_exception_ptr(LibraryError(LibraryErrorCode::folderDepth)));
    model.startNewFolder("deep");
    EXPECT_EQ(commit("Deepest"), "Folders go 3 levels deep.");
    // The failed write is followed by a read, which brings the folders back in line with what the
    // library holds.
    EXPECT_EQ(library->calls(), (QStringList{"createFolder Deepest deep", "fetchLibrary"}));
    EXPECT_TRUE(model.editing()) << "the editor stays";

    library->clear();
    library->fail("renameFolder", offline());
    model.startRename("bio");
    EXPECT_EQ(commit("Life"), changeFailed);
    EXPECT_EQ(library->calls(), (QStringList{"renameFolder bio Life", "fetchLibrary"}));
    // One entry for the refused depth and one for the lost connection, so failures with and
    // without a code are both logged.
    EXPECT_EQ(log.of("library.folders.write.failed").size(), 2);

    library->fail("renameFolder", std::make_exception_ptr(LibraryError(LibraryErrorCode::folderNameTaken)));
    // The editor from the failed rename is still open, so this commit needs no new startRename.
    EXPECT_EQ(commit("Life"), taken("Life"));
    EXPECT_EQ(model.errorMessage(), std::nullopt) << "folder work never sets the list's error";
}

TEST_F(LibraryFoldersTest, PlacementsAreCheckedBeforeTheyAreSent)
{
    givenTheSample();
    const QString tooDeep = QStringLiteral("Folders go 3 levels deep.");
    struct Case {
        const char* name;
        LibraryPlaceInput input;
        std::optional<QString> notice;
        bool sent;
    };
    // Depth is checked for the folder together with what it holds. Arts holds Painting and so
    // needs two levels: under Notes, at depth 2, it would reach 4 and is refused, while under
    // Chemistry, at depth 1, it reaches 3 and is sent. Name clashes concern folders alone, so a
    // subject named Notes may go beside the folder Notes.
    const Case cases[] = {
        {"a folder into a depth-3 folder", {LibraryItemKind::folder, "chem", "Chemistry", "deep"}, tooDeep, false},
        {"a folder with a subfolder into depth 2", {LibraryItemKind::folder, "arts", "Arts", "notes"}, tooDeep, false},
        {"a folder with a subfolder into depth 1", {LibraryItemKind::folder, "arts", "Arts", "chem"}, "Moved to Chemistry", true},
        {"into itself", {LibraryItemKind::folder, "bio", "Biology", "bio"}, std::nullopt, false},
        {"into its own subfolder", {LibraryItemKind::folder, "bio", "Biology", "deep"}, std::nullopt, false},
        {"an unknown target", {LibraryItemKind::subject, "h", "History", "nowhere"}, std::nullopt, false},
        {"beside a folder of the same name", {LibraryItemKind::folder, "chem", "notes", "bio"}, taken("notes"), false},
        {"a subject of a folder's name", {LibraryItemKind::subject, "h", "Notes", "bio"}, "Moved to Biology", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library->clear();
        // Clears the notice of the case before; otherwise a refusal that says nothing could not be
        // told from one that left the old words standing.
        model.dismissNotice(model.notice() ? model.notice()->id : 0);
        place(c.input);
        EXPECT_EQ(library->count("place"), c.sent ? 1 : 0);
        if (c.notice) {
            EXPECT_EQ(noticeText(), *c.notice);
            EXPECT_TRUE(model.notice()->shown);
        } else if (!c.sent) {
            // Moves into the folder itself or its own subfolder, and to an unknown target, are
            // dropped without a word.
            EXPECT_EQ(model.notice(), std::nullopt);
        }
    }
    // A folder of depth 2 takes a folder without subfolders.
    library->clear();
    // Chemistry has no subfolders, so under Notes it reaches 2 + 1 = 3 levels, which is allowed.
    place({LibraryItemKind::folder, "chem", "Chemistry", "notes"});
    EXPECT_EQ(library->calls().first(), "place folder chem notes -");
}

TEST_F(LibraryFoldersTest, APlacementSaysWhereTheItemWent)
{
    givenTheSample();
    // Closed first, so that finding it open afterwards can be put down to the placement.
    model.toggle({LibraryRow::Kind::folder, "folder:bio", 1, "bio", std::nullopt});
    ASSERT_FALSE(model.isOpen("folder:bio"));
    place({LibraryItemKind::subject, "h", "History", "bio"});
    EXPECT_EQ(noticeText(), "Moved to Biology");
    EXPECT_TRUE(model.notice()->shown);
    EXPECT_TRUE(model.isOpen("folder:bio")) << "the destination opens";

    // With no target folder the wording depends on the kind of item: a subject goes to Unfiled, a
    // folder to Top level. Without a position, even a subject's own folder is announced as a move.
    const std::tuple<LibraryPlaceInput, QString> cases[] = {
        {{LibraryItemKind::subject, "c1", "C1", std::nullopt}, "Moved to Unfiled"},
        {{LibraryItemKind::folder, "notes", "Notes", std::nullopt}, "Moved to Top level"},
        {{LibraryItemKind::subject, "c2", "C2", "chem"}, "Moved to Chemistry"},
    };
    for (const auto& [input, text] : cases) {
        place(input);
        EXPECT_EQ(noticeText(), text);
    }

    // Steps within the group are spoken with the new position among the old siblings.
    place({LibraryItemKind::subject, "c3", "C3", "chem", 1});
    // The index sent counts from 0 and the spoken position from 1: index 1 is position 2 of the
    // five subjects in Chemistry.
    EXPECT_EQ(noticeText(), "Moved C3 up. Position 2 of 5.");
    EXPECT_FALSE(model.notice()->shown);
    EXPECT_EQ(library->calls().filter("place").last(), "place subject c3 chem 1");
    place({LibraryItemKind::subject, "c3", "C3", "chem", 3});
    EXPECT_EQ(noticeText(), "Moved C3 down. Position 4 of 5.");
}

TEST_F(LibraryFoldersTest, OnePlacementAtATimeAndAFailureIsShown)
{
    givenTheSample();
    auto gate = std::make_shared<Gate>();
    library->hold("place", gate);
    bool first = false;
    model.place({LibraryItemKind::subject, "h", "History", "bio"}, [&] { first = true; });
    // The first placement must have reached the fake before the second is made, so that the two
    // really overlap.
    ASSERT_TRUE(gate->waitForArrivals(1));
    bool second = false;
    model.place({LibraryItemKind::subject, "c1", "C1", "bio"}, [&] { second = true; });
    // No events are processed since the call, so the callback ran inside place() itself and not
    // after a reply.
    EXPECT_TRUE(second) << "dropped at once";
    gate->open();
    ASSERT_TRUE(processEventsUntil([&] { return first; }));
    EXPECT_EQ(library->count("place"), 1);

    // Takes the gate away again, so the failing placement below is not held.
    library->hold("place", nullptr);
    library->fail("place", offline());
    place({LibraryItemKind::subject, "c1", "C1", "bio"});
    EXPECT_EQ(noticeText(), changeFailed);
    EXPECT_TRUE(model.notice()->shown);
    library->succeed("place");
    place({LibraryItemKind::subject, "c1", "C1", "bio"});
    // A failed placement must also end the one-at-a-time state, or this one would be dropped like
    // the second above.
    EXPECT_EQ(noticeText(), "Moved to Biology") << "placing works again after a failure";
}

TEST_F(LibraryFoldersTest, ADeletedFoldersSubjectsStandAfterTheParentsItems)
{
    given({folderNamed("sci", "Science"), folderNamed("chem", "Chemistry", "sci"), folderNamed("org", "Organic", "chem")},
          {subjectNamed("s", "In science", "sci", 5000), subjectNamed("a", "A", "chem", 1), subjectNamed("b", "B", "chem", 2),
           subjectNamed("o", "Deeper", "org", 1)});
    // Set after given() has loaded the old tree, so the model still knows Chemistry while the
    // reply to the delete carries the folders without it, Organic now under Science.
    library->state.folders = {folderNamed("sci", "Science"), folderNamed("org", "Organic", "sci")};
    await([&](auto done) { model.deleteFolder("chem", done); });
    EXPECT_EQ(library->calls(), QStringList{"deleteFolder chem"});
    EXPECT_EQ(noticeText(), QString::fromUtf16(u"Folder \u201CChemistry\u201D deleted. Its subjects moved up a level."));
    EXPECT_TRUE(model.notice()->shown);
    EXPECT_EQ(model.sets().value("a").libraryFolderId, "sci");
    // Subjects that move up go after the parent's last one, in steps of 1024 and in their old
    // sequence: the last order in Science is 5000, so A gets 6024 and B gets 7048. The folder
    // placements come from the reply, these orders from the model.
    EXPECT_EQ(model.sets().value("a").libraryOrder, 5000 + 1024);
    EXPECT_EQ(model.sets().value("b").libraryOrder, 5000 + 2048);
    EXPECT_EQ(model.sets().value("o").libraryFolderId, "org") << "deeper subjects stay in their folder";
    EXPECT_EQ(model.tree().folders.value("sci").subjectIds, (QList<QString>{"s", "a", "b"}));
    EXPECT_EQ(model.tree().folders.value("sci").folderIds, QList<QString>{"org"}) << "the server's folders";

    library->clear();
    await([&](auto done) { model.deleteFolder("nowhere", done); });
    // An unknown folder sends nothing, yet the callback still runs and ends the wait.
    EXPECT_TRUE(library->calls().isEmpty());
}

TEST_F(LibraryFoldersTest, ADeleteThatWouldBringTwoNamesTogetherIsRefused)
{
    // Deleting Biology would lift its Notes to the top level, beside the folder notes. The names
    // differ in case alone, which is enough for a clash, so the delete is refused before anything
    // is sent.
    given({folderNamed("bio", "Biology"), folderNamed("lower", "notes"), folderNamed("n", "Notes", "bio")}, {});
    await([&](auto done) { model.deleteFolder("bio", done); });
    EXPECT_EQ(noticeText(), taken("Notes"));
    EXPECT_TRUE(model.notice()->shown);
    EXPECT_TRUE(library->calls().isEmpty());

    // Here the refusal comes from the library and not from the model's own check. With no name to
    // quote, the general sentence is used.
    library->fail("deleteFolder", std::make_exception_ptr(LibraryError(LibraryErrorCode::folderNameTaken)));
    await([&](auto done) { model.deleteFolder("lower", done); });
    EXPECT_EQ(noticeText(), changeFailed) << "a delete has no name to name";
}

TEST_F(LibraryFoldersTest, RepliesWithoutStateReadTheLibraryAndUnknownPlacementsAreSkipped)
{
    givenTheSample();
    library->replyWithoutState = true;
    // The orders returned with the reply. The one for h is applied, and the one for an id the
    // model does not hold is passed over without adding a subject.
    library->placements = {{"nobody", "bio", 7}, {"h", "bio", 9}};
    // Added to the fake after the load, so the folder can reach the tree only through the extra
    // read that a reply without state brings about.
    library->state.folders.append(folderNamed("new", "New"));
    place({LibraryItemKind::subject, "h", "History", "bio"});
    EXPECT_EQ(library->calls(), (QStringList{"place subject h bio -", "fetchLibrary"}));
    EXPECT_EQ(model.sets().value("h").libraryOrder, 9);
    EXPECT_FALSE(model.sets().contains("nobody"));
    EXPECT_TRUE(model.tree().folders.contains("new"));

    // The read after a good write fails: the folders stay, nothing is said.
    library->fail("fetchLibrary", offline());
    model.startNewFolder(std::nullopt);
    EXPECT_EQ(commit("Later"), std::nullopt);
    // Still there although the latest read failed, so a failed read does not empty the tree.
    EXPECT_TRUE(model.tree().folders.contains("new"));
    EXPECT_EQ(noticeText(), "Folder Later created.");
}

TEST_F(LibraryFoldersTest, DismissingAnOlderNoticeKeepsTheNewerOne)
{
    givenTheSample();
    place({LibraryItemKind::subject, "h", "History", "bio"});
    // Kept before the second placement replaces the notice. A late dismissal with this id, as when
    // an earlier notice runs out, must not take the newer one away.
    const quint64 older = model.notice()->id;
    place({LibraryItemKind::subject, "h", "History", "chem"});
    model.dismissNotice(older);
    EXPECT_EQ(noticeText(), "Moved to Chemistry");
    model.dismissNotice(model.notice()->id);
    EXPECT_EQ(model.notice(), std::nullopt);
}
