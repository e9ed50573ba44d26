/*
 * Covers moving flashcards or files between subjects, from the request to the undo. A tile on the
 * shelf yields the possible requests, the library tree yields the target subjects grouped by
 * folder, and the preview yields either a proposal card or a refusal. After a move, a list of
 * undoable moves is searched for the one to offer. The helpers at the top build small trees, moves
 * and tiles, and flatten groups to text so that expected results stay readable.
 */
#include "SorvelDomain/SubjectBuild/SubjectMoves.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

LibrarySubjectNode subject(const QString& id, const QString& name)
{
    LibrarySubjectNode node;
    node.id = id;
    node.name = name;
    return node;
}

// Children are held by id and looked up in the tree's maps, so a folder may name children that do
// not exist or form a cycle.
LibraryFolderNode folder(const QString& id, const QString& name, QList<QString> folders, QList<QString> subjects)
{
    LibraryFolderNode node;
    node.id = id;
    node.name = name;
    node.folderIds = std::move(folders);
    node.subjectIds = std::move(subjects);
    return node;
}

// Renders each group as id=heading:subjects, for example "folder:B=Alpha / Beta:s2", so one
// comparison checks order, heading and contents together.
QStringList ids(const QList<SubjectMoveTargetGroup>& groups)
{
    QStringList out;
    for (const auto& group : groups) {
        QStringList subjects;
        for (const auto& s : group.subjects)
            subjects.append(s.id);
        out.append(group.id + "=" + group.heading + ":" + subjects.join(','));
    }
    return out;
}

LibraryTree sampleTree()
{
    LibraryTree tree;
    // The gaps are deliberate: "ghost" has no folder and s9 below has no subject, and both must be
    // skipped silently. E exists but is empty, so it must not produce a group.
    tree.rootFolderIds = {"A", "ghost", "E"};
    tree.unfiledIds = {"s3", "s9"};
    tree.folders = {{"A", folder("A", "Alpha", {"B", "C"}, {"s1"})},
                    {"B", folder("B", "Beta", {}, {"s2"})},
                    {"C", folder("C", "Gamma", {"D"}, {"s0"})},
                    {"D", folder("D", "Delta", {}, {"s4"})},
                    {"E", folder("E", "Empty", {}, {})}};
    tree.subjects = {{"s0", subject("s0", "Excluded")},        {"s1", subject("s1", QString::fromUtf16(u"Biolog\u00EDa Celular"))},
                     {"s2", subject("s2", "Chemistry")},       {"s3", subject("s3", "Cell atlas")},
                     {"s4", subject("s4", "Physics")}};
    return tree;
}

UndoableSubjectMove move(const QString& proposalId, const QString& kind, std::optional<QString> fileHash,
                         const QString& target, std::optional<QDateTime> until)
{
    return {proposalId, kind, std::move(fileHash), "src", target, std::move(until), ChatActionProposal{{}, proposalId, "applied"}};
}

FlashcardShelfTile tile(FlashcardShelfTile::Kind kind, FlashcardFileScope scope)
{
    FlashcardShelfTile t;
    t.kind = kind;
    t.scope = std::move(scope);
    t.name = "Tile";
    return t;
}

} // namespace

