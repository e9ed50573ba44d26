/*
 * Pins how quiz records are read from JSON, written back, compared and hashed, and what is worked
 * out from them, such as practice sets, import counts, repeated questions and covered masks. Most
 * tests walk a table of cases. In the round-trip tables the left text is decoded and encoded
 * again, and the right text is either the expected JSON or the path at which reading must fail.
 * Quiz cases grow from one minimal object by adding keys, so each shows just what it changes.
 */
#include "SorvelDomain/Plan/RoundTrip.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizCompletionObjectives.h"

#include <gtest/gtest.h>

using namespace sorvel;
using sorvel::testing::expectRoundTrips;
using sorvel::testing::withKeys;

namespace {

// Holds just the required keys: dropping settings, or questionCount inside it, makes reading fail.
const QByteArray minimalQuiz = R"({"id":"q","settings":{"answerMode":"single","questionCount":3}})";

// The extra text is a list of JSON members without braces. It may name a key the minimal quiz
// already has, as settings does in later cases, and the extra value then counts.
Quiz quiz(const QByteArray& extra = {})
{
    return json::decodeBytes<Quiz>(withKeys(minimalQuiz, extra));
}

QuizQuestion question(const QByteArray& object)
{
    return json::decodeBytes<QuizQuestion>(object);
}

} // namespace

// Expected JSON is compact with its keys in alphabetical order, whatever the input order. Null and
// unknown keys vanish on writing. A failure names the full path to the culprit, with list
// positions, as in questions[0].correctAnswer. Enum texts are matched by exact case, so "Single"
// is refused.
TEST(Quiz, ReadsStrictlyAndWritesOnlyWhatIsPresent)
{
    expectRoundTrips<Quiz>({
        {minimalQuiz, minimalQuiz},
        {R"({"id":"q"})", "fails at settings"},
        {R"({"id":"q","settings":null})", "fails at settings"},
        {R"({"id":"q","settings":{"answerMode":"Single","questionCount":1}})", "fails at settings.answerMode"},
        {R"({"id":"q","settings":{"answerMode":"mcq","questionCount":1}})", "fails at settings.answerMode"},
        {R"({"id":"q","settings":{"answerMode":"mixed"}})", "fails at settings.questionCount"},
        {withKeys(minimalQuiz, R"("restartsRemaining":-2,"name":null,"x":1)"),
         R"({"id":"q","restartsRemaining":-2,"settings":{"answerMode":"single","questionCount":3}})"},
        {withKeys(minimalQuiz, R"("generation":{"mode":"chapter"})"),
         R"({"generation":{"mode":"chapter"},"id":"q","settings":{"answerMode":"single","questionCount":3}})"},
        {withKeys(minimalQuiz, R"("generation":{"chapterId":"c"})"), "fails at generation.mode"},
        {withKeys(minimalQuiz, R"("importSummary":{"processedPages":0,"missingAnswers":0})"),
         "fails at importSummary.failedPageIndices"},
        {withKeys(minimalQuiz, R"("importSummary":{"processedPages":0,"missingAnswers":0,"failedPageIndices":[]})"),
         R"({"id":"q","importSummary":{"failedPageIndices":[],"missingAnswers":0,"processedPages":0},)"
         R"("settings":{"answerMode":"single","questionCount":3}})"},
        // The attempt policy never fails: what does not read is absent.
        {withKeys(minimalQuiz, R"("attemptPolicy":"strict")"),
         R"({"attemptPolicy":{},"id":"q","settings":{"answerMode":"single","questionCount":3}})"},
        {withKeys(minimalQuiz, R"("attemptPolicy":{"allowTestMode":"true","preserveAnswerOrder":true})"),
         R"({"attemptPolicy":{"preserveAnswerOrder":true},"id":"q","settings":{"answerMode":"single","questionCount":3}})"},
        {withKeys(minimalQuiz, R"("questionSliceOf":{})"), "fails at questionSliceOf.parentQuizId"},
        {withKeys(minimalQuiz, R"("questions":[{"id":"a","question":"Q","options":["x"],"correctAnswer":1}])"),
         "fails at questions[0].correctAnswer"},
    });
    // Reading keeps -2, as the table above shows; make is the step that raises a negative count to
    // 0.
    EXPECT_EQ(Quiz::make(quiz(R"("restartsRemaining":-2)")).restartsRemaining, 0);
}

