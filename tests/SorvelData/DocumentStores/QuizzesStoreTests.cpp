/*
 * Checks how QuizzesStore decodes, lists, counts and logs quiz documents. The decoding tests hand
 * field maps straight to the static decoders, while the others write documents with put and read
 * them back through the database or the store. Database, apps, fault hook and log come from
 * DocumentStoreTest, which is built anew for each test, so no documents or refusals carry over.
 * Log lines do add up within a test, so the last one clears them between its two halves.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/QuizzesStore.h"
#include "StoreTestSupport.h"

#include <cmath>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class QuizzesStoreTest : public DocumentStoreTest {
protected:
    QuizzesStore store{QStringLiteral("u1"), app};
    // Must name the same user as the store and the set id passed to its calls; otherwise put would
    // fill a collection that listQuizzes never reads.
    CollectionPath quizzes = StorePaths::subject(QStringLiteral("u1"), QStringLiteral("s1")).collection(QStringLiteral("quizzes"));

    // The second argument is the document id, which decodeQuiz falls back to when the fields hold
    // no usable id.
    static Quiz decoded(const DocumentFields& fields) { return QuizzesStore::decodeQuiz(fields, QStringLiteral("doc-1")); }
};

TEST_F(QuizzesStoreTest, QuizFieldsAreReadLeniently)
{
    EXPECT_EQ(decoded({}).id, "doc-1");
    // An id of blanks counts as missing, so the document id wins; a real id is trimmed, so " q-7 "
    // becomes "q-7".
    EXPECT_EQ(decoded({{"id", str("   ")}}).id, "doc-1");
    EXPECT_EQ(decoded({{"id", str(" q-7 ")}}).id, "q-7");

    // Eight questions make the fallback count recognisable: a result of 8 can only come from the
    // length of this list.
    const DocumentValue eight = array(DocumentValue::Array(8, str("q")));
    // A usable questionCount wins, fractions being cut: 12.9 gives 12. Text must be a whole
    // number, so "12.5" and "" fall back to the length of questions. 1e20 and the twenty-digit
    // text exceed a qint64 (about 9.2e18), and with no questions list to fall back to they give no
    // count.
    const std::pair<DocumentFields, std::optional<qint64>> counts[] = {
        {{{"questionCount", str("12")}}, 12},
        {{{"questionCount", number(12.9)}}, 12},
        {{{"questionCount", str("+12")}}, 12},
        {{{"questionCount", str("12.5")}, {"questions", eight}}, 8},
        {{{"questionCount", str("")}, {"questions", eight}}, 8},
        {{{"questionCount", number(std::nan(""))}, {"questions", eight}}, 8},
        {{{"questionCount", number(1e20)}}, std::nullopt},
        {{{"questionCount", str("99999999999999999999")}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [fields, expected] : counts) {
        const Quiz quiz = decoded(fields);
        EXPECT_EQ(quiz.questionCount, expected);
        // With no count of their own, the settings take over the quiz's count, or 0 when the quiz
        // has none either.
        EXPECT_EQ(quiz.settings.questionCount, expected.value_or(0));
    }

    // Each field has its own tolerance: a non-zero integer passes as true for reasonsPending, but
    // createdAt must be a timestamp, so plain milliseconds read as absent. The name keeps its
    // blanks, unlike the id.
    const Quiz quiz = decoded({{"name", str(" Name ")}, {"reasonsPending", integer(2)}, {"createdAt", integer(1700000000000)},
                               {"settings", map({{"answerMode", str("MIXED")}, {"questionCount", integer(5)}, {"grouped", str("true")},
                                                 {"intent", str("import")}, {"targetGroupSize", number(3.5)}})},
                               {"questionSliceOf", map({{"parentQuizId", str("p1")}})}});
    EXPECT_EQ(quiz.name, " Name ");
    EXPECT_EQ(quiz.reasonsPending, true);
    EXPECT_EQ(quiz.createdAt, std::nullopt);
    // Mode names match by exact case, so "MIXED" falls back to single instead of failing the quiz.
    EXPECT_EQ(quiz.settings.answerMode, QuizSettings::AnswerMode::single);
    EXPECT_EQ(quiz.settings.questionCount, 5);
    // The text "true" is not taken for a boolean, though numeric fields such as questionCount do
    // accept text.
    EXPECT_EQ(quiz.settings.grouped, std::nullopt);
    EXPECT_EQ(quiz.settings.targetGroupSize, 3);
    // decodeQuiz leaves the intent unset even when it is stored; quizFromDocument is what fills
    // it, as the import test shows.
    EXPECT_EQ(quiz.settings.intent, std::nullopt);
    EXPECT_EQ(quiz.questionSliceOf, QuizSliceLineage{"p1"});
    // A slice map without a parent id gives no lineage at all, not one with an empty id.
    EXPECT_EQ(decoded({{"questionSliceOf", map({})}}).questionSliceOf, std::nullopt);
}

TEST_F(QuizzesStoreTest, GenerationAndCognitiveMixAreAllOrNothing)
{
    // A null pointer stands for a field that is not there.
    EXPECT_EQ(QuizzesStore::decodeGeneration(nullptr), std::nullopt);
    // An unknown mode discards the whole generation, although chapterId is readable.
    const DocumentValue unknown = map({{"mode", str("book")}, {"chapterId", str("c")}});
    EXPECT_EQ(QuizzesStore::decodeGeneration(&unknown), std::nullopt);
    const DocumentValue chapter = map({{"mode", str("chapter")}});
    QuizGeneration modeOnly;
    modeOnly.mode = QuizGeneration::Mode::chapter;
    EXPECT_EQ(QuizzesStore::decodeGeneration(&chapter), modeOnly);
    // List elements are judged one by one: 1 stays, "2" is parsed, "x" is dropped and 3.7 is cut
    // to 3. When no element survives, as in primaryPageIndices, the list is absent instead of
    // empty.
    const DocumentValue pages = map({{"mode", str("semantic")}, {"pageIndices", array({integer(1), str("2"), str("x"), number(3.7)})},
                                     {"primaryPageIndices", array({str("x")})}, {"topK", str("4")}});
    const auto generation = QuizzesStore::decodeGeneration(&pages);
    ASSERT_TRUE(generation);
    EXPECT_EQ(generation->pageIndices, (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(generation->primaryPageIndices, std::nullopt);
    EXPECT_EQ(generation->topK, 4);
    // An empty stored list also reads as absent, so callers never get an empty list from either
    // case.
    const DocumentValue empty = array({});
    EXPECT_EQ(QuizzesStore::readIntArray(&empty), std::nullopt);

    // One share of the wrong type discards the whole mix, even though knowledge is valid. A share
    // that is merely missing does no harm, as the next case shows.
    const DocumentValue stringShare = map({{"knowledge", number(0.5)}, {"thinking", str("0.2")}});
    EXPECT_EQ(QuizzesStore::decodeCognitiveMix(&stringShare), std::nullopt);
    const DocumentValue knowledgeOnly = map({{"knowledge", number(0.5)}});
    EXPECT_EQ(QuizzesStore::decodeCognitiveMix(&knowledgeOnly), CognitiveMix{.knowledge = 0.5});
}

TEST_F(QuizzesStoreTest, ImportFieldsDecodeAsOneRecord)
{
    // Goes through the database because quizFromDocument takes a fetched document, not bare
    // fields. Each call replaces q1 entirely, and the third case relies on that: a retry id of 7
    // left over from the second would fail the record again.
    const auto imported = [&](DocumentFields fields) {
        put(quizzes.document("q1"), fields);
        return QuizzesStore::quizFromDocument(database->get(quizzes.document("q1")));
    };
    const DocumentValue summary = map({{"processedPages", integer(3)}, {"failedPageIndices", array({integer(2)})}, {"missingAnswers", integer(0)}});
    Quiz quiz = imported({{"generationError", str("boom")}, {"importRetryRequestId", str("r1")}, {"importSummary", summary},
                          {"settings", map({{"intent", str("import")}, {"answerMode", str("mixed")}})}});
    EXPECT_EQ(quiz.generationError, "boom");
    EXPECT_EQ(quiz.importRetryRequestId, "r1");
    ASSERT_TRUE(quiz.importSummary);
    EXPECT_EQ(quiz.importSummary->processedPages, 3);
    EXPECT_EQ(quiz.settings.intent, "import");
    // The lowercase name is recognised here, in contrast to "MIXED" in the lenient test.
    EXPECT_EQ(quiz.settings.answerMode, QuizSettings::AnswerMode::mixed);

    // A number where a text belongs fails the whole record, whatever else is stored correctly.
    quiz = imported({{"generationError", str("boom")}, {"importRetryRequestId", integer(7)}, {"importSummary", summary},
                     {"settings", map({{"intent", str("import")}})}});
    EXPECT_EQ(quiz.generationError, std::nullopt);
    EXPECT_EQ(quiz.importSummary, std::nullopt);
    EXPECT_EQ(quiz.settings.intent, std::nullopt);

    // A summary or settings that do not decode are absent on their own.
    quiz = imported({{"generationError", str("boom")}, {"importSummary", str("x")}, {"settings", map({{"intent", integer(1)}})}});
    EXPECT_EQ(quiz.generationError, "boom");
    EXPECT_EQ(quiz.importSummary, std::nullopt);
    EXPECT_EQ(quiz.settings.intent, std::nullopt);
}

TEST_F(QuizzesStoreTest, ListingIsNewestFirstOrFilteredByIntentAndLimitedWhileCountingCoversAll)
{
    // Quizzes are one second apart, and ids are padded to three digits so that id order equals
    // time order. Only i = 0, 50 and 100 carry the import intent.
    for (int i = 0; i < 150; ++i) {
        DocumentFields fields{{"createdAt", stamp(utc(2024, 1, 1).addSecs(i))}};
        if (i % 50 == 0)
            fields.insert("settings", map({{"intent", str("import")}}));
        put(quizzes.document(QStringLiteral("q%1").arg(i, 3, 10, QLatin1Char('0'))), fields);
    }
    const QList<Quiz> newest = store.listQuizzes(QStringLiteral("s1"));
    // The limit keeps the 100 newest of 150, which are q149 down to q050; the count below ignores
    // the limit.
    ASSERT_EQ(newest.size(), 100);
    EXPECT_EQ(newest.first().id, "q149");
    EXPECT_EQ(newest.last().id, "q050");
    EXPECT_EQ(store.countQuizzes(QStringLiteral("s1")), 150);

    const QList<Quiz> imports = store.listQuizzes(QStringLiteral("s1"), QStringLiteral("import"));
    QStringList ids;
    for (const Quiz& quiz : imports) {
        ids.append(quiz.id);
        EXPECT_EQ(quiz.settings.intent, "import");
    }
    // The filtered listing is not newest first: the imports come in ascending id order, and q000
    // appears although it lies outside the newest 100.
    EXPECT_EQ(ids, (QStringList{"q000", "q050", "q100"}));
    EXPECT_TRUE(store.listQuizzes(QStringLiteral("other")).isEmpty());
}

TEST_F(QuizzesStoreTest, SkipsAndFailuresAreLoggedAsTheirCallsSay)
{
    const QuizzesStore refused(QStringLiteral("u1"), unconfigured);
    expectNotConfigured([&] { refused.listQuizzes(QStringLiteral("s1")); });
    expectNotConfigured([&] { refused.countQuizzes(QStringLiteral("s1")); });
    auto lines = log.lines();
    // Two refused calls leave one line, because countQuizzes throws without logging a skip.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].event, "firestore.quizzes.list.skipped");
    // A skipped call logs its path with placeholders, while setId carries the real value. Failed
    // calls log the real path, as checked further down.
    EXPECT_EQ(lines[0].attributes.value("path"), "/userFlashcardSets/<uid>/flashcardSets/<setId>/quizzes");
    EXPECT_EQ(lines[0].attributes.value("setId"), "s1");

    log.clear();
    // Listing and counting both work on this collection, so one refusal makes both fail. Unlike a
    // skip, a failed count is logged.
    refuse("/userFlashcardSets/u1/flashcardSets/s1/quizzes", DocumentDatabaseError::Code::unavailable);
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { store.listQuizzes(QStringLiteral("s1")); });
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { store.countQuizzes(QStringLiteral("s1")); });
    lines = log.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].event, "firestore.quizzes.list.failed");
    EXPECT_EQ(lines[1].event, "firestore.quizzes.count.failed");
    for (const auto& line : lines) {
        EXPECT_EQ(line.attributes.value("path"), "/userFlashcardSets/u1/flashcardSets/s1/quizzes");
        EXPECT_EQ(line.attributes.value("setId"), "s1");
    }
}

} // namespace