TEST(SubjectMoveRequest, IdentityAndValue)
{
    using Kind = SubjectMoveRequest::Kind;
    const SubjectMoveRequest a{Kind::cards(SubjectMoveSelector::cardIds({"c1", "c2"})), "set", "One"};
    // The id leaves out the label, so relabelling keeps a request's identity while equality and
    // hash still see the change.
    SubjectMoveRequest b = a;
    b.label = "Two";
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));

    // Every different kind renders differently.
    const QList<Kind> kinds = {
        Kind::cards(SubjectMoveSelector::cardIds({"c1", "c2"})), Kind::cards(SubjectMoveSelector::cardIds({"c2", "c1"})),
        Kind::cards(SubjectMoveSelector::cardIds({"c1,c2"})),    Kind::cards(SubjectMoveSelector::cardIds({"c1", ""})),
        Kind::cards(SubjectMoveSelector::cardIds({})),           Kind::cards(SubjectMoveSelector::cardIds({""})),
        Kind::cards(SubjectMoveSelector::fileHash("h")),         Kind::cards(SubjectMoveSelector::noSourceFile()),
        Kind::file("h"),                                         Kind::file("h]"),
        Kind::cards(SubjectMoveSelector::fileHash("")),
    };
    // The id must keep list boundaries visible. Two cards c1 and c2 differ from one card named
    // "c1,c2", and an empty list differs from a list holding one empty id; plain joining with
    // commas would merge them.
    QSet<QString> renderings;
    for (const Kind& kind : kinds) {
        const QString text = SubjectMoveRequest{kind, "set", ""}.id();
        EXPECT_FALSE(renderings.contains(text)) << text.toStdString();
        renderings.insert(text);
        EXPECT_EQ((SubjectMoveRequest{kind, "set", "x"}.id()), text);
        EXPECT_TRUE(text.startsWith("set|"));
    }
    // Moving a file and moving the cards of that file carry the same hash string, so the kind has
    // to enter the hash as well.
    EXPECT_NE(qHash(Kind::file("h")), qHash(Kind::cards(SubjectMoveSelector::fileHash("h"))));
}

TEST(SubjectMovePreview, RefusalMessage)
{
    EXPECT_EQ(SubjectMovePreview::refused("unavailable", std::nullopt).refusalMessage("Try later."), "Try later.");
    // The fallback text replaces only an absent message. An empty one is passed on unchanged.
    EXPECT_EQ(SubjectMovePreview::refused("x", QString()).refusalMessage("Try later."), QString());
    EXPECT_EQ(SubjectMovePreview::refused("x", QStringLiteral("No.")).refusalMessage("Try later."), "No.");
    const ChatActionProposal card{{{"kind", AnyCodable::string("action_proposal")}}, "p1", "open"};
    const auto preview = SubjectMovePreview::card(card);
    EXPECT_FALSE(preview.refusalMessage("Try later."));
    EXPECT_EQ(preview.proposal(), card);
    EXPECT_FALSE(SubjectMovePreview::refused("x", std::nullopt).proposal());
    EXPECT_NE(SubjectMovePreview::refused("x", std::nullopt), SubjectMovePreview::refused("x", QString()));
}

TEST(SubjectMoves, FoldForSearch)
{
    // The precomposed letter here and the letter plus combining accent on the next line must fold
    // to the same text.
    EXPECT_EQ(SubjectMoves::foldForSearch(QString::fromUtf16(u"\u00C9lan")), "elan");
    EXPECT_EQ(SubjectMoves::foldForSearch(QString::fromUtf16(u"E\u0301LAN")), "elan");
    // The sharp s has no accent to strip and stays, so it is not expanded to ss.
    EXPECT_EQ(SubjectMoves::foldForSearch(QString::fromUtf16(u"Stra\u00DFe \u00C5ngstr\u00F6m")), QString::fromUtf16(u"stra\u00DFe angstrom"));
    // The enclosing circle is a combining mark and is removed, while the emoji, a surrogate pair
    // in UTF-16, has to survive intact.
    EXPECT_EQ(SubjectMoves::foldForSearch(QString::fromUtf16(u"a\u20DD\U0001F600")), QString::fromUtf16(u"a\U0001F600"));
}

TEST(SubjectMoves, TargetGroups)
{
    const LibraryTree tree = sampleTree();
    // Groups follow a depth-first walk, parent before children, with unfiled subjects last. Gamma
    // holds just the excluded s0 and gets no group, but its name still appears in Delta's heading.
    // The query is trimmed and folded like the names, so a blank one matches everything.
    struct Case {
        const char* name;
        QString query;
        QStringList groups;
    } cases[] = {
        {"no search",
         "",
         {"folder:A=Alpha:s1", "folder:B=Alpha / Beta:s2", "folder:D=Alpha / Gamma / Delta:s4", "unfiled=No folder:s3"}},
        {"blank search", " \n ",
         {"folder:A=Alpha:s1", "folder:B=Alpha / Beta:s2", "folder:D=Alpha / Gamma / Delta:s4", "unfiled=No folder:s3"}},
        {"accent and case folded", "celular", {"folder:A=Alpha:s1"}},
        {"query folded too", QString::fromUtf16(u"BIOLOG\u00CDA"), {"folder:A=Alpha:s1"}},
        {"cell matches two", "cel", {"folder:A=Alpha:s1", "unfiled=No folder:s3"}},
        {"nothing", "zoology", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ids(SubjectMoves::targetGroups(tree, "s0", "No folder", c.query)), c.groups);
    }
    // Excluding s3 empties the unfiled group, which then disappears although "cel" would match it.
    EXPECT_EQ(ids(SubjectMoves::targetGroups(tree, "s3", "No folder", "cel")), QStringList{"folder:A=Alpha:s1"});
    EXPECT_TRUE(SubjectMoves::targetGroups(LibraryTree::empty(), "", "No folder", "").isEmpty());
}

