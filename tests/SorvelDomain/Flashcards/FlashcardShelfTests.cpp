/*
 * Checks how a list of files and the metadata of cards become a shelf of tiles, with the kind,
 * order and counts of each tile and the number of new cards left for the day. Cards reach their
 * tile through fileHash, which is matched with a file's id; cards that match no file share one
 * unsourced tile. Further tests cover the scopes that decide which cards belong to a tile, and the
 * grouping of items by page. The helpers build their data around one fixed time and zone, which is
 * also passed to build, so the results do not depend on the machine's clock.
 */
#include "SorvelDomain/Flashcards/FlashcardShelf.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

const QTimeZone zone(QByteArrayLiteral("America/New_York"));
const QDateTime now(QDate(2026, 1, 6), QTime(12, 0), zone);

// The id given here is what a card's fileHash must equal for the card to land on this file's tile.
SetFile file(const QString& id, const QString& name)
{
    SetFile f;
    f.id = id;
    f.fileName = name;
    return f;
}

// Without review details the card counts as new, that is, waiting to be learned.
CardMeta newCard(std::optional<QString> fileHash)
{
    CardMeta meta;
    meta.fileHash = std::move(fileHash);
    return meta;
}

// Two reps make the card a started one, and a due time one day before now makes it due.
CardMeta dueCard(std::optional<QString> fileHash)
{
    CardMeta meta = newCard(std::move(fileHash));
    FSRSCard card;
    card.reps = 2;
    card.due = now.addDays(-1);
    meta.reviewDetails = FSRSReviewDetails::make(card);
    return meta;
}

// The copies are identical and carry no id; build still counts each of them. A count of 0 gives an
// empty list.
QList<CardMeta> repeated(const CardMeta& meta, int count)
{
    return QList<CardMeta>(count, meta);
}

} // namespace

TEST(FlashcardShelfBuild, TilesAndOrder)
{
    const QList<SetFile> files = {file("a", "empty.pdf"), file("b", "notes.docx"), file("c", "deck.apkg")};
    // File b gets two new cards, file c one due and one new, and file a none.
    QList<CardMeta> metas = repeated(newCard("b"), 2) + repeated(dueCard("c"), 1) + repeated(newCard("c"), 1);
    metas += newCard(std::nullopt);
    // No file has this id, so the card joins the one without a hash on the unsourced tile, whose
    // total is therefore 2.
    metas += newCard("gone");
    CardMeta suspended = newCard("a2");
    suspended.suspendedUntil = now.addDays(3);
    const QList<SetFile> withSuspended = files + QList<SetFile>{file("a2", "only-suspended.pdf")};
    metas += suspended;

    const FlashcardShelf shelf = FlashcardShelf::build(withSuspended, metas, 20, 5, now, zone);
    QStringList order;
    // The deck leads with its one due card. Both notes.docx and the unsourced tile have two cards
    // waiting, and on that tie the unsourced tile comes after the file.
    for (const FlashcardShelfTile& tile : shelf.tiles)
        order.append(tile.name);
    // With cards before without; more due first; more waiting first; then input order.
    EXPECT_EQ(order, QStringList({"deck.apkg", "notes.docx", "No source file", "only-suspended.pdf", "empty.pdf"}));
    EXPECT_EQ(shelf.tiles[2].kind, FlashcardShelfTile::Kind::unsourced);
    EXPECT_EQ(shelf.tiles[2].stats.total, 2);
    // The scope carries the ids of all listed files, even those without cards, since it has to
    // recognise a card by its file not being among them.
    EXPECT_EQ(shelf.tiles[2].scope, FlashcardFileScope::unsourced({"a", "b", "c", "a2"}));
    EXPECT_FALSE(shelf.tiles[2].pageCount);
    EXPECT_FALSE(shelf.tiles[2].fileHash());
    EXPECT_EQ(shelf.tiles[0].fileHash(), "c");
    EXPECT_EQ(shelf.tiles[3].stats.suspended, 1);
    // The tile has a card, which lifts it above the empty file, but a suspended card is no work
    // for today.
    EXPECT_FALSE(shelf.tiles[3].hasWorkToday());
    EXPECT_TRUE(shelf.tiles[1].hasWorkToday());
    // Suspended and unsourced cards are included: 2 for b, 2 for c, 2 unsourced and 1 suspended.
    EXPECT_EQ(shelf.totals.total, 7);
    EXPECT_EQ(shelf.newCardAllowance, 15);
    // Each tile shows the whole allowance of 20 - 5 = 15; it is not divided among the tiles.
    for (const FlashcardShelfTile& tile : shelf.tiles)
        EXPECT_EQ(tile.newCardAllowance, 15);
}

