/*
 * Checks the mapping between SavedExhibit and its stored fields in both directions, then listing,
 * merging, deletion and errors on the in-memory database. The helper exhibit builds input, written
 * encodes it into comparable fields, and minimal gives the smallest document that still decodes.
 * Saving takes two steps, documentFields and then setData with merge on, so a field the encoder
 * leaves out keeps its stored value while one written as null is overwritten.
 */
#include "SorvelData/DocumentStores/SavedExhibitsStore.h"
#include "StoreTestSupport.h"

#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class SavedExhibitsStoreTest : public DocumentStoreTest {
protected:
    SavedExhibitsStore store{QStringLiteral("u1"), app};

    // Caption, urlHint and note stay unset so that the encoder has absent values to write as null.
    static SavedExhibit exhibit(SavedExhibitKind kind, std::optional<QString> markdown = std::nullopt, bool truncated = false)
    {
        SavedExhibit e;
        e.kind = kind;
        e.flashcardSetId = QStringLiteral("s1");
        e.fileHash = QStringLiteral("hash");
        // The slash matters because it separates segments in a document path; the field must still
        // hold the id unchanged.
        e.imageId = QStringLiteral("img/1.png");
        e.pageNumber = 4;
        e.altText = QStringLiteral("alt");
        e.fileName = QStringLiteral("book.pdf");
        e.savedAtMs = 1700000000000;
        // Untidy on purpose: the encoder trims, collapses inner blanks and lowercases, giving
        // "cell biology".
        e.tags = {QStringLiteral("  Cell   Biology "), QStringLiteral("exam")};
        e.contentMarkdown = std::move(markdown);
        e.truncated = truncated;
        return e;
    }
    static DocumentFields written(const SavedExhibit& e)
    {
        DocumentFields fields;
        const WriteFields write = SavedExhibitsStore::documentFields(e);
        for (auto it = write.cbegin(); it != write.cend(); ++it)
            fields.insert(it.key(), it.value().value());
        return fields;
    }
    // These three fields are required; without them decodeExhibit returns nothing.
    static DocumentFields minimal(DocumentFields extra = {})
    {
        DocumentFields fields{{"fileHash", str("h")}, {"imageId", str("i")}, {"flashcardSetId", str("s1")}};
        // Values in extra replace the defaults of the same name, which lets a test blank out a
        // required field.
        fields.insert(extra);
        return fields;
    }
};

TEST_F(SavedExhibitsStoreTest, AWholeExhibitIsWrittenWithNullsForWhatItLacks)
{
    // For an image the markdown text and the truncated flag are left out altogether, not written
    // as null. The full comparison would also catch any additional key.
    const DocumentFields image = written(exhibit(SavedExhibitKind::image, QStringLiteral("ignored"), true));
    EXPECT_EQ(image, (DocumentFields{{"v", integer(1)}, {"kind", str("image")}, {"flashcardSetId", str("s1")}, {"fileHash", str("hash")},
                                     {"imageId", str("img/1.png")}, {"pageNumber", integer(4)}, {"altText", str("alt")},
                                     {"caption", nil()}, {"fileName", str("book.pdf")}, {"savedAtMs", integer(1700000000000)},
                                     {"urlHint", nil()}, {"tags", array({str("cell biology"), str("exam")})}, {"note", nil()}}));

    // 20000 characters is the longest text kept whole. At exactly that length nothing is cut, and
    // a truncated flag already set by the caller is kept.
    const QString exact(20000, QLatin1Char('a'));
    DocumentFields markdown = written(exhibit(SavedExhibitKind::markdown, exact));
    EXPECT_EQ(markdown.value("contentMarkdown"), str(exact));
    EXPECT_EQ(markdown.value("truncated"), boolean(false));
    EXPECT_EQ(written(exhibit(SavedExhibitKind::markdown, exact, true)).value("truncated"), boolean(true));

    // 15000 + 1 + 5001 makes 20002 characters, two over the limit. The cut falls back to the line
    // break instead of splitting the second line, so only the 15000 leading characters remain and
    // truncated turns true.
    const QString longer = QString(15000, QLatin1Char('a')) + QLatin1Char('\n') + QString(5001, QLatin1Char('b'));
    markdown = written(exhibit(SavedExhibitKind::markdown, longer));
    EXPECT_EQ(markdown.value("contentMarkdown"), str(QString(15000, QLatin1Char('a'))));
    EXPECT_EQ(markdown.value("truncated"), boolean(true));
    // With no text the key is missing, so a merge leaves markdown that is already stored alone.
    EXPECT_FALSE(written(exhibit(SavedExhibitKind::markdown)).contains("contentMarkdown"));
}

