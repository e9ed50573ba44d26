/*
 * Pins the text and order that a quiz list shows: titles, ages, subtitles, the hiding of slice
 * parents, the short id summary and the kind label. Most cases build small quizzes in memory, pass
 * them to one free function and compare the exact result. Times and zones are passed in as
 * arguments, so ages never depend on when the tests run. The last test instead goes through the
 * demo repository, checking the label of each listed quiz against the questions found on opening
 * it.
 */
#include "SorvelFeatureQuizzes/QuizList/QuizListRows.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelDomain/Foundation/Clock.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// The count of 12 in the settings is the fallback figure: it shows up in a subtitle only when a
// test supplies neither questions nor a question count.
Quiz quiz(const QString& id, std::optional<QString> name = std::nullopt)
{
    Quiz q;
    q.id = id;
    q.name = std::move(name);
    q.settings.questionCount = 12;
    return q;
}

class QuizListRows : public ::testing::Test {
protected:
    // One expected age spells out a month, "Sep 3, 2026", so the default locale is fixed to keep
    // the machine's language from changing it.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

} // namespace

TEST_F(QuizListRows, TitlesLoseOnlyAQuizPrefixBeforeMoreText)
{
    // The prefix goes in any letter case, with ordinary or Unicode spaces around the colon, but
    // only at the start and only if text remains. "Quiz :  " is therefore just trimmed to "Quiz
    // :", and a blank name is treated like a missing one.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("Quiz: Cell biology"), QStringLiteral("Cell biology")},
        {QStringLiteral("CUESTIONARIO :Tema 2"), QStringLiteral("Tema 2")},
        {QStringLiteral("  quiz:   Spaced  "), QStringLiteral("Spaced")},
        {QStringLiteral("Quiz:"), QStringLiteral("Quiz:")},
        {QStringLiteral("Quiz :  "), QStringLiteral("Quiz :")},
        {QStringLiteral("Quizzes: unit 1"), QStringLiteral("Quizzes: unit 1")},
        {QStringLiteral("My quiz: 2"), QStringLiteral("My quiz: 2")},
        {QStringLiteral("Quiz\u00A0:\u3000Tema 3"), QStringLiteral("Tema 3")},
        {QStringLiteral("   \n"), QStringLiteral("Untitled Quiz")},
        {std::nullopt, QStringLiteral("Untitled Quiz")},
    };
    for (const auto& [name, title] : cases)
        EXPECT_EQ(quizDisplayTitle(quiz(QStringLiteral("q"), name)), title) << qPrintable(name.value_or(QStringLiteral("<none>")));
}