TEST(FlashcardShelfBuild, FileKinds)
{
    // Extensions are matched without regard to case, and a kind of "deck" outranks a .pdf name.
    // Where the name has no extension, either of the two type fields is enough. The lambdas are
    // called on the spot to set the one extra field.
    const struct {
        const char* name;
        SetFile file;
        FlashcardShelfTile::Kind kind;
    } cases[] = {
        {"upper-case APKG", file("1", "Deck.APKG"), FlashcardShelfTile::Kind::ankiDeck},
        {"deck kind beats .pdf", [] { SetFile f = file("2", "cards.pdf"); f.kind = "deck"; return f; }(),
         FlashcardShelfTile::Kind::ankiDeck},
        {"upper-case PDF", file("3", "BOOK.PDF"), FlashcardShelfTile::Kind::pdf},
        {"content type", [] { SetFile f = file("4", "scan"); f.contentType = "application/pdf"; return f; }(),
         FlashcardShelfTile::Kind::pdf},
        {"mime type", [] { SetFile f = file("5", "scan"); f.mimeType = "application/pdf"; return f; }(),
         FlashcardShelfTile::Kind::pdf},
        {"word document", [] { SetFile f = file("6", "essay.docx"); f.contentType = "application/msword"; return f; }(),
         FlashcardShelfTile::Kind::document},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FlashcardShelf shelf = FlashcardShelf::build(QList<SetFile>{c.file}, {}, 20, 0, now, zone);
        // Stops the test before tiles[0] is read from an empty list. With no cards there is also
        // no unsourced tile, so the file's tile stands alone.
        ASSERT_EQ(shelf.tiles.size(), 1);
        EXPECT_EQ(shelf.tiles[0].kind, c.kind);
    }
}

