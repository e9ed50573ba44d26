/*
 * Checks the sheet that starts a new quiz on the topics of an earlier one. The first tests call
 * the plain functions that work out the defaults, the missed questions and the instruction text;
 * the later ones drive the view model. There, loadEmphasis reads the last attempt, submit sends a
 * generation request built from the quiz and the misses, and a started quiz leaves a placeholder
 * in the pending store. Fakes stand in for the attempts and the generation service, and since the
 * view model reports back through callbacks, the tests process events until these have run.
 */
#include "QuizAttemptFakes.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureQuizzes/Attempt/NewQuizOnTopics.h"
#include "support/Gate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
namespace T = NewQuizOnTopics;

namespace {

// Records each quiz start, then waits at the gate if there is one, then throws or answers. Because
// recording comes first, a start that is refused or still held is counted too.
class StartingGeneration : public GenerationRepository {
public:
    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest&) override { return {}; }
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override
    {
        {
            // The inner block releases the mutex before the wait at the gate. If it were still
            // held there, requestCount would block the test for as long as the start is held.
            std::lock_guard lock(mutex);
            requests.append(request);
        }
        if (held)
            held->pass();
        if (failure)
            std::rethrow_exception(failure);
        return QuizGenerationStart{QStringLiteral("quiz-2"), std::nullopt};
    }
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest&) override { return {}; }
    int requestCount()
    {
        std::lock_guard lock(mutex);
        return requests.size();
    }
    std::mutex mutex;
    QList<QuizGenerationRequest> requests;
    // Null means that the start succeeds.
    std::exception_ptr failure;
    // Holds each start until the test opens it; none: the server answers at once.
    std::shared_ptr<Gate> held;
};

QuizQuestion single(const QString& id, const QString& text = QString())
{
    QuizQuestion::MCQSingle question{};
    question.id = id;
    question.question = text.isEmpty() ? QStringLiteral("Question ") + id : text;
    question.options = {QStringLiteral("A"), QStringLiteral("B")};
    question.correctAnswer = QStringLiteral("A");
    return question;
}

// Two of the three options are correct, which leaves room for an answer with too few and for one
// with too many.
QuizQuestion multiple(const QString& id)
{
    QuizQuestion::MCQMultiple question{};
    question.id = id;
    question.question = QStringLiteral("Pick ") + id;
    question.options = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    question.correctAnswers = {QStringLiteral("a"), QStringLiteral("b")};
    return question;
}

// It has no correct answer to compare with, so only a grade on the answer can mark it as missed.
QuizQuestion essay(const QString& id)
{
    QuizQuestion::LongAnswer question{};
    question.id = id;
    question.question = QStringLiteral("Explain ") + id;
    return question;
}

QList<QString> texts(std::initializer_list<const char*> list)
{
    QList<QString> out;
    for (const char* each : list)
        out.append(QString::fromLatin1(each));
    return out;
}

QuizAttemptAnswerRecord answered(const char* id, std::initializer_list<const char*> chosen,
                                 std::optional<LongAnswerGrade> grade = {})
{
    const QList<QString> values = texts(chosen);
    QuizAttemptAnswerRecord record;
    record.questionId = QString::fromLatin1(id);
    // A single chosen value is stored as text, and any other number as a list of options. The
    // answer {"a"} to the multiple question "m1" is therefore plain text and must still be
    // compared with its two correct options.
    record.userAnswer = values.size() == 1 ? QuizAttemptUserAnswer::text(values.first()) : QuizAttemptUserAnswer::options(values);
    record.grading = std::move(grade);
    return record;
}

Quiz sourceQuiz()
{
    Quiz quiz;
    quiz.id = QStringLiteral("quiz-1");
    // The spaces around the hash are deliberate: the request built from this quiz must carry
    // "file-1".
    quiz.fileHash = QStringLiteral(" file-1 ");
    quiz.settings.questionCount = 12;
    quiz.questions = QList<QuizQuestion>{single(QStringLiteral("q1")), multiple(QStringLiteral("m1")),
                                         essay(QStringLiteral("e1"))};
    return quiz;
}