TEST_F(SavedExhibitsStoreTest, StoredFieldsAreReadLeniently)
{
    EXPECT_EQ(SavedExhibitsStore::decodeExhibit({{"fileHash", str("h")}, {"imageId", str("i")}}), std::nullopt);
    // An empty required text counts as missing.
    EXPECT_EQ(SavedExhibitsStore::decodeExhibit(minimal({{"fileHash", str("")}})), std::nullopt);

    const SavedExhibit plain = *SavedExhibitsStore::decodeExhibit(minimal());
    EXPECT_EQ(plain.kind, SavedExhibitKind::image);
    EXPECT_EQ(plain.pageNumber, 1);
    EXPECT_EQ(plain.savedAtMs, 0);
    EXPECT_TRUE(plain.tags.isEmpty());
    EXPECT_EQ(plain.altText, "");
    EXPECT_EQ(plain.urlHint, std::nullopt);

    // Pages start at 1, so zero, negative, non-finite and oversized numbers all become 1, while
    // 3.9 is cut to 3. The text "5" is not parsed and also gives 1.
    const std::pair<DocumentValue, qint64> pages[] = {{integer(0), 1}, {integer(-3), 1}, {number(3.9), 3}, {number(std::nan("")), 1},
                                                      {number(-INFINITY), 1}, {number(1e300), 1}, {str("5"), 1}};
    for (const auto& [stored, page] : pages)
        EXPECT_EQ(SavedExhibitsStore::decodeExhibit(minimal({{"pageNumber", stored}}))->pageNumber, page);

    // Kind matches by exact case, so "Markdown" falls back to image. Tags that are not text are
    // dropped singly, an empty caption reads as absent, and numbers are cut towards zero: 5.9
    // gives 5 and -12.7 gives -12.
    const SavedExhibit full = *SavedExhibitsStore::decodeExhibit(minimal({
        {"kind", str("Markdown")},
        {"urlHint", map({{"url", str("https://x")}, {"expiresAt", number(5.9)}})},
        {"tags", array({str("a"), integer(1), str("b")})},
        {"caption", str("")},
        {"savedAtMs", number(-12.7)},
        {"truncated", integer(1)},
    }));
    EXPECT_EQ(full.kind, SavedExhibitKind::image);
    EXPECT_EQ(full.urlHint, (SavedExhibitURLHint{"https://x", 5}));
    EXPECT_EQ(full.tags, (QStringList{"a", "b"}));
    EXPECT_EQ(full.caption, std::nullopt);
    EXPECT_EQ(full.savedAtMs, -12);
    EXPECT_FALSE(full.truncated);

    // A hint needs both a non-empty url and a usable expiry; lacking either, it is dropped whole
    // while the exhibit still decodes.
    for (const DocumentValue& hint : {map({{"url", str("https://x")}}), map({{"url", str("")}, {"expiresAt", integer(1)}}),
                                      map({{"url", str("https://x")}, {"expiresAt", number(NAN)}})})
        EXPECT_EQ(SavedExhibitsStore::decodeExhibit(minimal({{"urlHint", hint}}))->urlHint, std::nullopt);
    EXPECT_EQ(SavedExhibitsStore::decodeExhibit(minimal({{"savedAtMs", number(NAN)}}))->savedAtMs, 0);
}

TEST_F(SavedExhibitsStoreTest, SavedExhibitsListNewestFirstAndMergesTouchOnlyTheirFields)
{
    SavedExhibit older = exhibit(SavedExhibitKind::markdown, QStringLiteral("# Table"));
    older.note = QStringLiteral(" keep me ");
    SavedExhibit newer = exhibit(SavedExhibitKind::image);
    newer.imageId = QStringLiteral("fig-2");
    // One second later than the other exhibit, which decides the order expected below.
    newer.savedAtMs += 1000;
    newer.urlHint = SavedExhibitURLHint{"https://cdn/x", 99};
    for (const SavedExhibit& e : {older, newer})
        store.setData(store.document(e.flashcardSetId, e.fileHash, e.imageId), SavedExhibitsStore::documentFields(e), true);
    // Lacks the three required fields, so listing leaves it out, although it sits in the same
    // collection and has a save time.
    put(store.collection("s1").document("stray"), {{"tags", array({str("x")})}, {"savedAtMs", integer(1)}});

    QList<SavedExhibit> listed = store.listSavedExhibits(QStringLiteral("s1"));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].imageId, "fig-2");
    EXPECT_EQ(listed[0].urlHint, newer.urlHint);
    EXPECT_EQ(listed[1].contentMarkdown, "# Table");
    // The note was given as " keep me " and is trimmed on the way through.
    EXPECT_EQ(listed[1].note, "keep me");
    EXPECT_EQ(listed[1].tags, (QStringList{"cell biology", "exam"}));

    // Saving the same exhibit as an image keeps the markdown fields; a tag update keeps the note.
    const DocumentPath path = store.document("s1", older.fileHash, older.imageId);
    // Set, hash and image id alone make up the path, so changing the kind writes to the same
    // document.
    SavedExhibit asImage = older;
    asImage.kind = SavedExhibitKind::image;
    store.setData(path, SavedExhibitsStore::documentFields(asImage), true);
    store.setData(path, {{"tags", DocumentValue::array({str("new")})}}, true);
    const DocumentFields fields = *stored(path);
    EXPECT_EQ(fields.value("contentMarkdown"), str("# Table"));
    EXPECT_EQ(fields.value("note"), str("keep me"));
    // Merging works per field: the tags array is replaced as a whole, not joined with the old
    // tags.
    EXPECT_EQ(fields.value("tags"), array({str("new")}));

    store.deleteDocument(path);
    // Only the newer exhibit is left; the stray document still exists but does not count.
    EXPECT_EQ(store.listSavedExhibits(QStringLiteral("s1")).size(), 1);
}

TEST_F(SavedExhibitsStoreTest, ErrorsPassUnchangedAndNothingIsLogged)
{
    const SavedExhibitsStore refused(QStringLiteral("u1"), unconfigured);
    // Built with the configured store, so the errors below come from the calls themselves and not
    // from making the path.
    const DocumentPath path = store.document("s1", "h", "i");
    expectNotConfigured([&] { refused.listSavedExhibits(QStringLiteral("s1")); });
    expectNotConfigured([&] { refused.setData(path, {}, true); });
    expectNotConfigured([&] { refused.deleteDocument(path); });

    // This short prefix covers the collection and every document under it, so list, write and
    // delete are all refused.
    refuse("/userFlashcardSets", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.listSavedExhibits(QStringLiteral("s1")); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.setData(path, {}, true); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.deleteDocument(path); });
    // The log is not cleared in between, so this covers the unconfigured calls as well as the
    // refused ones.
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