TEST(Quiz, TextsCompareByCanonicalEquivalence)
{
    // An accented letter can be one code point (U+00E9) or a plain e followed by a combining
    // accent (U+0301). Both must compare equal and hash alike, or a hash container would keep the
    // same quiz twice. Accents are not ignored, though: plain "Cafe" stays different.
    const Quiz composed = quiz(R"("name":"Caf\u00e9")");
    const Quiz decomposed = quiz(R"("name":"Cafe\u0301")");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(qHash(composed), qHash(decomposed));
    EXPECT_NE(composed, quiz(R"("name":"Cafe")"));
    EXPECT_NE(quiz(), quiz(R"("createdAt":"2026-01-02T03:04:05Z")"));

    // The same rule has to reach the options and the correct answer, not just the question text.
    const QuizQuestion single = question(R"({"id":"a","question":"Caf\u00e9?","options":["\u00e9"],"correctAnswer":"\u00e9"})");
    const QuizQuestion other = question(R"({"id":"a","question":"Cafe\u0301?","options":["e\u0301"],"correctAnswer":"e\u0301"})");
    EXPECT_EQ(single, other);
    EXPECT_EQ(qHash(single), qHash(other));
    EXPECT_NE(single, question(R"({"id":"a","question":"Caf\u00e9?","options":["\u00e9"],"correctAnswer":"\u00e9","reason":"r"})"));
}