TEST(SubjectMoves, TargetGroupsSurviveAFolderGraphThatIsNoTree)
{
    LibraryTree tree;
    // The root is listed twice and the folders point back at each other. Every folder must appear
    // once, under the path by which it is first reached, or the walk would never end.
    tree.rootFolderIds = {"A", "A"};
    tree.folders = {{"A", folder("A", "Alpha", {"B"}, {"s1"})},
                    {"B", folder("B", "Beta", {"A", "B", "C"}, {"s2"})},
                    {"C", folder("C", "Gamma", {"A"}, {"s3"})}};
    tree.subjects = {{"s1", subject("s1", "One")}, {"s2", subject("s2", "Two")}, {"s3", subject("s3", "Three")}};
    EXPECT_EQ(ids(SubjectMoves::targetGroups(tree, "", "No folder", "")),
              (QStringList{"folder:A=Alpha:s1", "folder:B=Alpha / Beta:s2", "folder:C=Alpha / Beta / Gamma:s3"}));

    // A long chain is walked without deep recursion.
    LibraryTree chain;
    chain.rootFolderIds = {"f0"};
    const int depth = 10000;
    for (int i = 0; i < depth; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        // Each folder names the next as its child, and the last one names f10000, which does not
        // exist and must be ignored.
        chain.folders.insert(id, folder(id, "F", {QStringLiteral("f%1").arg(i + 1)}, {}));
    }
    // Just the deepest folder holds a subject, so the 9,999 above it give no groups and a single
    // one is expected.
    chain.folders[QStringLiteral("f%1").arg(depth - 1)].subjectIds = {"deep"};
    chain.subjects.insert("deep", subject("deep", "Deep"));
    const auto groups = SubjectMoves::targetGroups(chain, "", "No folder", "");
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().id, QStringLiteral("folder:f%1").arg(depth - 1));
}

