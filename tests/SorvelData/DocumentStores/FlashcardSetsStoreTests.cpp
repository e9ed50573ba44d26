/*
 * Checks how the sets store lists, fetches and renames subjects. A listing reads page by page,
 * joins the pages and sorts the result, and a single fetch hides subjects under deletion just as
 * the listing does. Decoding is lenient, so a bad field becomes empty or a default and the rest of
 * the subject stays usable. Both reads log under one event, while a rename has its own and checks
 * the name before it writes anything.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/FlashcardSetsStore.h"
#include "StoreTestSupport.h"

#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class FlashcardSetsStoreTest : public DocumentStoreTest {
protected:
    FlashcardSetsStore store{QStringLiteral("u1"), app};

    DocumentPath subject(const QString& id) const { return StorePaths::subject(QStringLiteral("u1"), id); }
    // The one subject made of these fields.
    FlashcardSet made(const DocumentFields& fields)
    {
        // Each call replaces s1, so a table row never sees fields of the row before it. If nothing
        // comes back, the expectation records the failure and value_or lets the check go on with a
        // default subject.
        put(subject("s1"), fields);
        const auto set = store.fetchSet(QStringLiteral("s1"));
        EXPECT_TRUE(set);
        return set.value_or(FlashcardSet());
    }
    static QStringList ids(const QList<FlashcardSet>& sets)
    {
        QStringList ids;
        for (const FlashcardSet& set : sets)
            ids.append(set.id);
        return ids;
    }
};

TEST_F(FlashcardSetsStoreTest, ASubjectListOfFourHundredFiftyComesBackWholeAndSorted)
{
    // Ids in one order, dates in another, so neither a page boundary nor the id order can pass
    // for the sort.
    for (int i = 0; i < 450; ++i) {
        // Padding to three digits makes the text order of the ids equal to their number order.
        const QString id = QStringLiteral("set-%1").arg(i, 3, 10, QLatin1Char('0'));
        // 7 and 450 share no factor, so the product modulo 450 takes each value from 0 to 449
        // once. That gives 450 different dates a minute apart, out of step with the ids: set 64
        // gets minute 448 and set 65 gets minute 5.
        put(subject(id), {{"name", str(id)}, {"updatedAt", stamp(utc(2024, 1, 1).addSecs(qint64((i * 7) % 450) * 60))}});
    }
    const QList<FlashcardSet> sets = store.listSets();
    ASSERT_EQ(sets.size(), 450);
    const QStringList listed = ids(sets);
    // The count alone would miss one subject read twice and another lost at a page boundary;
    // distinct ids rule that out.
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), 450);
    // The strict comparison is possible because no two dates are equal.
    for (qsizetype i = 1; i < sets.size(); ++i)
        ASSERT_GT(*sets[i - 1].updatedAt, *sets[i].updatedAt) << i;
    EXPECT_EQ(reads, 3); // pages of 200, 200 and 50
}

TEST_F(FlashcardSetsStoreTest, FullPagesAskForOneMoreThatComesBackEmpty)
{
    // With exactly one full page the store cannot know that nothing follows, so it must read
    // again. A page shorter than the page size, like the 50 above, ends the listing without an
    // extra read.
    for (int i = 0; i < FlashcardSetsStore::pageSize; ++i)
        put(subject(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'))), {});
    EXPECT_EQ(store.listSets().size(), FlashcardSetsStore::pageSize);
    EXPECT_EQ(reads, 2);
}

TEST_F(FlashcardSetsStoreTest, SubjectsSortByDateThenNameAndDeletedOnesAreHidden)
{
    put(subject("banana"), {{"name", str("Banana")}});
    put(subject("apple"), {{"name", str("apple")}});
    put(subject("created"), {{"name", str("Created")}, {"createdAt", stamp(utc(2024, 3, 1))}});
    put(subject("updated"), {{"name", str("Updated")}, {"createdAt", stamp(utc(2024, 1, 1))}, {"updatedAt", stamp(utc(2024, 4, 1))}});
    put(subject("deleting"), {{"name", str("Deleting")}, {"deletionId", str("d1")}});
    put(subject("empty-deletion"), {{"name", str("Kept")}, {"deletionId", str("")}, {"createdAt", stamp(utc(2024, 2, 1))}});
    // The update date goes before the creation date, so "updated" counts as April and not January,
    // ahead of March and February. Undated subjects come last, by name without regard to case: a
    // plain comparison would put "Banana" before "apple".
    EXPECT_EQ(ids(store.listSets()), (QStringList{"updated", "created", "empty-deletion", "apple", "banana"}));
    // A subject under deletion is still stored, yet callers get the same answer as for one that
    // does not exist.
    EXPECT_EQ(store.fetchSet(QStringLiteral("deleting")), std::nullopt);
    EXPECT_EQ(store.fetchSet(QStringLiteral("missing")), std::nullopt);
    EXPECT_EQ(store.fetchSet(QStringLiteral("apple"))->name, "apple");
}

TEST_F(FlashcardSetsStoreTest, FieldsAreReadLenientlyOneByOne)
{
    struct Case {
        const char* name;
        DocumentFields fields;
        std::function<void(const FlashcardSet&)> check;
    };
    // The manifest's own count is 12, so a card count of 12 in a row means that the summary was
    // passed over, and 30 means that its total was used.
    const auto manifest = [](DocumentFields summary) {
        return map({{"count", integer(12)}, {"reviewSummaryV1", map(std::move(summary))}});
    };
    const Case cases[] = {
        {"trimmed name", {{"name", str(" \n Cell biology \n")}}, [](const FlashcardSet& s) { EXPECT_EQ(s.name, "Cell biology"); }},
        {"blank name", {{"name", str("   ")}}, [](const FlashcardSet& s) { EXPECT_EQ(s.name, "Untitled"); }},
        {"number name", {{"name", integer(3)}}, [](const FlashcardSet& s) { EXPECT_EQ(s.name, "Untitled"); }},
        {"text dates read as none", {{"createdAt", str("2024-01-01T00:00:00Z")}, {"updatedAt", integer(1)}}, [](const FlashcardSet& s) {
             // Subject dates must be stored as timestamps. This text is well formed and still
             // gives nothing, although the upload dates of library files are read from such text.
             EXPECT_EQ(s.createdAt, std::nullopt);
             EXPECT_EQ(s.updatedAt, std::nullopt);
         }},
        {"count", {{"cardsManifest", map({{"count", integer(12)}})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, 12); }},
        {"fractional count", {{"cardsManifest", map({{"count", number(12.9)}})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, 12); }},
        {"NaN count", {{"cardsManifest", map({{"count", number(std::nan(""))}})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, std::nullopt); }},
        {"huge count", {{"cardsManifest", map({{"count", number(-1e300)}})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, std::nullopt); }},
        {"summary total", {{"cardsManifest", manifest({{"schemaVersion", integer(1)}, {"total", integer(30)}})}},
         [](const FlashcardSet& s) {
             // The summary's total replaces the manifest count only if the schema version is 1, no
             // recompute is pending and the total is a number. The three rows after this one break
             // one condition each and fall back to 12.
             EXPECT_EQ(s.cardCount, 30);
             EXPECT_EQ(s.reviewSummary, (LibraryReviewSummary{1, 0, {}, false}));
         }},
        {"summary being recomputed", {{"cardsManifest", manifest({{"schemaVersion", integer(1)}, {"total", integer(30)}, {"needsRecompute", boolean(true)}})}},
         [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, 12); }},
        {"summary of another version", {{"cardsManifest", manifest({{"schemaVersion", integer(2)}, {"total", integer(30)}})}},
         [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, 12); }},
        {"summary total as text", {{"cardsManifest", manifest({{"schemaVersion", integer(1)}, {"total", str("30")}})}},
         [](const FlashcardSet& s) { EXPECT_EQ(s.cardCount, 12); }},
        {"summary fields fall back one by one",
         {{"cardsManifest", map({{"reviewSummaryV1", map({{"needsRecompute", boolean(true)}, {"startedNoDue", str("x")},
                                                          {"reviewDueByEpochHour", map({{"475000", integer(3)}})}})}})}},
         [](const FlashcardSet& s) {
             EXPECT_EQ(s.cardCount, std::nullopt);
             // The missing version and the text in startedNoDue each become 0, while the due map
             // and the recompute flag are kept. One bad field does not discard the summary.
             EXPECT_EQ(s.reviewSummary, (LibraryReviewSummary{0, 0, {{"475000", 3}}, true}));
         }},
        {"no manifest", {}, [](const FlashcardSet& s) {
             EXPECT_EQ(s.cardCount, std::nullopt);
             EXPECT_EQ(s.reviewSummary, std::nullopt);
             EXPECT_EQ(s.isLibraryPreview, false);
             // Without a file map the list is present but empty. A file map with one entry that is
             // not a map gives the same result further down, so its good entries are lost with the
             // bad one.
             EXPECT_EQ(s.libraryFiles, QList<LibraryFileEntry>());
         }},
        {"library placement", {{"libraryFolderId", str("")}, {"libraryOrder", integer(3)}}, [](const FlashcardSet& s) {
             EXPECT_EQ(s.libraryFolderId, std::nullopt);
             // The order is a double, so the stored integer 3 becomes 3.0. The infinite order in
             // the next row is dropped, while the folder id beside it is still read.
             EXPECT_EQ(s.libraryOrder, 3.0);
         }},
        {"infinite order", {{"libraryFolderId", str("f1")}, {"libraryOrder", number(INFINITY)}}, [](const FlashcardSet& s) {
             EXPECT_EQ(s.libraryFolderId, "f1");
             EXPECT_EQ(s.libraryOrder, std::nullopt);
         }},
        {"public-tools path", {{"path", str("/public-tools")}}, [](const FlashcardSet& s) {
             EXPECT_EQ(s.path, "/public-tools");
             // The path, a tag or an expiry is each enough to mark a preview. The tag needs its
             // exact case, and one number among the tags makes the whole array count for nothing.
             EXPECT_EQ(s.isLibraryPreview, true);
         }},
        {"public tag", {{"tags", array({str("x"), str("public-tool")})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.isLibraryPreview, true); }},
        {"tag in capitals", {{"tags", array({str("Public-Tool")})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.isLibraryPreview, false); }},
        {"tags with a number", {{"tags", array({str("public-tool"), integer(1)})}}, [](const FlashcardSet& s) { EXPECT_EQ(s.isLibraryPreview, false); }},
        {"public expiry of any type", {{"publicExpiresAt", integer(0)}}, [](const FlashcardSet& s) { EXPECT_EQ(s.isLibraryPreview, true); }},
        {"null public expiry", {{"publicExpiresAt", nil()}, {"path", str("")}}, [](const FlashcardSet& s) {
             // Any stored expiry other than null marks a preview, even the number 0 in the row
             // above, so the test is for presence and not for a date.
             EXPECT_EQ(s.isLibraryPreview, false);
             EXPECT_EQ(s.path, "");
         }},
        {"file map with a number entry", {{"fileMap", map({{"h1", map({{"fileName", str("a.pdf")}})}, {"h2", integer(1)}})}},
         [](const FlashcardSet& s) { EXPECT_EQ(s.libraryFiles, QList<LibraryFileEntry>()); }},
        {"plan settings that do not decode", {{"learningPlanConfig", map({{"quizDifficulty", str("extreme")}})}, {"name", str("Kept")}},
         [](const FlashcardSet& s) {
             // Here one unknown difficulty discards all plan settings, whereas the set files store
             // drops only the bad setting. The subject itself is still read.
             EXPECT_EQ(s.learningPlanConfig, std::nullopt);
             EXPECT_EQ(s.name, "Kept");
         }},
        {"plan settings", {{"learningPlanConfig", map({{"weeklyStudyDays", integer(5)}})}},
         [](const FlashcardSet& s) { EXPECT_EQ(s.learningPlanConfig->weeklyStudyDays, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(made(c.fields));
    }
}

TEST_F(FlashcardSetsStoreTest, LibraryFilesAreCopiedFromTheFileMap)
{
    const FlashcardSet set = made({{"fileMap", map({{"h1", map({{"fileName", str("a.pdf")},
                                                                 {"uploadDate", str("2024-05-01T10:00:00.250Z")},
                                                                 {"ingestState", str("Ready")},
                                                                 {"pageCount", integer(12)},
                                                                 {"processedPageCount", number(3.5)},
                                                                 {"contentType", integer(1)},
                                                                 {"plannerParticipation", str("excluded")}})},
                                                    {"h2", map({{"uploadDate", stamp(utc(2024, 5, 2))}, {"ingestState", str("ready")}})},
                                                    {"h3", map({{"uploadDate", str("2024-05-01")}})}})}});
    // The checks below dereference the optional and index three entries, so these two must stop
    // the test when they fail.
    ASSERT_TRUE(set.libraryFiles);
    ASSERT_EQ(set.libraryFiles->size(), 3);
    const LibraryFileEntry& first = set.libraryFiles->at(0);
    EXPECT_EQ(first.hash, "h1");
    EXPECT_EQ(first.fileName, "a.pdf");
    // The fraction of a second is accepted and kept here, although the set files store refuses the
    // same text.
    EXPECT_EQ(first.uploadDate, utc(2024, 5, 1, 10).addMSecs(250));
    EXPECT_EQ(first.ingestState, std::nullopt);
    EXPECT_EQ(first.pageCount, 12);
    // 3.5 is refused rather than cut to 3, unlike the card count, where 12.9 gives 12.
    EXPECT_EQ(first.processedPageCount, std::nullopt);
    EXPECT_EQ(first.contentType, std::nullopt);
    EXPECT_EQ(first.plannerParticipation, "excluded");
    // A missing name stays empty here; the set files store would fall back to the file's key.
    EXPECT_EQ(set.libraryFiles->at(1).fileName, "");
    EXPECT_EQ(set.libraryFiles->at(1).uploadDate, utc(2024, 5, 2));
    EXPECT_EQ(set.libraryFiles->at(1).ingestState, SetFileIngestState::ready);
    EXPECT_EQ(set.libraryFiles->at(2).uploadDate, std::nullopt);
}

TEST_F(FlashcardSetsStoreTest, RenameWritesTheNormalisedNameAndTheServerTime)
{
    put(subject("s1"), {{"name", str("Old")}, {"path", str("/p")}});
    // Whitespace at both ends goes, and each run inside, tab included, becomes one space.
    store.renameSet(QStringLiteral("s1"), QStringLiteral("  Cell \t  biology\n"));
    const auto fields = *stored(subject("s1"));
    EXPECT_EQ(fields.value("name"), str("Cell biology"));
    // The server time of the write comes from the fixture's clock, so it can be compared exactly.
    EXPECT_EQ(fields.value("updatedAt"), stamp(clock->now()));
    // A rename touches only the name and the update date; replacing the document would lose this
    // path.
    EXPECT_EQ(fields.value("path"), str("/p"));

    const QString sixty(60, QLatin1Char('x'));
    store.renameSet(QStringLiteral("s1"), sixty);
    EXPECT_EQ(stored(subject("s1"))->value("name"), str(sixty));

    // Sixty characters are the most a name may have, so 61 are refused. The second name is nothing
    // but whitespace, which leaves no name after normalising.
    for (const QString& invalid : {QString(61, QLatin1Char('y')), QStringLiteral(" \n ")}) {
        try {
            store.renameSet(QStringLiteral("s1"), invalid);
            // Reached only if the rename did not throw; without it, an accepted bad name would
            // pass unnoticed.
            ADD_FAILURE() << "renamed";
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
        }
    }
    // The refusal has to come before the write, so the last good name is still there. A bad name
    // is also no database error and leaves no log line.
    EXPECT_EQ(stored(subject("s1"))->value("name"), str(sixty));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FlashcardSetsStoreTest, ClientErrorsAreLoggedWithTheirPathAndRethrown)
{
    // Renaming a missing subject fails and does not create it, so the write has to be an update of
    // an existing document.
    expectDatabaseError(DocumentDatabaseError::Code::notFound, [&] { store.renameSet(QStringLiteral("missing"), QStringLiteral("Name")); });
    auto lines = log.lines("firestore.flashcardSets.rename.failed");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].attributes.value("path"), "/userFlashcardSets/u1/flashcardSets/missing");
    EXPECT_EQ(lines[0].attributes.value("firestoreCode"), "5");
    EXPECT_FALSE(lines[0].attributes.contains("setId"));

    put(subject("s1"), {});
    refuse("/userFlashcardSets/u1/flashcardSets", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.listSets(); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.fetchSet(QStringLiteral("s1")); });
    lines = log.lines("firestore.flashcardSets.list.failed");
    ASSERT_EQ(lines.size(), 2);
    // A failed single fetch logs the list event with the collection's path too, so these lines do
    // not tell which subject was asked for.
    for (const auto& line : lines)
        EXPECT_EQ(line.attributes.value("path"), "/userFlashcardSets/u1/flashcardSets");
}

TEST_F(FlashcardSetsStoreTest, NotConfiguredReadsLogTheirSkipAndRenameThrowsSilentlyBeforeLookingAtTheName)
{
    const FlashcardSetsStore refused(QStringLiteral("u1"), unconfigured);
    expectNotConfigured([&] { refused.listSets(); });
    expectNotConfigured([&] { refused.fetchSet(QStringLiteral("s1")); });
    const auto lines = log.lines("firestore.flashcardSets.list.skipped");
    ASSERT_EQ(lines.size(), 2);
    // The second line is the one from fetchSet; it has the same attributes as a listing and no set
    // id.
    EXPECT_EQ(lines[1].attributes, (QMap<QString, QString>{{"reason", "firebase_not_configured"},
                                                           {"expectedUid", "u1"},
                                                           {"projectId", "unknown"},
                                                           {"path", "/userFlashcardSets/<uid>/flashcardSets"}}));
    log.clear();
    // This name would fail validation in a configured store. Getting the configuration error
    // instead shows which check comes first.
    expectNotConfigured([&] { refused.renameSet(QStringLiteral("s1"), QString()); });
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
