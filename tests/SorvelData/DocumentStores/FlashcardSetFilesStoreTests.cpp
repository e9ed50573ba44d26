/*
 * Drives the set files store against the fixture's database and checks what it returns, throws and
 * logs. A test writes a document with put and then calls the store with the matching ids, so the
 * stored fields decide the result. The listing is the central call: it takes both the files and
 * the plan settings from the subject document. It is also the one method expected to log; the
 * other reads throw the same errors and leave the log empty.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/FlashcardSetFilesStore.h"
#include "StoreTestSupport.h"

#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The store and the subject path must name the same user, or the helpers would write a document
// that the store never reads.
class FlashcardSetFilesStoreTest : public DocumentStoreTest {
protected:
    FlashcardSetFilesStore store{QStringLiteral("u1"), app};
    DocumentPath subject = StorePaths::subject(QStringLiteral("u1"), QStringLiteral("s1"));

    // Replaces the whole subject document and returns the ids in listing order.
    QStringList listedIds(const DocumentFields& fileMap)
    {
        put(subject, {{"fileMap", map(fileMap)}});
        QStringList ids;
        for (const SetFile& file : store.listSetFiles(QStringLiteral("s1")).files)
            ids.append(file.id);
        return ids;
    }
    // EXPECT_EQ records a wrong count without leaving the function, and value(0) gives a default
    // SetFile for an empty list, so a failed listing does not read out of range.
    SetFile onlyFile(const DocumentFields& entry)
    {
        const auto files = listedFiles(entry);
        EXPECT_EQ(files.size(), 1);
        return files.value(0);
    }
    // The key h1 becomes the file's id, and also its file name when the entry holds no usable one.
    QList<SetFile> listedFiles(const DocumentFields& entry)
    {
        put(subject, {{"fileMap", map({{"h1", map(entry)}})}});
        return store.listSetFiles(QStringLiteral("s1")).files;
    }
};

TEST_F(FlashcardSetFilesStoreTest, NotConfiguredOnlyTheListingLogsItsSkip)
{
    const FlashcardSetFilesStore refused(QStringLiteral("u1"), unconfigured);
    expectNotConfigured([&] { refused.listSetFiles(QStringLiteral("s1")); });
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].isError);
    EXPECT_EQ(lines[0].event, "firestore.setFiles.list.skipped");
    // The logged path is a template with placeholders, unlike the real path logged for a database
    // error. The set id is still given in its own attribute.
    EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"reason", "firebase_not_configured"},
                                                           {"expectedUid", "u1"},
                                                           {"projectId", "unknown"},
                                                           {"path", "/userFlashcardSets/<uid>/flashcardSets/<setId>"},
                                                           {"setId", "s1"}}));

    // The listing's line has to go first, or the check for an empty log at the end would fail.
    log.clear();
    expectNotConfigured([&] { refused.fetchLearningPlanConfig(QStringLiteral("s1")); });
    expectNotConfigured([&] { refused.fetchSubjectBuildMetadata(QStringLiteral("s1")); });
    expectNotConfigured([&] { refused.fetchUploadDocument(QStringLiteral("s1"), QStringLiteral("h")); });
    expectNotConfigured([&] { refused.fetchPdfUploadPlanRequest(QStringLiteral("s1"), QStringLiteral("r")); });
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FlashcardSetFilesStoreTest, VisibilityRulesDecideWhichEntriesAreListed)
{
    const auto entry = [](DocumentFields fields) { return map(std::move(fields)); };
    // A text entry whose trimmed source hash names another key is left out: "def" points at "abc"
    // and goes, while "abc" points at itself and stays. The type is recognised despite its
    // capitals. The same entry as a PDF stays, and so does one with a blank hash.
    const DocumentFields textCopy{{"sourceFileHash", str(" abc ")}, {"contentType", str("Text/Markdown")}};
    DocumentFields withPdf = textCopy;
    withPdf["contentType"] = str("application/pdf");
    DocumentFields blankSource = textCopy;
    blankSource["sourceFileHash"] = str("   ");

    // Visibility is matched with its case. "hidden" removes an entry, and "visible" keeps even a
    // highlight selection. "Hidden" is neither, so the source kind decides: the highlight goes,
    // and the entry without a kind is listed.
    const QStringList ids = listedIds({
        {"", entry({})},
        {"not-a-map", str("file.pdf")},
        {"hidden", entry({{"documentLibraryVisibility", str("hidden")}, {"sourceKind", str("pdf")}})},
        {"visible-highlight", entry({{"documentLibraryVisibility", str("visible")}, {"sourceKind", str("highlight_selection")}})},
        {"capital-hidden-highlight", entry({{"documentLibraryVisibility", str("Hidden")}, {"sourceKind", str("highlight_selection")}})},
        {"capital-hidden", entry({{"documentLibraryVisibility", str("Hidden")}})},
        {"def", entry(textCopy)},
        {"abc", entry(textCopy)},
        {"pdf-copy", entry(withPdf)},
        {"blank-source", entry(blankSource)},
    });
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()),
              (QSet<QString>{"visible-highlight", "capital-hidden", "abc", "pdf-copy", "blank-source"}));
}

TEST_F(FlashcardSetFilesStoreTest, EntryFieldsAreReadLeniently)
{
    // Good and bad values are mixed in one entry on purpose: a field that cannot be read must not
    // affect its neighbours.
    const SetFile file = onlyFile({
        {"fileName", str(" \n notes.pdf \n")},
        {"uploadDate", str("2024-05-01T12:00:00+02:00")},
        {"importedAt", stamp(utc(2024, 4, 1, 8))},
        {"storagePath", str("uploads/u1/h1.pdf")},
        {"contentType", str("application/pdf")},
        {"pageCount", number(12.9)},
        {"kind", str("pdf")},
        {"ingestState", str("Ready")},
        {"analysisState", str("done")},
        {"questionBank", map({{"answerKey", str("none")}, {"mode", str("verbatim")}})},
        {"firstLook", map({{"pageCount", str("not a number")}})},
        {"quickQuiz", integer(3)},
        {"plannerParticipation", str("excluded")},
        {"ingestFailureReason", str("ocr")},
    });
    EXPECT_EQ(file.id, "h1");
    EXPECT_EQ(file.fileName, "notes.pdf");
    // 12:00 at +02:00 is 10:00 UTC. This date is stored as text and the next one as a timestamp,
    // and both forms are read.
    EXPECT_EQ(file.uploadDate, utc(2024, 5, 1, 10));
    EXPECT_EQ(file.importedAt, utc(2024, 4, 1, 8));
    EXPECT_EQ(file.storagePath, "uploads/u1/h1.pdf");
    EXPECT_EQ(file.pageCount, 12);
    EXPECT_EQ(file.kind, "pdf");
    // State text is matched with its case, so "Ready" gives nothing while "done" is found.
    EXPECT_EQ(file.ingestState, std::nullopt);
    EXPECT_EQ(file.analysisState, SetFileAnalysisState::done);
    // The flag says that something other than null is stored as a question bank. It does not
    // depend on whether the bank itself decodes, as the Boolean row in the table below shows.
    EXPECT_EQ(file.isQuestionBank, true);
    ASSERT_TRUE(file.questionBank);
    EXPECT_EQ(file.questionBank->mode, SetFileQuestionBank::Mode::verbatim);
    // A nested map with a bad field is dropped as a whole, not field by field. A number in place
    // of the map, as for the quick quiz, gives nothing either.
    EXPECT_EQ(file.firstLook, std::nullopt);
    EXPECT_EQ(file.quickQuiz, std::nullopt);
    EXPECT_EQ(file.plannerParticipation, "excluded");
    EXPECT_EQ(file.ingestFailureReason, "ocr");
    EXPECT_EQ(file.mimeType, std::nullopt);

    struct Case {
        const char* name;
        DocumentFields entry;
        std::function<void(const SetFile&)> check;
    };
    // Text dates need a time and, in this reader, no fraction of a second. Page counts must be
    // numbers, so the text "12" is refused. Fractions are cut towards zero, which makes -2.9 into
    // -2 and not -3. 1e19 is above the largest qint64, about 9.22e18, and gives nothing.
    const Case cases[] = {
        {"blank name", {{"fileName", str("   ")}}, [](const SetFile& f) { EXPECT_EQ(f.fileName, "h1"); }},
        {"number name", {{"fileName", integer(4)}}, [](const SetFile& f) { EXPECT_EQ(f.fileName, "h1"); }},
        {"fraction date", {{"uploadDate", str("2024-05-01T10:00:00.250Z")}}, [](const SetFile& f) { EXPECT_EQ(f.uploadDate, std::nullopt); }},
        {"bare date", {{"uploadDate", str("2024-05-01")}}, [](const SetFile& f) { EXPECT_EQ(f.uploadDate, std::nullopt); }},
        {"number date", {{"uploadDate", integer(1714557600)}}, [](const SetFile& f) { EXPECT_EQ(f.uploadDate, std::nullopt); }},
        {"text page count", {{"pageCount", str("12")}}, [](const SetFile& f) { EXPECT_EQ(f.pageCount, std::nullopt); }},
        {"negative fraction", {{"pageCount", number(-2.9)}}, [](const SetFile& f) { EXPECT_EQ(f.pageCount, -2); }},
        {"NaN page count", {{"pageCount", number(std::nan(""))}}, [](const SetFile& f) { EXPECT_EQ(f.pageCount, std::nullopt); }},
        {"infinite page count", {{"pageCount", number(INFINITY)}}, [](const SetFile& f) { EXPECT_EQ(f.pageCount, std::nullopt); }},
        {"huge page count", {{"pageCount", number(1e19)}}, [](const SetFile& f) { EXPECT_EQ(f.pageCount, std::nullopt); }},
        {"null question bank", {{"questionBank", nil()}}, [](const SetFile& f) {
             // A stored null means that there is no question bank, so the flag is false. Without
             // the field the flag stays unset, as the next row checks, and callers can tell the
             // two apart.
             EXPECT_EQ(f.isQuestionBank, false);
             EXPECT_EQ(f.questionBank, std::nullopt);
         }},
        {"no question bank", {}, [](const SetFile& f) { EXPECT_EQ(f.isQuestionBank, std::nullopt); }},
        {"Boolean question bank", {{"questionBank", boolean(true)}}, [](const SetFile& f) {
             EXPECT_EQ(f.isQuestionBank, true);
             EXPECT_EQ(f.questionBank, std::nullopt);
         }},
    };
    for (const Case& c : cases) {
        // Names the row when the count check in onlyFile fails, since that check reports the same
        // source line for every row.
        SCOPED_TRACE(c.name);
        c.check(onlyFile(c.entry));
    }
}

TEST_F(FlashcardSetFilesStoreTest, FilesComeNewestFirstThenByNameAndThePlanSettingsBeside)
{
    // Two files share a date, so their names must decide between them. The undated file has the
    // name that would sort first and still comes last, which shows that the date is compared
    // before the name.
    const QDateTime same = utc(2024, 5, 1);
    put(subject, {{"fileMap", map({{"b", map({{"fileName", str("b.pdf")}, {"uploadDate", stamp(same)}})},
                                   {"a", map({{"fileName", str("A.pdf")}, {"uploadDate", stamp(same)}})},
                                   {"undated", map({{"fileName", str("0.pdf")}})},
                                   {"new", map({{"fileName", str("z.pdf")}, {"uploadDate", stamp(same.addDays(1))}})}})},
                  {"learningPlanConfig", map({{"examDate", str(" 2024-06-01 ")}, {"quizDifficulty", str("Stretch")}})}});
    const auto listing = store.listSetFiles(QStringLiteral("s1"));
    QStringList ids;
    for (const SetFile& file : listing.files)
        ids.append(file.id);
    EXPECT_EQ(ids, (QStringList{"new", "a", "b", "undated"}));
    ASSERT_TRUE(listing.learningPlanConfig);
    EXPECT_EQ(listing.learningPlanConfig->examDate, "2024-06-01");
    // "Stretch" with a capital matches no difficulty. Only that setting is lost; the exam date
    // beside it is still read and trimmed.
    EXPECT_EQ(listing.learningPlanConfig->quizDifficulty, std::nullopt);
    // The listing and the separate read must decode the settings by the same rules, or two callers
    // would see different plans for one subject.
    EXPECT_EQ(store.fetchLearningPlanConfig(QStringLiteral("s1")), listing.learningPlanConfig);

    // A file map that is not a map lists nothing, and the plan settings are still read.
    put(subject, {{"fileMap", str("none")}, {"learningPlanConfig", map({})}});
    const auto bare = store.listSetFiles(QStringLiteral("s1"));
    EXPECT_TRUE(bare.files.isEmpty());
    EXPECT_EQ(bare.learningPlanConfig, LearningPlanConfig());
}

TEST_F(FlashcardSetFilesStoreTest, AMissingSubjectIsNoError)
{
    // The listing answers with an empty value, while the single reads answer with nullopt. None of
    // them throws, so callers must check the optional before using it.
    EXPECT_EQ(store.listSetFiles(QStringLiteral("gone")), FlashcardSetFilesStore::Listing());
    EXPECT_EQ(store.fetchLearningPlanConfig(QStringLiteral("gone")), std::nullopt);
    EXPECT_EQ(store.fetchSubjectBuildMetadata(QStringLiteral("gone")), std::nullopt);
    EXPECT_EQ(store.fetchUploadDocument(QStringLiteral("gone"), QStringLiteral("h")), std::nullopt);
    EXPECT_EQ(store.fetchPdfUploadPlanRequest(QStringLiteral("gone"), QStringLiteral("r")), std::nullopt);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FlashcardSetFilesStoreTest, ProcessingDocumentsAndBuildMetadataDecodeOrFail)
{
    // Upload documents lie below the subject, while plan requests have a tree of their own, keyed
    // by user, set and request. A change to either path has to be made here as well.
    put(subject.collection("uploads").document("h1"),
        {{"status", str("processing")},
         {"ingestProgress", DocumentValue::map({{"stage", str("ocr")}, {"pagesOcrDone", integer(3)}, {"updatedAt", stamp(utc(2024, 5, 1, 10))}})}});
    put(CollectionPath("pdfUploadPlans").document("u1").collection("sets").document("s1").collection("requests").document("r1"),
        {{"status", str("queued")}});
    const auto progress = store.fetchUploadDocument(QStringLiteral("s1"), QStringLiteral("h1"));
    ASSERT_TRUE(progress);
    // The document's status arrives as indexStatus, and the nested progress map is flattened
    // beside it. Members not named in the initialiser keep their defaults, so the comparison also
    // shows that nothing else was filled in.
    EXPECT_EQ(*progress, (UploadIngestProgress{.indexStatus = "processing", .stage = "ocr", .pagesOcrDone = 3, .updatedAt = utc(2024, 5, 1, 10)}));
    EXPECT_EQ(store.fetchPdfUploadPlanRequest(QStringLiteral("s1"), QStringLiteral("r1")), (PdfUploadPlanStatus{.status = "queued"}));

    put(subject, {{"name", str("Biology")}, {"deletionId", str("")}});
    const auto metadata = store.fetchSubjectBuildMetadata(QStringLiteral("s1"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->name, "Biology");
    // Build metadata is strict where file entries are lenient: a number as the name makes the
    // whole read throw instead of falling back.
    put(subject, {{"name", integer(3)}});
    EXPECT_THROW(store.fetchSubjectBuildMetadata(QStringLiteral("s1")), DecodingError);
}

TEST_F(FlashcardSetFilesStoreTest, ClientErrorsOfTheListingAreLoggedOnceAndRethrown)
{
    put(subject, {{"fileMap", map({{"h1", map({})}})}});
    // The refusal is set on a path above the subject and still applies to reads below it.
    refuse("/userFlashcardSets/u1", DocumentDatabaseError::Code::permissionDenied);
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.listSetFiles(QStringLiteral("s1")); });
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, "firestore.setFiles.list.failed");
    EXPECT_EQ(lines[0].attributes.value("path"), "/userFlashcardSets/u1/flashcardSets/s1");
    EXPECT_EQ(lines[0].attributes.value("setId"), "s1");
    // The database code is logged as its number, here 7 for permission denied.
    EXPECT_EQ(lines[0].attributes.value("firestoreCode"), "7");
    EXPECT_EQ(lines[0].attributes.value("projectId"), "sorvel-test");

    // From here on, a single line from either of the other reads would fail the test; they only
    // pass the error on.
    log.clear();
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied, [&] { store.fetchLearningPlanConfig(QStringLiteral("s1")); });
    expectDatabaseError(DocumentDatabaseError::Code::permissionDenied,
                        [&] { store.fetchUploadDocument(QStringLiteral("s1"), QStringLiteral("h1")); });
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(FlashcardSetFilesStoreTest, OfflineTheListingMayAnswerFromTheLocalCopyButProcessingReadsFail)
{
    // Both documents are read once while the database still answers, so either could have a local
    // copy. The later failure of the upload read therefore cannot be put down to a document that
    // was never fetched.
    put(subject, {{"fileMap", map({{"h1", map({})}})}});
    put(subject.collection("uploads").document("h1"), {{"stage", str("ocr")}});
    ASSERT_EQ(store.listSetFiles(QStringLiteral("s1")).files.size(), 1);
    ASSERT_TRUE(store.fetchUploadDocument(QStringLiteral("s1"), QStringLiteral("h1")));

    refuse("/", DocumentDatabaseError::Code::unavailable);
    // The refusal is still in force, so this one file can only come from the local copy. A caller
    // may thus get an older listing while offline, but never a processing state shown as current.
    EXPECT_EQ(store.listSetFiles(QStringLiteral("s1")).files.size(), 1);
    expectDatabaseError(DocumentDatabaseError::Code::unavailable,
                        [&] { store.fetchUploadDocument(QStringLiteral("s1"), QStringLiteral("h1")); });
}

TEST_F(FlashcardSetFilesStoreTest, IdsReachTheDatabaseUnchangedOrAreRefused)
{
    // A space, a plus and a percent sign would change under URL encoding or decoding. The document
    // is found only if the id stays the same string all the way.
    put(StorePaths::subject("u1", "set with space+%"), {{"fileMap", map({{"h1", map({})}})}});
    EXPECT_EQ(store.listSetFiles(QStringLiteral("set with space+%")).files.size(), 1);
    // A slash would add path segments, and .. is not allowed as a document id. Such ids are
    // refused as an invalid argument, and the listing logs the refusal once like any other
    // database error.
    for (const QString bad : {"", "a/b", ".."}) {
        SCOPED_TRACE(bad.toStdString());
        log.clear();
        expectDatabaseError(DocumentDatabaseError::Code::invalidArgument, [&] { store.listSetFiles(bad); });
        EXPECT_EQ(log.lines("firestore.setFiles.list.failed").size(), 1);
    }
}

} // namespace