TEST(SubjectMoves, UndoableMove)
{
    const QDateTime now(QDate(2024, 4, 10), QTime(12, 0), QTimeZone::utc());
    const auto later = now.addSecs(600);
    const auto latest = now.addSecs(900);
    // The target must match and a deadline must lie after now; one equal to now has expired.
    // Without a file hash, file moves are passed over, a dated move beats an undated one, the
    // latest deadline wins and a tie goes to the first.
    struct Case {
        const char* name;
        QList<UndoableSubjectMove> moves;
        // With a hash the kind is ignored and the hash must match. List order then decides over
        // deadlines: p2, with 600 seconds left, is offered ahead of p3 with 900.
        std::optional<QString> fileHash;
        std::optional<QString> offered;
    } cases[] = {
        {"deadline reached", {move("p1", "cards", std::nullopt, "t", now)}, std::nullopt, std::nullopt},
        {"deadline beats none",
         {move("p1", "cards", std::nullopt, "t", std::nullopt), move("p2", "cards", std::nullopt, "t", later)}, std::nullopt,
         QStringLiteral("p2")},
        {"only undated", {move("p1", "cards", std::nullopt, "t", std::nullopt)}, std::nullopt, QStringLiteral("p1")},
        {"latest deadline", {move("p1", "cards", std::nullopt, "t", later), move("p2", "cards", std::nullopt, "t", latest)},
         std::nullopt, QStringLiteral("p2")},
        {"equal deadlines, first wins",
         {move("p1", "cards", std::nullopt, "t", later), move("p2", "cards", std::nullopt, "t", later)}, std::nullopt,
         QStringLiteral("p1")},
        {"other target and file moves ignored",
         {move("p1", "cards", std::nullopt, "other", latest), move("p2", "file", QStringLiteral("h"), "t", latest)},
         std::nullopt, std::nullopt},
        {"file hash matches any kind",
         {move("p1", "cards", std::nullopt, "t", latest), move("p2", "cards", QStringLiteral("h"), "t", later),
          move("p3", "file", QStringLiteral("h"), "t", latest)},
         QStringLiteral("h"), QStringLiteral("p2")},
        {"file hash without a match", {move("p1", "cards", std::nullopt, "t", later)}, QStringLiteral("h"), std::nullopt},
        {"expired file move", {move("p1", "file", QStringLiteral("h"), "t", now.addSecs(-1))}, QStringLiteral("h"),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto offered = SubjectMoves::undoableMove(c.moves, "t", c.fileHash, now);
        // Reduces the offered move to its proposal id, keeping "nothing offered" as an empty
        // optional so both outcomes compare in one line.
        EXPECT_EQ(offered ? std::optional<QString>(offered->proposalId) : std::nullopt, c.offered);
    }
}

TEST(SubjectMoves, EntryRequests)
{
    using K = FlashcardShelfTile::Kind;
    using Kind = SubjectMoveRequest::Kind;
    // These stand for the cards listed on the tile. They matter when a request names cards by id;
    // a whole-file or unsourced request ignores them.
    const QList<QString> listed = {"c1", "c2"};
    const auto fileScope = FlashcardFileScope::file("h");
    const auto unsourcedScope = FlashcardFileScope::unsourced({"h"});
    const auto cardsScope = FlashcardFileScope::cards({"c1"});
    auto request = [](Kind kind) { return SubjectMoveRequest{std::move(kind), "set", "Tile"}; };
    // Requests take the tile's name as their label, hence "Tile" in the helper above.
    const auto byIds = request(Kind::cards(SubjectMoveSelector::cardIds(listed)));
    // The expected pair is the card request, then the file request. PDF and document tiles with a
    // file scope select cards by file hash, and unsourced tiles select cards without a source,
    // whatever their scope. A deck lists its cards by id and adds a file request if it has a file
    // scope; with no cards listed, the file request remains alone.
    struct Case {
        const char* name;
        FlashcardShelfTile tile;
        QList<QString> cards;
        // Narrowing restricts the move to the listed cards, so even a deck loses its file request,
        // and an empty list leaves nothing to offer.
        bool narrowed;
        SubjectMoveEntryRequests expected;
    } cases[] = {
        {"narrowed, nothing listed", tile(K::ankiDeck, fileScope), {}, true, {}},
        {"narrowed deck", tile(K::ankiDeck, fileScope), listed, true, {byIds, std::nullopt}},
        {"pdf file", tile(K::pdf, fileScope), listed, false, {request(Kind::cards(SubjectMoveSelector::fileHash("h"))), std::nullopt}},
        {"document file", tile(K::document, fileScope), listed, false,
         {request(Kind::cards(SubjectMoveSelector::fileHash("h"))), std::nullopt}},
        {"pdf without file scope", tile(K::pdf, cardsScope), listed, false, {byIds, std::nullopt}},
        {"unsourced", tile(K::unsourced, unsourcedScope), listed, false,
         {request(Kind::cards(SubjectMoveSelector::noSourceFile())), std::nullopt}},
        {"unsourced with a file scope", tile(K::unsourced, fileScope), listed, false,
         {request(Kind::cards(SubjectMoveSelector::noSourceFile())), std::nullopt}},
        {"deck", tile(K::ankiDeck, fileScope), listed, false, {byIds, request(Kind::file("h"))}},
        {"deck, empty list", tile(K::ankiDeck, fileScope), {}, false, {std::nullopt, request(Kind::file("h"))}},
        {"deck without file scope", tile(K::ankiDeck, cardsScope), listed, false, {byIds, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SubjectMoves::entryRequests("set", c.tile, c.cards, c.narrowed), c.expected);
    }
}