// A deck's tile says it was imported from Anki only when something tells so: an Anki package's
// name or a recorded import. A deck that came with no import (a sample's own) tells its count alone.
TEST(FlashcardShelfBuild, ADeckIsSaidImportedOnlyWhenItWas)
{
    // All three decks have the same kind, so only the name and the recorded import can change the
    // subtitle.
    const auto deck = [](const QString& name, bool recorded) {
        SetFile f = file("d", name);
        f.kind = "deck";
        if (recorded)
            f.importedAt = now;
        return f;
    };
    const struct {
        const char* name;
        SetFile file;
        QString subtitle;
    } cases[] = {
        {"an Anki package", deck("Spanish.APKG", false), QString::fromUtf8("No cards yet · Imported from Anki")},
        {"an import recorded", deck("Spanish", true), QString::fromUtf8("No cards yet · Imported from Anki")},
        {"neither", deck("Demo deck", false), QStringLiteral("No cards yet")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FlashcardShelf shelf = FlashcardShelf::build(QList<SetFile>{c.file}, {}, 20, 0, now, zone);
        ASSERT_EQ(shelf.tiles.size(), 1);
        EXPECT_EQ(shelf.tiles[0].kind, FlashcardShelfTile::Kind::ankiDeck) << "moved as a deck all the same";
        EXPECT_EQ(FlashcardShelfTile::cardsSummary(0, shelf.tiles[0]), c.subtitle);
    }
}

TEST(FlashcardShelfBuild, MissingOrEmptyFileList)
{
    // A missing list differs from an empty one: no tiles are built, since nothing is known about
    // the files, but the totals still count the 40 cards.
    const FlashcardShelf noList = FlashcardShelf::build(std::nullopt, repeated(newCard("a"), 40), 20, 0, now, zone);
    EXPECT_TRUE(noList.tiles.isEmpty());
    EXPECT_EQ(noList.totals.total, 40);
    EXPECT_EQ(noList.newCardAllowance, 20);

    // With a list that is known to be empty, the same hash matches no file and the cards go to the
    // unsourced tile.
    const FlashcardShelf emptyList = FlashcardShelf::build(QList<SetFile>(), repeated(newCard("a"), 3), 20, 0, now, zone);
    ASSERT_EQ(emptyList.tiles.size(), 1);
    EXPECT_EQ(emptyList.tiles[0].kind, FlashcardShelfTile::Kind::unsourced);
    EXPECT_EQ(emptyList.tiles[0].stats.total, 3);
}

TEST(FlashcardShelfBuild, AllowanceAndExtraBatch)
{
    // The allowance is target minus learned, never below 0, with negative inputs taken as 0. An
    // extra batch is offered only when the allowance is 0 and nothing is due; it is the number
    // waiting, at most 25, so 40 waiting cards give 25.
    const struct {
        const char* name;
        qint64 target;
        qint64 learned;
        int due;
        int waiting;
        qint64 allowance;
        qint64 extra;
    } cases[] = {
        {"allowance spent", 20, 25, 0, 10, 0, 10},
        {"no target set", 0, 0, 0, 40, 0, 25},
        {"allowance left", 20, 5, 0, 10, 15, 0},
        {"something due", 20, 25, 1, 10, 0, 0},
        {"negative inputs count as 0", -5, -3, 0, 4, 0, 4},
        {"nothing waiting", 20, 25, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CardMeta> metas = repeated(dueCard("a"), c.due) + repeated(newCard("a"), c.waiting);
        const FlashcardShelf shelf = FlashcardShelf::build(QList<SetFile>{file("a", "a.pdf")}, metas, c.target,
                                                           c.learned, now, zone);
        EXPECT_EQ(shelf.newCardAllowance, c.allowance);
        EXPECT_EQ(shelf.extraNewBatch, c.extra);
        // The shelf reports both inputs as given, so a target of -5 stays -5 although it counted
        // as 0 in the allowance.
        EXPECT_EQ(shelf.targetNewCardsPerDay, c.target);
        EXPECT_EQ(shelf.learnedToday, c.learned);
    }
    const FlashcardShelf shelf = FlashcardShelf::build(QList<SetFile>{file("a", "a.pdf")}, repeated(newCard("a"), 10),
                                                       20, 5, now, zone);
    // The 10 waiting cards fit within the allowance of 15, so all of them are for today and none
    // is left for later.
    EXPECT_EQ(shelf.newCardsToday(), 10);
    EXPECT_EQ(shelf.newCardsLater(), 0);
    EXPECT_EQ(shelf.cardsToStudyToday(), 10);
}

TEST(FlashcardFileScopeMembership, Table)
{
    CardMeta withFile;
    withFile.id = "c1";
    withFile.fileHash = QStringLiteral("caf\u00E9");
    CardMeta bare;
    const struct {
        const char* name;
        FlashcardFileScope scope;
        // Refers to one of the two locals above, which must outlive the table.
        const CardMeta& meta;
        bool contained;
    } cases[] = {
        {"same file", FlashcardFileScope::file("caf\u00E9"), withFile, true},
        {"canonically equal file", FlashcardFileScope::file("cafe\u0301"), withFile, true},
        {"no file hash in file scope", FlashcardFileScope::file("x"), bare, false},
        {"no file hash is unsourced", FlashcardFileScope::unsourced({"x"}), bare, true},
        {"known file is not unsourced", FlashcardFileScope::unsourced({"caf\u00E9"}), withFile, false},
        {"empty known set", FlashcardFileScope::unsourced({}), withFile, true},
        {"card id", FlashcardFileScope::cards({"c1"}), withFile, true},
        {"no id", FlashcardFileScope::cards({"c1"}), bare, false},
        {"empty id set", FlashcardFileScope::cards({}), withFile, false},
    };
    // File hashes are compared by canonical equivalence, so both spellings of é match. A card is
    // unsourced when it has no hash or its hash is not in the known set, hence an empty set takes
    // in every card. A card without an id fits no set of ids.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.scope.contains(c.meta), c.contained);
    }
}

namespace {
// At namespace scope: GCC 12 drops the optional comparison of a defaulted operator== in a local class.
struct PagedItem {
    QString name;
    std::optional<qint64> page;
    // The test compares whole lists of items, which needs equality on both name and page.
    bool operator==(const PagedItem&) const = default;
};
} // namespace

TEST(FlashcardPageGroups, GroupedByPage)
{
    using Item = PagedItem;
    const QList<Item> items = {{"a", 3}, {"b", std::nullopt}, {"c", 1}, {"d", 3}};
    // The callable tells the page of an item. Groups come in ascending page order with the
    // pageless group last, and items within a group keep their input order: c, then a and d, then
    // b.
    const auto groups = FlashcardPageGroup<Item>::grouped(items, [](const Item& i) { return i.page; });
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].pageIndex, 1);
    EXPECT_EQ(groups[1].pageIndex, 3);
    EXPECT_EQ(groups[1].items, (QList<Item>{{"a", 3}, {"d", 3}}));
    EXPECT_FALSE(groups[2].pageIndex);
    EXPECT_EQ(groups[2].items.size(), 1);
}