TEST_F(QuizListRows, CreatedAgesCountMinutesHoursThenCalendarDays)
{
    const QTimeZone zone("Europe/Berlin");
    const QDateTime noon(QDate(2026, 9, 10), QTime(12, 0), zone);
    const QDateTime pastMidnight(QDate(2026, 9, 10), QTime(0, 5), zone);
    struct Case {
        QDateTime created, now;
        const char* text;
    };
    // Within one calendar day the age is in whole minutes or hours, rounded down: 00:30 to 23:40
    // gives 23h. Once the date changes, days count instead, so 23:50 to 00:05 is already 1d. Six
    // days is the last relative age, seven gives a date, and a creation time in the future reads
    // as just now.
    const Case cases[] = {
        {noon.addSecs(-30), noon, "Created just now"},
        {noon.addSecs(-59 * 60), noon, "Created 59m ago"},
        {noon.addSecs(-61 * 60), noon, "Created 1h ago"},
        {QDateTime(QDate(2026, 9, 10), QTime(0, 30), zone), QDateTime(QDate(2026, 9, 10), QTime(23, 40), zone), "Created 23h ago"},
        {pastMidnight.addSecs(-15 * 60), pastMidnight, "Created 1d ago"},
        {noon.addDays(-6), noon, "Created 6d ago"},
        {noon.addDays(-7), noon, "Created Sep 3, 2026"},
        {noon.addSecs(3600), noon, "Created just now"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quizCreatedText(c.created, c.now, zone), QString::fromUtf8(c.text)) << qPrintable(c.created.toString(Qt::ISODate));
    // The day boundary is the zone's: 23:50 UTC and 00:05 UTC are one day apart in UTC, not in Berlin.
    const QDateTime late(QDate(2026, 9, 9), QTime(21, 50), QTimeZone::utc());
    // The span runs from 21:50 to 22:05 UTC, within one UTC date. In Berlin, two hours ahead in
    // September, the same instants are 23:50 and 00:05 the next day.
    EXPECT_EQ(quizCreatedText(late, late.addSecs(15 * 60), QTimeZone::utc()), "Created 15m ago");
    EXPECT_EQ(quizCreatedText(late, late.addSecs(15 * 60), zone), "Created 1d ago");
}

TEST_F(QuizListRows, SummaryLineCountsKindAndAgeOrShowsTheGenerationError)
{
    const QTimeZone zone = QTimeZone::utc();
    const QDateTime now(QDate(2026, 9, 10), QTime(12, 0), zone);
    Quiz plain = quiz(QStringLiteral("a"));
    Quiz counted = quiz(QStringLiteral("b"));
    // Two actual questions must win over the 12 in the settings.
    counted.questions = QList<QuizQuestion>{QuizQuestion::MCQSingle{}, QuizQuestion::MCQSingle{}};
    counted.settings.questionFormat = QStringLiteral("shortAnswer");
    counted.createdAt = now.addSecs(-300);
    Quiz imported = quiz(QStringLiteral("c"));
    // A stored count wins over the loaded questions, so 40 is shown although only two are present.
    imported.questionCount = 40;
    imported.questions = counted.questions;
    // The import intent overrides the question format, which is set to short answer here to prove
    // it.
    imported.settings.intent = QStringLiteral("import");
    imported.settings.questionFormat = QStringLiteral("shortAnswer");
    // Copied from the imported quiz so that only the error differs; the error must replace the
    // whole line and turn the flag false.
    Quiz failed = imported;
    failed.generationError = QStringLiteral("No questions found.");

    EXPECT_EQ(quizRowSubtitle(plain, now, zone), (QuizRowSubtitle{QStringLiteral("12 questions · Multiple choice"), true}));
    EXPECT_EQ(quizRowSubtitle(counted, now, zone),
              (QuizRowSubtitle{QStringLiteral("2 questions · Short answer · Created 5m ago"), true}));
    EXPECT_EQ(quizRowSubtitle(imported, now, zone), (QuizRowSubtitle{QStringLiteral("40 questions · Original formats"), true}));
    EXPECT_EQ(quizRowSubtitle(failed, now, zone), (QuizRowSubtitle{QStringLiteral("No questions found."), false}));
}

TEST_F(QuizListRows, SliceParentsLeaveOnlyWhileTheirSliceIsListed)
{
    Quiz slice = quiz(QStringLiteral("slice"));
    slice.questionSliceOf = QuizSliceLineage{QStringLiteral("parent")};
    Quiz orphan = quiz(QStringLiteral("orphan"));
    orphan.questionSliceOf = QuizSliceLineage{QStringLiteral("gone")};
    // "parent" is dropped because its slice is in the same list. "orphan" stays since "gone" is
    // not listed, and the remaining quizzes keep their order.
    const QList<Quiz> listed = {quiz(QStringLiteral("parent")), slice, quiz(QStringLiteral("other")), orphan};
    QStringList ids;
    for (const Quiz& q : withoutSliceParents(listed))
        ids << q.id;
    EXPECT_EQ(ids, (QStringList{"slice", "other", "orphan"}));
    EXPECT_TRUE(withoutSliceParents({}).isEmpty());
}

TEST_F(QuizListRows, IdSummaryNamesTwelveIdsAndCountsTheRest)
{
    const auto quizzes = [](int count) {
        QList<Quiz> list;
        for (int i = 1; i <= count; ++i)
            list << quiz(QString::number(i));
        return list;
    };
    EXPECT_EQ(quizIdSummary({}), "[]");
    EXPECT_EQ(quizIdSummary(quizzes(2)), "[1,2]");
    EXPECT_EQ(quizIdSummary(quizzes(12)), "[1,2,3,4,5,6,7,8,9,10,11,12]");
    // Twelve ids is the limit, so the thirteenth becomes "+1" rather than being named.
    EXPECT_EQ(quizIdSummary(quizzes(13)), "[1,2,3,4,5,6,7,8,9,10,11,12,+1]");
    EXPECT_EQ(quizIdSummary(quizzes(15)), "[1,2,3,4,5,6,7,8,9,10,11,12,+3]");
}

// Every quiz the demo lists is named by the kinds of question it holds when opened: its own quiz and
// one a generation made (a choice and a long answer), and one made from a figure (choices only).
TEST_F(QuizListRows, TheDemosQuizzesAreListedByTheKindsOfQuestionTheyHold)
{
    auto clock = std::make_shared<ManualClock>(QDateTime::fromSecsSinceEpoch(1800000000, QTimeZone::utc()));
    DemoQuizzesRepository demo(clock);
    demo.addMadeQuiz(QStringLiteral("set-1"), QStringLiteral("made-1"), QStringLiteral("Quiz 1"));
    Quiz figure = quiz(QStringLiteral("figure-1"), QStringLiteral("Figure 3.4"));
    QuizQuestion::MCQSingle choice;
    choice.id = QStringLiteral("f1");
    choice.question = QStringLiteral("What is covered?");
    choice.options = {QStringLiteral("Lamina"), QStringLiteral("Pedicle")};
    choice.correctAnswer = QStringLiteral("Lamina");
    figure.questions = QList<QuizQuestion>{QuizQuestion(choice)};
    demo.addQuiz(QStringLiteral("set-1"), figure, {});
    const QList<Quiz> listed = demo.listQuizzes(QStringLiteral("set-1"));
    ASSERT_EQ(listed.size(), 3);
    for (const Quiz& each : listed) {
        SCOPED_TRACE(each.id.toStdString());
        // Missing questions become an empty list, which the next check rejects. Without that
        // check, zero long answers would pass as "Multiple choice".
        const QList<QuizQuestion> questions = demo.readQuiz(QStringLiteral("set-1"), each.id).questions.value_or(QList<QuizQuestion>{});
        ASSERT_FALSE(questions.isEmpty());
        const auto written = std::count_if(questions.cbegin(), questions.cend(), [](const QuizQuestion& q) { return q.isLongAnswer(); });
        // One long answer among two questions matches neither of the first two branches and gives
        // the mixed label.
        const QString holds = written == 0                  ? QStringLiteral("Multiple choice")
                              : written == questions.size() ? QStringLiteral("Short answer")
                                                            : QStringLiteral("Multiple choice and short answer");
        EXPECT_EQ(quizKindLabel(each.settings), holds);
    }
}