TEST(NewQuizOnTopics, DefaultsCountsAndLabels)
{
    // The count in the settings comes first, then the quiz's own count, then 20, with 50 as the
    // upper limit. So 80 becomes 50, and a settings count of 0 with a quiz count of 7 gives 7,
    // even though that quiz holds three questions.
    Quiz none = sourceQuiz();
    none.settings.questionCount = 0;
    none.questions.reset();
    Quiz many = sourceQuiz();
    many.settings.questionCount = 80;
    Quiz counted = sourceQuiz();
    counted.settings.questionCount = 0;
    counted.questionCount = 7;
    // The first pair fixes the element type, and the braced entries after it convert to it.
    for (const auto& [quiz, expected] : {std::pair{none, 20}, {many, 50}, {counted, 7}, {sourceQuiz(), 12}})
        EXPECT_EQ(T::defaults(quiz).questionCount, expected);
    const T::Defaults plain = T::defaults(sourceQuiz());
    EXPECT_EQ(plain.difficulty, QStringLiteral("calibrated"));
    EXPECT_EQ(plain.targetGroupSize, 3);
    EXPECT_FALSE(plain.grouped);

    // Indices start at zero and labels at one. The input -1, 5, 3, 5 leaves 3 and 5, shown as
    // "Pages 4–6": the label spans from the first page to the last, although index 4 is not in the
    // list. When nothing but negative indices is given, there is no label.
    const struct {
        std::optional<QList<qint64>> indices;
        std::optional<QString> label;
    } pages[] = {
        {QList<qint64>{-1, 5, 3, 5}, QStringLiteral("Pages 4\u20136")},
        {QList<qint64>{0}, QStringLiteral("Page 1")},
        {QList<qint64>{-2}, std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : pages)
        EXPECT_EQ(T::pageLabel(c.indices), c.label);
    // Negative indices are dropped, duplicates merged and the rest sorted.
    EXPECT_EQ(T::normalizedPageIndices(QList<qint64>{-1, 5, 3, 5}), (QList<qint64>{3, 5}));

    T::Defaults format = plain;
    EXPECT_EQ(T::formatLabel(format), QStringLiteral("multiple choice"));
    format.answerMode = QuizSettings::AnswerMode::mixed;
    EXPECT_EQ(T::formatLabel(format), QStringLiteral("multiple choice, mixed"));
    format.answerMode = QuizSettings::AnswerMode::multiple;
    EXPECT_EQ(T::formatLabel(format), QStringLiteral("multiple choice, several answers"));
    // The answer mode is still "multiple" here, yet the label leaves it out, since it applies to
    // multiple choice alone.
    format.questionFormat = T::QuestionFormat::shortAnswer;
    EXPECT_EQ(T::formatLabel(format), QStringLiteral("short answer"));
}

TEST(NewQuizOnTopics, MissedQuestionsOfTheLastAttempt)
{
    // The points are summed before dividing: (2 + 1) / (2 + 3) = 0.6. Averaging the two criteria
    // would give about 0.67 instead.
    LongAnswerGrade rubric;
    rubric.criteria = QList<LongAnswerGrade::Criterion>{{.criterionId = QStringLiteral("c1"), .awardedPoints = 2, .maxPoints = 2},
                                                        {.criterionId = QStringLiteral("c2"), .awardedPoints = 1, .maxPoints = 3}};
    EXPECT_DOUBLE_EQ(*T::longAnswerScore(rubric), 0.6);
    // 9 of 4 points would be 2.25, so the score is capped at 1.
    EXPECT_DOUBLE_EQ(*T::longAnswerScore(LongAnswerGrade{.score = 9, .maxScore = 4}), 1.0);
    EXPECT_FALSE(T::longAnswerScore(std::nullopt));
    // A maximum of zero gives no score instead of a division by zero.
    EXPECT_FALSE(T::longAnswerScore(LongAnswerGrade{.score = 1, .maxScore = 0}));

    const Quiz quiz = sourceQuiz();
    // The last answer to a question decides, so a later right answer clears an earlier wrong one.
    // A multiple question needs exactly the correct options, in any order. The graded long answer
    // scores 0.6 and still counts as missed. It is listed before "q1" because the result follows
    // the order of the answers, not that of the quiz.
    const struct {
        const char* name;
        QList<QuizAttemptAnswerRecord> answers;
        QList<QString> missed;
    } cases[] = {
        {"right, then wrong", {answered("q1", {"A"}), answered("q1", {"B"})}, texts({"q1"})},
        {"wrong, then right", {answered("q1", {"B"}), answered("q1", {"A"})}, texts({})},
        {"half the correct options", {answered("m1", {"a"})}, texts({"m1"})},
        {"more chosen than correct", {answered("m1", {"a", "b", "c"})}, texts({"m1"})},
        {"every correct option", {answered("m1", {"b", "a"})}, texts({})},
        {"an ungraded long answer is not judged", {answered("e1", {"text"})}, texts({})},
        {"a graded long answer", {answered("e1", {"text"}, rubric), answered("q1", {"B"})}, texts({"e1", "q1"})},
        {"an unknown question", {answered("zz", {"A"})}, texts({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QString> ids;
        for (const auto& missed : T::missedQuestions(quiz, c.answers))
            ids.append(missed.id);
        EXPECT_EQ(ids, c.missed);
    }
}

TEST(NewQuizOnTopics, TheInstructionNamesTheMissedQuestions)
{
    QList<T::MissedQuestion> missed;
    // Fifteen misses go past the limit of twelve listed questions, and the untidy spacing in each
    // text has to be reduced to single spaces.
    for (int i = 1; i <= 15; ++i)
        missed.append({QStringLiteral("q%1").arg(i), QStringLiteral("  Why\n is %1 so?  ").arg(i)});
    const QStringList lines = T::missedQuestionsEmphasis(missed).split(QLatin1Char('\n'));
    // Three lines come before the list, so question 1 is at index 3 and question 12 at index 14.
    // The last line stands for the remaining 15 - 12 = 3.
    ASSERT_EQ(lines.size(), 3 + 12 + 1);
    EXPECT_EQ(lines[0], QStringLiteral("The learner has already answered questions on this material and got 15 questions wrong."));
    EXPECT_EQ(lines[3], QStringLiteral("1. Why is 1 so?"));
    EXPECT_EQ(lines[14], QStringLiteral("12. Why is 12 so?"));
    EXPECT_EQ(lines[15], QStringLiteral("(and 3 more)"));
    EXPECT_TRUE(T::missedQuestionsEmphasis(missed.mid(0, 1)).startsWith(
        QStringLiteral("The learner has already answered questions on this material and got 1 question wrong.\n")));
    // Without misses there is no instruction at all, not an introduction followed by an empty
    // list.
    EXPECT_TRUE(T::missedQuestionsEmphasis({}).isEmpty());

    // This text has 300 characters. The cut after 199 would end on the space that follows the 198
    // x's, so that space is removed before the ellipsis is added.
    const QString longText = QString(198, QLatin1Char('x')) + QStringLiteral(" y") + QString(100, QLatin1Char('z'));
    EXPECT_EQ(T::compactQuestionText(longText), QString(198, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(T::compactQuestionText(QString(300, QLatin1Char('w'))), QString(199, QLatin1Char('w')) + QChar(0x2026));
    // The limit of 200 includes the ellipsis: 200 characters stay whole, while 300 become 199 plus
    // the ellipsis.
    EXPECT_EQ(T::compactQuestionText(QString(200, QLatin1Char('w'))).size(), 200);
    // Characters are counted as the learner sees them: an emoji or an accented letter is one.
    const QString cell = QStringLiteral("\U0001F9EC");
    const QString accented = QStringLiteral("e\u0301");
    EXPECT_EQ(T::compactQuestionText(cell.repeated(300)), cell.repeated(199) + QChar(0x2026));
    // Each emoji takes two QString units, so this text has a size of 400 and would be cut if units
    // were counted.
    EXPECT_EQ(T::compactQuestionText(cell.repeated(200)), cell.repeated(200));
    EXPECT_EQ(T::compactQuestionText(accented.repeated(250)), accented.repeated(199) + QChar(0x2026));
    // Every white-space character splits, the no-break and wide spaces too.
    EXPECT_EQ(T::compactQuestionText(QStringLiteral("\u00A0Why\u3000\u2028is  it\u2003so?\u00A0")), QStringLiteral("Why is it so?"));
}

class NewQuizOnTopicsSheet : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    // The view model receives the repository and the generation service as they are at this
    // moment, so a test that replaces one must do so before calling this. It also receives a
    // pointer to the pending store, which belongs to the fixture and outlives the sheets made in
    // the tests.
    std::unique_ptr<NewQuizOnTopicsViewModel> make(const Quiz& quiz, std::optional<QList<qint64>> planPages = {})
    {
        return std::make_unique<NewQuizOnTopicsViewModel>(
            QuizFeatureDependencies{.quizzesRepository = repository, .generationRepository = generation},
            QStringLiteral("set-1"), quiz, std::move(planPages), QuizAttemptAuthorityContext(2, 1), &pending);
    }
    // Returns once the last attempt has been read, or the read has failed. A failed ASSERT in here
    // leaves just this helper, and the calling test carries on.
    void load(NewQuizOnTopicsViewModel& sheet)
    {
        bool done = false;
        sheet.loadEmphasis([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }
    void submit(NewQuizOnTopicsViewModel& sheet)
    {
        bool done = false;
        sheet.submit([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }

    std::shared_ptr<AttemptQuizzesRepository> repository = std::make_shared<AttemptQuizzesRepository>();
    std::shared_ptr<StartingGeneration> generation = std::make_shared<StartingGeneration>();
    // Shared by all sheets of one test, so placeholders add up across them.
    PendingGenerationsStore pending{nullptr, Clock::system()};
};

TEST_F(NewQuizOnTopicsSheet, TheCountAsTyped)
{
    auto sheet = make(sourceQuiz());
    // The read of the last attempt fails on purpose: the sheet must still become usable, just
    // without any emphasis.
    repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(500))}};
    EXPECT_FALSE(sheet->canSubmit()) << "still checking the last attempt";
    load(*sheet);
    // Parsing and the range check are separate steps. "0" and "51" parse but cannot be submitted,
    // because the range is 1 to 50. Apart from white space around the number, only digits are
    // accepted, so signs and decimals give no value, and neither does the last text, which does
    // not fit in 64 bits.
    const struct {
        const char* text;
        std::optional<qint64> parsed;
        bool submittable;
    } cases[] = {
        {" 12\n", 12, true}, {"1", 1, true}, {"50", 50, true}, {"0", 0, false}, {"51", 51, false},
        {"1a", std::nullopt, false}, {"-3", std::nullopt, false}, {"+3", std::nullopt, false},
        {"2.5", std::nullopt, false}, {"", std::nullopt, false}, {"99999999999999999999", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sheet->setCountText(QString::fromLatin1(c.text));
        EXPECT_EQ(sheet->parsedCount(), c.parsed);
        EXPECT_EQ(sheet->canSubmit(), c.submittable);
    }
    EXPECT_EQ(sheet->emphasisText(),
              QStringLiteral("Your last attempt could not be read, so the new quiz covers the same topics without extra emphasis."));
}

TEST_F(NewQuizOnTopicsSheet, StartsAGenerationThatLeansOnTheMisses)
{
    Quiz quiz = sourceQuiz();
    quiz.settings.revealMode = QStringLiteral("onSelect");
    quiz.settings.grouped = true;
    quiz.settings.targetGroupSize = 4;
    auto sheet = make(quiz, QList<qint64>{-1, 5, 3, 5});
    QuizAttemptReadResult read;
    // The answer to "q1" is wrong and the one to "m1" is complete, so exactly one question is
    // missed.
    read.answers = {answered("q1", {"B"}), answered("m1", {"a", "b"})};
    repository->attempts = {{read}};
    load(*sheet);
    // The authority context given to the sheet must reach the repository unchanged when the
    // attempt is read.
    EXPECT_EQ(repository->recorded([](auto& r) { return r.authorities.last(); }), QuizAttemptAuthorityContext(2, 1));
    EXPECT_EQ(sheet->emphasisText(), QStringLiteral("Emphasis on the 1 questions you missed."));
    EXPECT_EQ(sheet->title(), QStringLiteral("New quiz · Pages 4\u20136"));
    EXPECT_EQ(sheet->sourceSummary(),
              QStringLiteral("Same file · Pages 4\u20136 · multiple choice. Your previous attempt is kept."));
    submit(*sheet);
    ASSERT_TRUE(sheet->didCreate());
    // Once a quiz has been created, the same sheet cannot start a second one.
    EXPECT_FALSE(sheet->canSubmit());
    const QuizGenerationRequest request = generation->requests.first();
    EXPECT_EQ(request.setId, QStringLiteral("set-1"));
    EXPECT_EQ(request.scope.fileHash, QStringLiteral("file-1"));
    // The scope stays on the whole file and carries no pages; the plan's pages travel in the
    // request's own field, normalized from -1, 5, 3, 5 to 3 and 5.
    EXPECT_EQ(request.scope.mode, GenerationScopeMode::whole);
    EXPECT_FALSE(request.scope.pageIndices);
    EXPECT_EQ(request.pageIndices, (QList<qint64>{3, 5}));
    EXPECT_EQ(request.questionCount, 12);
    EXPECT_EQ(request.answerMode, QStringLiteral("single"));
    EXPECT_EQ(request.questionFormat, QStringLiteral("mcq"));
    EXPECT_EQ(request.revealMode, QStringLiteral("onSelect"));
    EXPECT_EQ(request.targetGroupSize, 4);
    EXPECT_EQ(request.copyVerbatim, false);
    EXPECT_EQ(request.chosenLanguage, QString());
    // The missed question reaches the generator through its text, as the first numbered line of
    // the instruction.
    EXPECT_TRUE(request.generationInstruction->contains(QStringLiteral("1. Question q1")));
    EXPECT_TRUE(request.reasoningTier);
    const auto placeholders = pending.records(QStringLiteral("set-1"), PendingGenerationKind::quiz);
    ASSERT_EQ(placeholders.size(), 1);
}

TEST_F(NewQuizOnTopicsSheet, AQuizStartedAfterTheSheetClosedStillShowsAsComing)
{
    auto sheet = make(sourceQuiz());
    repository->attempts = {{QuizAttemptReadResult{}}};
    load(*sheet);
    // The gate has to be in place before submit, or the start would be answered at once and there
    // would be no moment in which to close the sheet.
    generation->held = std::make_shared<Gate>();
    sheet->submit();
    // Waiting for the arrival makes sure that the request is under way before the sheet is
    // destroyed.
    ASSERT_TRUE(generation->held->waitForArrivals(1));
    // The learner closes the sheet before the server answers.
    sheet.reset();
    generation->held->open();
    // The placeholder must appear although the view model is gone, so recording it cannot depend
    // on the sheet being alive.
    EXPECT_TRUE(processEventsUntil([&] { return pending.records(QStringLiteral("set-1"), PendingGenerationKind::quiz).size() == 1; }));
    EXPECT_EQ(generation->requestCount(), 1);
}

TEST_F(NewQuizOnTopicsSheet, RefusalsBeforeAndAfterTheStart)
{
    Quiz semantic = sourceQuiz();
    semantic.generation = QuizGeneration{};
    semantic.generation->mode = QuizGeneration::Mode::semantic;
    semantic.generation->query = QStringLiteral("  ");
    Quiz fileless = sourceQuiz();
    fileless.fileHash = QStringLiteral("  ");
    // The first two cases are refused before a request is sent, so nothing is started. The last
    // two reach the service and fail there: a readable sentence is shown as it is, while a raw
    // JSON body is replaced by a general message.
    const struct {
        const char* name;
        Quiz quiz;
        std::exception_ptr failure;
        QString message;
        int started;
    } cases[] = {
        {"a semantic scope without a query", semantic, nullptr,
         QStringLiteral("Non-empty query is required when scope is 'semantic'."), 0},
        {"no file", fileless, nullptr, QStringLiteral("No source file is linked to this quiz."), 0},
        {"a start refused with a sentence", sourceQuiz(), std::make_exception_ptr(SorvelError::validation(QStringLiteral("Too many quizzes."))),
         QStringLiteral("Too many quizzes."), 1},
        {"a start refused with a raw body", sourceQuiz(), std::make_exception_ptr(SorvelError::validation(QStringLiteral("{\"error\":1}"))),
         QStringLiteral("Could not start the new quiz."), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case keeps the count of requests separate. It has to be made
        // before the sheet, which takes the one that is current when it is built.
        generation = std::make_shared<StartingGeneration>();
        generation->failure = c.failure;
        auto sheet = make(c.quiz);
        repository->attempts = {{QuizAttemptReadResult{}}};
        load(*sheet);
        submit(*sheet);
        EXPECT_EQ(sheet->errorMessage(), c.message);
        EXPECT_FALSE(sheet->didCreate());
        // After a refusal the sheet must not stay busy.
        EXPECT_FALSE(sheet->isSubmitting());
        EXPECT_EQ(generation->requests.size(), c.started);
    }
    // The store is shared by the four cases, so this single check shows that none of the refusals
    // left a placeholder behind.
    EXPECT_TRUE(pending.records().isEmpty());
}

} // namespace