// A plan task kind that is not blank settles the matter by exact match, so " practice_set" with
// its leading space is no practice set despite the task id and copyVerbatim. A blank or absent
// kind falls back to the other signs: copyVerbatim must be true, and a plan task id or an artifact
// spec hash must be there too. copyVerbatim alone is not enough. Test mode is open to ordinary
// quizzes by default, but a practice set needs allowTestMode to be true.
TEST(Quiz, PracticeSetsTestModeAndReadiness)
{
    const struct {
        QByteArray extra;
        bool practiceSet;
        bool testMode;
    } cases[] = {
        {"", false, true},
        {R"("planTaskKind":"practice_set","attemptPolicy":{"allowTestMode":true})", true, true},
        {R"("planTaskKind":"practice_set","attemptPolicy":{"allowTestMode":false})", true, false},
        {R"("planTaskKind":" practice_set","planTaskId":"t1","settings":{"answerMode":"single","questionCount":1,"copyVerbatim":true})",
         false, true},
        {R"("planTaskKind":" ","planTaskId":"t1","settings":{"answerMode":"single","questionCount":1,"copyVerbatim":true})",
         true, false},
        {R"("planTaskId":"t1","settings":{"answerMode":"single","questionCount":1,"copyVerbatim":false})", false, true},
        {R"("planTaskId":"t1")", false, true},
        {R"("planTaskArtifactSpecHash":"h","settings":{"answerMode":"single","questionCount":1,"copyVerbatim":true})",
         true, false},
        {R"("settings":{"answerMode":"single","questionCount":1,"copyVerbatim":true})", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        EXPECT_EQ(quiz(c.extra).isPracticeSet(), c.practiceSet);
        EXPECT_EQ(quiz(c.extra).allowsTestMode(), c.testMode);
    }

    // Ready means a name that is not blank and at least one question; an empty list and an absent
    // one both fail.
    const QByteArray oneQuestion = R"("questions":[{"id":"a","question":"Q"}])";
    EXPECT_TRUE(quiz(R"("name":"Biology",)" + oneQuestion).isReady());
    EXPECT_FALSE(quiz(R"("name":"  ",)" + oneQuestion).isReady());
    EXPECT_FALSE(quiz(R"("name":"Biology","questions":[])").isReady());
    EXPECT_FALSE(quiz(R"("name":"Biology")").isReady());
}

// The result maps each file hash to the largest question count among its quizzes, so 12 and 30 for
// one file give 30. Quizzes with another intent, a generation error, an empty file hash or a plan
// task are left out.
TEST(Quiz, IndexingImportedQuizzesKeepsTheLargestCountPerFile)
{
    // Five listed questions stand against a settings count of 1, so a result of 5 shows that the
    // list was counted. The same list beside an explicit count of 0 shows that the explicit number
    // wins: the quiz is skipped instead of counted as 5.
    const QByteArray five = R"("questions":[{"id":"1","question":"Q"},{"id":"2","question":"Q"},{"id":"3","question":"Q"},)"
                            R"({"id":"4","question":"Q"},{"id":"5","question":"Q"}])";
    // The comma is added only when there is extra text, since a trailing comma would make the JSON
    // invalid.
    const auto imported = [&](const QByteArray& file, const QByteArray& extra) {
        return quiz(R"("fileHash":")" + file + R"(","settings":{"answerMode":"single","questionCount":1,"intent":"import"})"
                    + (extra.isEmpty() ? QByteArray() : "," + extra));
    };
    const struct {
        const char* name;
        QList<Quiz> quizzes;
        // Mind the plan task id: an empty one counts as none and keeps the quiz, but a single
        // space counts as a task and drops it.
        QMap<QString, qint64> counts;
    } cases[] = {
        {"largest of one file", {imported("f", R"("questionCount":12)"), imported("f", R"("questionCount":30)")}, {{"f", 30}}},
        {"zero count skipped", {imported("f", R"("questionCount":0,)" + five)}, {}},
        {"questions counted", {imported("f", five)}, {{"f", 5}}},
        {"other intent", {quiz(R"("fileHash":"f","questionCount":4,"settings":{"answerMode":"single","questionCount":1,"intent":"Import"})")}, {}},
        {"empty plan task", {imported("f", R"("questionCount":4,"planTaskId":"")")}, {{"f", 4}}},
        {"blank plan task", {imported("f", R"("questionCount":4,"planTaskId":" ")")}, {}},
        {"generation error", {imported("f", R"("questionCount":4,"generationError":"failed")")}, {}},
        {"no file", {imported("", R"("questionCount":4)")}, {}},
        {"two files", {imported("f", R"("questionCount":4)"), imported("g", R"("questionCount":2)")}, {{"f", 4}, {"g", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(indexImportedQuizzes(c.quizzes), c.counts);
    }
}

// A correctAnswer that is not null makes a single-answer question, even if it is empty or
// correctAnswers is present as well. A null one passes the choice on to correctAnswers, and with
// neither key the question is a long answer, whose options are dropped on writing. A correctAnswer
// of the wrong type fails; it does not fall through to the next kind.
TEST(QuizQuestion, TheAnswerKeysTellTheKind)
{
    const struct {
        QByteArray json;
        // Position within the variant: 0 is one correct answer, 1 several, 2 a long answer.
        // Reordering the alternatives would break these numbers.
        size_t kind; // 3: fails
        QByteArray written;
    } cases[] = {
        {R"({"id":"a","question":"Q","options":["x","y"],"correctAnswer":"x"})", 0,
         R"({"correctAnswer":"x","id":"a","options":["x","y"],"question":"Q"})"},
        {R"({"id":"a","question":"Q","options":["x"],"correctAnswer":"x","correctAnswers":["x"]})", 0,
         R"({"correctAnswer":"x","id":"a","options":["x"],"question":"Q"})"},
        {R"({"id":"a","question":"Q","options":["x"],"correctAnswer":""})", 0,
         R"({"correctAnswer":"","id":"a","options":["x"],"question":"Q"})"},
        {R"({"id":"a","question":"Q","options":["x"],"correctAnswer":null,"correctAnswers":["x"]})", 1,
         R"({"correctAnswers":["x"],"id":"a","options":["x"],"question":"Q"})"},
        {R"({"id":"a","question":"Q","options":[],"correctAnswers":[]})", 1,
         R"({"correctAnswers":[],"id":"a","options":[],"question":"Q"})"},
        {R"({"id":"a","question":"Q","options":["x"],"scoreCount":4})", 2, R"({"id":"a","question":"Q","scoreCount":4})"},
        {R"({"id":"a","question":"Q","rubric":{"criteria":[{"id":"c","label":"L","maxPoints":2}]}})", 2,
         R"({"id":"a","question":"Q","rubric":{"criteria":[{"id":"c","label":"L","maxPoints":2}]}})"},
        {R"({"id":"a","question":"Q","options":["x"],"correctAnswer":1})", 3, "fails at correctAnswer"},
        {R"({"question":"Q","options":["x"],"correctAnswer":"x"})", 3, "fails at id"},
        {R"({"id":"a","options":["x"],"correctAnswers":["x"]})", 3, "fails at question"},
        {R"({"id":"a","question":"Q","correctAnswer":"x"})", 3, "fails at options"},
        {R"({"id":"a","question":"Q","rubric":{}})", 3, "fails at rubric.criteria"},
        {R"({"id":"a","question":"Q","rubric":{"criteria":[{"id":"c","maxPoints":2}]}})", 3, "fails at rubric.criteria[0].label"},
        {R"({"id":"a","question":"Q","options":["x"],"correctAnswer":"x","occlusion":{"figure":{"hash":"h","width":2,"height":1},)"
         R"("masks":[],"target":"","mode":"Hide-One-Guess-One"}})",
         3, "fails at occlusion.mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(sorvel::testing::roundTrip<QuizQuestion>(c.json), c.written);
        // A refused object has no kind to look at, so it is checked by its failure path alone.
        if (c.kind < 3) {
            EXPECT_EQ(question(c.json).value.index(), c.kind);
        }
    }
    // The options in the JSON do not turn this into a choice question, and the accessor reports
    // them as absent, not as an empty list.
    const QuizQuestion longAnswer = question(R"({"id":"a","question":"Q","options":["x"]})");
    EXPECT_FALSE(longAnswer.options());
    EXPECT_FALSE(question(R"({"id":"a","question":"Q","options":["x"],"correctAnswers":["x"]})").occlusion());
}

// The lookup goes through the reasons in order, takes the first one for this exact option that
// still has text after trimming, and returns it trimmed. For x the first reason is " \n " and is
// passed over, so the second gives "Because.". The match minds case, so "X" finds nothing. A long
// answer yields no text even when it carries option reasons.
TEST(QuizQuestion, OptionTextTakesTheFirstExplanationThatIsNotBlank)
{
    const QuizQuestion single = question(
        R"({"id":"a","question":"Q","options":["x","y"],"correctAnswer":"x",)"
        R"("optionReasons":[{"option":"x","reason":" \n "},{"option":"x","reason":"  Because.\n"},{"option":"y","reason":"Y"}]})");
    const struct {
        QuizQuestion question;
        QString option;
        std::optional<QString> text;
    } cases[] = {
        {single, "x", "Because."},
        {single, "y", "Y"},
        {single, "z", std::nullopt},
        {single, "X", std::nullopt},
        {question(R"({"id":"a","question":"Q","options":["x"],"correctAnswers":["x"],"optionReasons":[{"option":"x","reason":"M"}]})"),
         "x", "M"},
        {question(R"({"id":"a","question":"Q","options":["x"],"correctAnswer":"x"})"), "x", std::nullopt},
        {question(R"({"id":"a","question":"Q","optionReasons":[{"option":"x","reason":"L"}]})"), "x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option.toStdString());
        EXPECT_EQ(c.question.optionText(c.option), c.text);
    }
}

// Two questions repeat each other when their keys match. The key joins the heading path, the
// question number, the stem and the options. The first of a matching group is kept and the ids of
// the later ones are returned, so three alike give 2 and 3.
TEST(QuizQuestion, RepeatsAreFoundByTheirNormalisedKey)
{
    const auto choice = [](const QString& id, const QString& stem, const QList<QString>& options,
                           std::optional<qint64> number = std::nullopt, std::optional<QList<QString>> headings = std::nullopt) {
        QuizQuestion::MCQSingle q;
        q.id = id;
        q.question = stem;
        q.options = options;
        q.questionNum = number;
        q.sourceHeadingPath = std::move(headings);
        return QuizQuestion(q);
    };
    const auto multiple = [&](const QString& id, const QString& stem, const QList<QString>& options,
                              std::optional<qint64> number = std::nullopt) {
        QuizQuestion::MCQMultiple q;
        q.id = id;
        q.question = stem;
        q.options = options;
        q.questionNum = number;
        return QuizQuestion(q);
    };
    const auto longAnswer = [](const QString& id, const QString& stem, std::optional<qint64> number = std::nullopt) {
        QuizQuestion::LongAnswer q;
        q.id = id;
        q.question = stem;
        q.questionNum = number;
        return QuizQuestion(q);
    };
    // This is 179 characters long, one short of the cut, so the next character added is the last
    // one kept. Adding "xy" or "xz" leaves the same x in place 180 and the sections match;
    // changing place 179 keeps them apart.
    const QString section180 = QString(179, 'a');
    // At 219 characters, one place is left before the cut at 220. The emoji sequence is five
    // UTF-16 units but must fill just that one place, so the "!" or "?" after it is cut off.
    // Counting units instead would keep half of the first surrogate pair, and the sequence would
    // wrongly match the lone emoji.
    const QString body220 = QString(219, 'b');
    // Stem and options are lowercased, trimmed and have runs of white space folded to one space;
    // headings are lowercased and trimmed but keep their inner spaces. Blank options and headings
    // are dropped, a question number of 0 counts as none, and option order matters. Single,
    // multiple and long questions can match each other, as the kind is not in the key. A question
    // with nothing but blank text is reported even when it has no twin.
    const struct {
        const char* name;
        QList<QuizQuestion> questions;
        QSet<QString> repeats;
    } cases[] = {
        {"empty", {}, {}},
        {"one", {choice("1", "Q", {"a"})}, {}},
        {"case and white space", {choice("1", "What  is\tX?", {"A ", "b"}), choice("2", "what is x?", {"a", " B"})}, {"2"}},
        {"other numbers", {choice("1", "Q", {"a"}, 1), choice("2", "Q", {"a"}, 2)}, {}},
        {"number 0 is none", {choice("1", "Q", {"a"}, 0), choice("2", "Q", {"a"})}, {"2"}},
        {"option order", {choice("1", "Q", {"a", "b"}), choice("2", "Q", {"b", "a"})}, {}},
        {"kinds alike", {choice("1", "Q", {"a"}, 3), multiple("2", "Q", {"a"}, 3)}, {"2"}},
        {"long and no options", {longAnswer("1", "Q", 3), choice("2", "Q", {}, 3)}, {"2"}},
        {"blank options dropped", {choice("1", "Q", {"a", " "}), choice("2", "Q", {"a"})}, {"2"}},
        {"headings trimmed and lowercased",
         {choice("1", "Q", {"a"}, std::nullopt, QList<QString>{" Cells ", "", "Mitosis"}),
          choice("2", "Q", {"a"}, std::nullopt, QList<QString>{"cells", "MITOSIS\n"})},
         {"2"}},
        {"inner heading spaces kept",
         {choice("1", "Q", {"a"}, std::nullopt, QList<QString>{"Cell  biology"}),
          choice("2", "Q", {"a"}, std::nullopt, QList<QString>{"Cell biology"})},
         {}},
        {"section cut at 180",
         {choice("1", "Q", {"a"}, std::nullopt, QList<QString>{section180 + "xy"}),
          choice("2", "Q", {"a"}, std::nullopt, QList<QString>{section180 + "xz"})},
         {"2"}},
        {"section differs within 180",
         {choice("1", "Q", {"a"}, std::nullopt, QList<QString>{section180.left(178) + "xy"}),
          choice("2", "Q", {"a"}, std::nullopt, QList<QString>{section180.left(178) + "zy"})},
         {}},
        // A combining mark and an emoji sequence are one character each at the cut.
        {"combining mark at the cut",
         {choice("1", "Q", {"a"}, std::nullopt, QList<QString>{section180 + QStringLiteral("e\u0301")}),
          choice("2", "Q", {"a"}, std::nullopt, QList<QString>{section180 + "e"})},
         {}},
        {"emoji at the cut",
         {longAnswer("1", body220 + QStringLiteral("\U0001F469\u200D\U0001F4BB!")), longAnswer("2", body220 + QStringLiteral("\U0001F469\u200D\U0001F4BB?"))},
         {"2"}},
        {"emoji differs at the cut",
         {longAnswer("1", body220 + QStringLiteral("\U0001F469\u200D\U0001F4BB")), longAnswer("2", body220 + QStringLiteral("\U0001F469"))},
         {}},
        {"body cut at 220", {longAnswer("1", body220 + "xy"), longAnswer("2", body220 + "xz")}, {"2"}},
        {"empty key", {choice("1", " ", {" "})}, {"1"}},
        {"three alike", {choice("1", "Q", {"a"}), choice("2", "Q", {"a"}), choice("3", "q", {"A"})}, {"2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuizQuestion::verbatimRepeatIds(c.questions), c.repeats);
    }
    // Traced: the headings become "cells > mitosis", the number "num:2", the stem "what is x?",
    // and the options follow the double bar as "a | b".
    EXPECT_EQ(QuizQuestion::verbatimRepeatKey(choice("1", " What IS x? ", {"A", "b"}, 2, QList<QString>{" Cells ", "Mitosis"})),
              "sec:cells > mitosis|num:2|what is x? || a | b");
}

TEST(QuizStimulus, FiguresAndMasks)
{
    // Upper case on purpose: the hash must come back in lower case as the id of the figure.
    const QString hash = QString(64, 'A');
    const auto figure = [](std::optional<QString> hash, const QString& imageId = "img") {
        return QuizFigure{.imageId = imageId, .hash = std::move(hash), .alt = {}, .width = {}, .height = {}};
    };
    // A figure can be shown when its hash has exactly 64 hexadecimal digits in either case, so 63
    // or 65 characters or a "g" rule it out. Figures whose hashes differ only in case are the same
    // one: the first stays in its place and the later one goes, as figure 3 does after figure 1.
    const struct {
        const char* name;
        std::optional<QList<QuizFigure>> figures;
        QList<QString> ids;
    } figureCases[] = {
        {"absent", std::nullopt, {}},
        {"empty", QList<QuizFigure>{}, {}},
        {"no hash", QList<QuizFigure>{figure(std::nullopt)}, {}},
        {"empty hash", QList<QuizFigure>{figure(QString())}, {}},
        {"upper case lowered", QList<QuizFigure>{figure(hash)}, {QString(64, 'a')}},
        {"lengths and digits",
         QList<QuizFigure>{figure(QString(63, 'a')), figure(QString(65, 'a')), figure(QString(63, 'a') + "g"), figure(QString(64, '0'))},
         {QString(64, '0')}},
        {"first of a hash kept",
         QList<QuizFigure>{figure(QString(64, 'b'), "1"), figure(hash, "2"), figure(QString(64, 'B'), "3")},
         {QString(64, 'b'), QString(64, 'a')}},
    };
    for (const auto& c : figureCases) {
        SCOPED_TRACE(c.name);
        QList<QString> ids;
        for (const QuizFigure& shown : QuizFigure::displayableFigures(c.figures))
            ids.append(shown.id());
        EXPECT_EQ(ids, c.ids);
    }
    // A hash that is present but empty still serves as the id; the image id steps in only when the
    // hash is absent.
    EXPECT_EQ(figure(QString()).id(), "");
    EXPECT_EQ(figure(std::nullopt).id(), "img");
    EXPECT_EQ(json::toCompactJson(figure(std::nullopt).toJson()), R"({"imageId":"img"})");

    QuizOcclusion occlusion;
    // The target splits on spaces, and the doubled and trailing ones must not yield empty ids.
    // This value also serves the mask cases below, which rely on m1 and m2 being targets.
    occlusion.target = "m1  m2 ";
    EXPECT_EQ(occlusion.targetMaskIds(), (QSet<QString>{"m1", "m2"}));
    QuizOcclusion tabbed;
    // A tab does not separate ids, so this is one id with a tab inside it.
    tabbed.target = "m1\tm2";
    EXPECT_EQ(tabbed.targetMaskIds(), (QSet<QString>{"m1\tm2"}));
    EXPECT_TRUE(QuizOcclusion{}.targetMaskIds().isEmpty());
    // A target mask is covered until it is revealed, in both modes. Any other mask ignores the
    // reveal: it stays open when one is hidden and stays covered when all are hidden.
    const struct {
        QuizOcclusion::Mode mode;
        const char* mask;
        bool revealed;
        bool covered;
    } maskCases[] = {
        {QuizOcclusion::Mode::hideOneGuessOne, "m1", false, true},
        {QuizOcclusion::Mode::hideOneGuessOne, "m1", true, false},
        {QuizOcclusion::Mode::hideOneGuessOne, "other", false, false},
        {QuizOcclusion::Mode::hideOneGuessOne, "other", true, false},
        {QuizOcclusion::Mode::hideAllGuessOne, "m2", false, true},
        {QuizOcclusion::Mode::hideAllGuessOne, "m2", true, false},
        {QuizOcclusion::Mode::hideAllGuessOne, "other", false, true},
        {QuizOcclusion::Mode::hideAllGuessOne, "other", true, true},
    };
    for (const auto& c : maskCases) {
        occlusion.mode = c.mode;
        SCOPED_TRACE(std::string(c.mask) + (c.revealed ? " revealed" : ""));
        EXPECT_EQ(occlusion.isMaskCovered(c.mask, c.revealed), c.covered);
    }

    // In JSON the mode is spelled with hyphens; the spelling of the C++ enumerator is refused.
    expectRoundTrips<QuizOcclusion>({
        {R"({"figure":{"hash":"h","width":2,"height":1},"masks":[{"id":"m","x":0.5,"y":0,"w":0.25,"h":1,"label":"L"}],)"
         R"("target":"m","mode":"hide-one-guess-one"})",
         R"({"figure":{"hash":"h","height":1,"width":2},"masks":[{"h":1,"id":"m","label":"L","w":0.25,"x":0.5,"y":0}],)"
         R"("mode":"hide-one-guess-one","target":"m"})"},
        {R"({"figure":{"hash":"h","width":2,"height":1},"masks":[],"target":"","mode":"hideOneGuessOne"})", "fails at mode"},
    });
    expectRoundTrips<QuizStimulus>({
        {R"({"id":"s"})", R"({"id":"s"})"},
        {R"({"id":"s","figures":[{"alt":"a"}]})", "fails at figures[0].imageId"},
    });
    expectRoundTrips<QuizQuestionGroup>({
        {R"({"id":"g","questionIds":["a"],"order":2})", R"({"id":"g","order":2,"questionIds":["a"]})"},
        {R"({"id":"g","questionIds":["a"]})", "fails at order"},
    });
}

// A maximum that is missing, null or of the wrong type reads as 1 and is written out as such. The
// text "4" is therefore not turned into the number 4. The score and the awarded points get no such
// leniency and fail when missing.
TEST(LongAnswerGrade, ReadsLenientlyOnlyTheMaximum)
{
    expectRoundTrips<LongAnswerGrade>({
        {R"({"score":2})", R"({"maxScore":1,"score":2})"},
        {R"({"score":2,"maxScore":null,"feedback":"f"})", R"({"feedback":"f","maxScore":1,"score":2})"},
        {R"({"score":2,"maxScore":"4","scoreSource":"s"})", R"({"maxScore":1,"score":2,"scoreSource":"s"})"},
        {R"({"maxScore":4})", "fails at score"},
        {R"({"score":1,"criteria":[{"criterionId":"c"}]})", "fails at criteria[0].awardedPoints"},
        {R"({"score":1,"maxScore":4,"criteria":[{"criterionId":"c","awardedPoints":1,"feedback":"ok"}]})",
         R"({"criteria":[{"awardedPoints":1,"criterionId":"c","feedback":"ok"}],"maxScore":4,"score":1})"},
    });
    // An empty criteria list is a valid rubric, but the key itself must be there. Points may be
    // fractional.
    expectRoundTrips<QuestionRubric>({
        {R"({"criteria":[]})", R"({"criteria":[]})"},
        {R"({})", "fails at criteria"},
        {R"({"criteria":[{"id":"c","label":"L","maxPoints":1.5}]})", R"({"criteria":[{"id":"c","label":"L","maxPoints":1.5}]})"},
        {R"({"criteria":[{"id":"c","maxPoints":1}]})", "fails at criteria[0].label"},
    });

    // The fraction is score over maximum, held between 0 and 1. When the maximum is 0 or less, the
    // score itself is held to that range instead: 0.4 of 0 stays 0.4 and 7 of 0 becomes 1. For -2
    // of -1 a division would give 2 and end as 1, whereas the expected result is 0.
    const struct {
        double score;
        double maxScore;
        double fraction;
    } fractions[] = {{3, 4, 0.75}, {5, 4, 1}, {-1, 4, 0}, {0.4, 0, 0.4}, {7, 0, 1}, {-2, -1, 0}};
    for (const auto& c : fractions) {
        LongAnswerGrade grade;
        grade.score = c.score;
        grade.maxScore = c.maxScore;
        EXPECT_DOUBLE_EQ(grade.scoreFraction(), c.fraction) << c.score << " of " << c.maxScore;
    }

    // The bytes go into the JSON text unescaped, so the accent cases below reach the decoder as
    // raw UTF-8.
    const auto grade = [](const char* feedback) {
        return json::decodeBytes<LongAnswerGrade>(
            QByteArray(R"({"score":1,"criteria":[{"criterionId":"c","awardedPoints":1,"feedback":")") + feedback + R"("}]})");
    };
    EXPECT_NE(grade("a"), grade("b"));
    // Canonical equivalence must hold inside the nested criteria too, for equality and for the
    // hash alike.
    EXPECT_EQ(grade("\xC3\xA9"), grade("e\xCC\x81"));
    EXPECT_EQ(qHash(grade("\xC3\xA9")), qHash(grade("e\xCC\x81")));
}

// The status has to be one of the lower-case words, and assessed is required even when it is
// empty. For current, null means absent, but an empty object fails because los is required once
// the object exists. A page number given as text is an error here, unlike the lenient maximum of a
// grade.
TEST(QuizCompletionObjectives, ReadsStrictly)
{
    expectRoundTrips<QuizCompletionObjectives>({
        {R"({"status":"pending","assessed":[]})", R"({"assessed":[],"status":"pending"})"},
        {R"({"status":"Pending","assessed":[]})", "fails at status"},
        {R"({"status":"done","assessed":[]})", "fails at status"},
        {R"({"status":"settled"})", "fails at assessed"},
        {R"({"status":"settled","assessed":[{"loId":"l"}]})", "fails at assessed[0].text"},
        {R"({"status":"settled","assessed":[],"current":null})", R"({"assessed":[],"status":"settled"})"},
        {R"({"status":"settled","assessed":[],"current":{}})", "fails at current.los"},
        {R"({"status":"settled","assessed":[],"baseline":{"los":[{"loId":"l","mastery":0.5}]}})",
         "fails at baseline.los[0].masteryMeasured"},
        {R"({"status":"settled","assessed":[],"current":{"los":[{"loId":"l","masteryMeasured":true,"pageStart":"3"}]}})",
         "fails at current.los[0].pageStart"},
        {R"({"status":"unavailable","assessed":[{"loId":"l","text":"T","moduleLabel":"M"}],)"
         R"("current":{"los":[{"loId":"l","masteryMeasured":true,"mastery":0.5,"pageStart":2,"pageEnd":3,"commandWord":"w"}]}})",
         R"({"assessed":[{"loId":"l","moduleLabel":"M","text":"T"}],"current":{"los":[{"commandWord":"w","loId":"l",)"
         R"("mastery":0.5,"masteryMeasured":true,"pageEnd":3,"pageStart":2}]},"status":"unavailable"})"},
    });
    const auto objectives = [](const QByteArray& json) { return json::decodeBytes<QuizCompletionObjectives>(json); };
    // The measured flag is true but no mastery number comes with it, so there is no known mastery
    // to report.
    const QuizCompletionObjectives measured =
        objectives(R"({"status":"settled","assessed":[],"current":{"los":[{"loId":"l","masteryMeasured":true}]}})");
    EXPECT_FALSE(measured.current->los.value(0).knownMastery());
    // The same two objectives in reverse order make unequal records, while the id of an objective
    // does not depend on its position in the list.
    const QuizCompletionObjectives ab =
        objectives(R"({"status":"settled","assessed":[{"loId":"a","text":"A"},{"loId":"b","text":"B"}]})");
    const QuizCompletionObjectives ba =
        objectives(R"({"status":"settled","assessed":[{"loId":"b","text":"B"},{"loId":"a","text":"A"}]})");
    EXPECT_NE(ab, ba);
    EXPECT_EQ(ab.assessed[0].id(), ba.assessed[1].id());

    const auto available = QuizCompletionObjectivesResult::available(ab);
    EXPECT_EQ(QuizCompletionObjectivesResult::unavailable(), QuizCompletionObjectivesResult::unavailable());
    EXPECT_NE(available, QuizCompletionObjectivesResult::unavailable());
    // Unequal values may share a hash in general, so this asks for more than equality needs: the
    // two states have to hash apart for this record.
    EXPECT_NE(qHash(available), qHash(QuizCompletionObjectivesResult::unavailable()));
}
