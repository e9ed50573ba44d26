#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureSubjects/NewSubjectViewModel.h"
#include "SubjectsFakes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace new_subject_view_model_tests {

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

QDateTime at(const QTimeZone& zone, int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

FlashcardSet subject(const QString& name, std::optional<QString> examKey, std::optional<QDateTime> updated,
                     std::optional<QString> path = QString())
{
    FlashcardSet set;
    set.id = name.toLower();
    set.name = name;
    set.updatedAt = updated;
    set.path = path;
    if (examKey) {
        set.learningPlanConfig = LearningPlanConfig{};
        set.learningPlanConfig->examDate = examKey;
    }
    return set;
}

class NewSubjectViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    std::unique_ptr<NewSubjectViewModel> make(const QTimeZone& zone, const QDateTime& now)
    {
        clock->setNow(now);
        return std::make_unique<NewSubjectViewModel>(SubjectsFeatureDependencies{sets, plan}, zone, clock);
    }

    void load(NewSubjectViewModel& model)
    {
        bool done = false;
        model.load([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }

    std::optional<std::optional<NewSubjectViewModel::Outcome>> create(NewSubjectViewModel& model)
    {
        std::optional<std::optional<NewSubjectViewModel::Outcome>> result;
        model.create([&](const std::optional<NewSubjectViewModel::Outcome>& outcome) { result = outcome; });
        processEventsUntil([&] { return result.has_value(); });
        return result;
    }

    std::shared_ptr<FakeSubjects> sets = std::make_shared<FakeSubjects>();
    std::shared_ptr<FakeSubjectPlan> plan = std::make_shared<FakeSubjectPlan>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

} // namespace

TEST_F(NewSubjectViewModelTest, ANewModelStartsEmpty)
{
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    EXPECT_TRUE(model->name().isEmpty());
    EXPECT_FALSE(model->corpusOptOut());
    EXPECT_EQ(model->examDate(), std::nullopt);
    EXPECT_EQ(model->reviewStartDate(), std::nullopt);
    EXPECT_FALSE(model->isCreating());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_EQ(model->duplicate(), std::nullopt);
    EXPECT_TRUE(model->existingSets().isEmpty());
    EXPECT_EQ(model->prefilledExamDate(), std::nullopt);
}

// The suggestion comes from the most recently changed subject with an exam from tomorrow on; keys
// that do not name a later day never count. Both zones see the same days.
TEST_F(NewSubjectViewModelTest, ThePrefillTakesTheLatestChangedFutureExam)
{
    for (const QTimeZone& zone : {berlin, newYork}) {
        SCOPED_TRACE(zone.id().toStdString());
        const QDateTime now = at(zone, 2026, 3, 10);
        const QDateTime yesterday = now.addDays(-1);
        struct Case {
            const char* name;
            QList<FlashcardSet> sets;
            std::optional<QString> expected;
        };
        const Case cases[] = {
            {"no subjects", {}, std::nullopt},
            {"today, the past and malformed keys never count",
             {subject("Today", "2026-03-10", now), subject("Past", "2025-03-01", now), subject("Feb", "2025-02-30", now),
              subject("Slash", "2025/03/01", now), subject("Short", "2025-03", now), subject("None", std::nullopt, now)},
             std::nullopt},
            {"the latest change wins over an earlier exam",
             {subject("Old", "2026-04-10", yesterday), subject("New", "2027-03-01", now)}, "2027-03-01"},
            {"at the same instant the smaller key wins",
             {subject("A", "2026-05-01", now), subject("B", "2026-04-15", now)}, "2026-04-15"},
            {"a subject without a change date loses",
             {subject("Undated", "2026-04-01", std::nullopt), subject("Dated", "2026-09-01", yesterday)}, "2026-09-01"},
            {"tomorrow counts", {subject("Soon", "2026-03-11", now)}, "2026-03-11"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            sets->sets = c.sets;
            const auto model = make(zone, now);
            load(*model);
            EXPECT_EQ(model->existingSets(), c.sets);
            const std::optional<QDateTime> expected = c.expected ? std::optional<QDateTime>(QDate::fromString(*c.expected, Qt::ISODate).startOfDay(zone))
                                                                 : std::nullopt;
            EXPECT_EQ(model->examDate(), expected);
            EXPECT_EQ(model->prefilledExamDate(), expected);
        }
    }
}

TEST_F(NewSubjectViewModelTest, APickedDateStaysAndASuggestionFollowsTheSubjects)
{
    const QDateTime now = at(berlin, 2026, 3, 10);
    sets->sets = {subject("Bio", "2026-06-01", now)};
    const auto model = make(berlin, now);
    load(*model);
    ASSERT_EQ(model->examDate(), at(berlin, 2026, 6, 1, 0));

    // Left alone and the subject's exam moved: the new suggestion replaces it.
    sets->sets = {subject("Bio", "2026-07-01", now)};
    load(*model);
    EXPECT_EQ(model->examDate(), at(berlin, 2026, 7, 1, 0));
    // Passed, with no other candidate: the suggestion goes.
    sets->sets = {subject("Bio", "2026-03-01", now)};
    load(*model);
    EXPECT_EQ(model->examDate(), std::nullopt);

    // The learner's own pick survives a cancelled sheet and every later load.
    model->setExamDate(at(berlin, 2026, 9, 9, 15));
    model->sheetDidDisappear(false);
    sets->sets = {subject("Bio", "2026-08-01", now)};
    load(*model);
    EXPECT_EQ(model->examDate(), at(berlin, 2026, 9, 9, 15));

    // A failed read keeps what the last one gave.
    sets->fail("fetch", offline());
    load(*model);
    EXPECT_EQ(model->existingSets().size(), 1);
    EXPECT_EQ(model->examDate(), at(berlin, 2026, 9, 9, 15));
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(NewSubjectViewModelTest, TheReviewStartNeverFollowsTheExam)
{
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    model->setExamDate(at(berlin, 2026, 6, 1, 0));
    model->setReviewStartDate(at(berlin, 2026, 5, 1, 0));
    model->setExamDate(at(berlin, 2026, 7, 1, 0));
    EXPECT_EQ(model->reviewStartDate(), at(berlin, 2026, 5, 1, 0)) << "a later exam keeps it";
    model->setExamDate(at(berlin, 2026, 4, 30, 0));
    EXPECT_EQ(model->reviewStartDate(), std::nullopt) << "an exam before it clears it";
    model->setReviewStartDate(at(berlin, 2026, 4, 1, 0));
    model->setExamDate(std::nullopt);
    EXPECT_EQ(model->reviewStartDate(), std::nullopt) << "no exam clears it";
}

TEST_F(NewSubjectViewModelTest, DayKeysAndDaysFollowTheCalendarsZone)
{
    // 23:30 on 1 March in New York is already 2 March in UTC.
    EXPECT_EQ(NewSubjectViewModel::dateKey(at(newYork, 2026, 3, 1, 23, 30), newYork), "2026-03-01");
    EXPECT_EQ(NewSubjectViewModel::dateKey(at(newYork, 2026, 3, 1, 23, 30), QTimeZone::utc()), "2026-03-02");
    EXPECT_EQ(NewSubjectViewModel::dateKey(at(berlin, 2026, 4, 7), berlin), "2026-04-07");

    // Around midnight: an exam today is not in the future, any time tomorrow is.
    struct Case {
        QDateTime now;
        QDateTime exam;
        bool future;
    };
    const Case cases[] = {
        {at(berlin, 2026, 3, 10, 23, 59), at(berlin, 2026, 3, 10, 23, 59), false},
        {at(berlin, 2026, 3, 10, 23, 59), at(berlin, 2026, 3, 11, 0, 0), true},
        {at(berlin, 2026, 3, 11, 0, 0), at(berlin, 2026, 3, 11, 0, 0), false},
        {at(berlin, 2026, 3, 11, 0, 0), at(berlin, 2026, 3, 11, 23, 59), false},
        {at(berlin, 2026, 3, 10, 0, 0), at(berlin, 2026, 3, 9, 12, 0), false},
    };
    for (const Case& c : cases) {
        const auto model = make(berlin, c.now);
        model->setExamDate(c.exam);
        EXPECT_EQ(model->hasFutureExamDate(), c.future) << c.now.toString().toStdString() << " " << c.exam.toString().toStdString();
    }

    // Where midnight is skipped, tomorrow starts at the first moment that exists.
    const QTimeZone havana("America/Havana");
    const auto model = make(havana, at(havana, 2026, 3, 7, 18));
    EXPECT_EQ(model->earliestExamDate(), QDateTime(QDate(2026, 3, 8), QTime(5, 0), QTimeZone::utc()));
    EXPECT_EQ(model->earliestExamDate().toTimeZone(havana).time(), QTime(1, 0));
    EXPECT_EQ(make(berlin, at(berlin, 2026, 3, 10, 23, 59))->earliestExamDate(), at(berlin, 2026, 3, 11, 0));
}

TEST_F(NewSubjectViewModelTest, OnlyAnExactlyTypedExamNameOffersTheCorpus)
{
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"Enrolled Agent (EA)", "ea"},
        {"  ENROLLED agent\n", "ea"},
        {"ea", "ea"},
        {"AWS Solutions Architect \u2013 Associate (SAA-C03)", "saa"},
        {"aws solutions architect - associate (saa-c03)", "saa"},
        {"AWS Solutions Architect \u2014 Associate (SAA-C03)", std::nullopt},
        {"aws  saa", std::nullopt},
        {"aws saa prep", std::nullopt},
        {"Biology", std::nullopt},
    };
    for (const auto& [typed, key] : cases) {
        model->setName(typed);
        EXPECT_EQ(model->officialCorpusKey(), key) << typed.toStdString();
    }
    model->setName("ea");
    EXPECT_EQ(model->officialCorpusTitle(), "Enrolled Agent (EA)");
    model->setName("saa");
    EXPECT_EQ(model->officialCorpusTitle(), QString::fromUtf16(u"AWS Solutions Architect \u2013 Associate (SAA-C03)"));
}

TEST_F(NewSubjectViewModelTest, CreationRefusesWhatCannotBeSent)
{
    const QDateTime now = at(berlin, 2026, 3, 10);
    const QDateTime exam = at(berlin, 2026, 6, 1, 0);
    struct Case {
        const char* name;
        QString typed;
        std::optional<QDateTime> exam;
        std::optional<QDateTime> review;
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"blank", " \n\t", exam, std::nullopt, "Please enter a subject name"},
        {"no exam", "Bio", std::nullopt, std::nullopt,
         QString::fromUtf16(u"Pick a future exam date \u2014 a best guess works, you can change it anytime")},
        {"exam today", "Bio", at(berlin, 2026, 3, 10, 23), std::nullopt,
         QString::fromUtf16(u"Pick a future exam date \u2014 a best guess works, you can change it anytime")},
        {"review today", "Bio", exam, at(berlin, 2026, 3, 10, 20),
         "Review start must be in the future and on or before the exam date"},
        {"review after the exam", "Bio", exam, exam.addDays(1),
         "Review start must be in the future and on or before the exam date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = make(berlin, now);
        model->setName(c.typed);
        model->setExamDate(c.exam);
        model->setReviewStartDate(c.review);
        const auto result = create(*model);
        ASSERT_TRUE(result.has_value()) << "the completion is called";
        EXPECT_FALSE(result->has_value());
        EXPECT_EQ(model->errorMessage(), c.error);
        EXPECT_FALSE(model->isCreating());
    }
    EXPECT_EQ(sets->count("create"), 0);
}

TEST_F(NewSubjectViewModelTest, OnlyASubjectOfTheSameNameMadeHereIsADuplicate)
{
    const QDateTime now = at(berlin, 2026, 3, 10);
    sets->sets = {subject("Chemistry", std::nullopt, now, std::nullopt), subject("Biology", std::nullopt, now)};
    const auto model = make(berlin, now);
    load(*model);
    model->setExamDate(at(berlin, 2026, 6, 1, 0));

    model->setName(" Biology ");
    ASSERT_TRUE(create(*model));
    ASSERT_TRUE(model->duplicate());
    EXPECT_EQ(model->duplicate()->name, "Biology");
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    EXPECT_EQ(sets->count("create"), 0);

    for (const char* other : {"biology", "Chemistry"}) {
        sets->created = {QString::fromUtf8(other) + "-id", false};
        model->setName(QString::fromUtf8(other));
        const auto result = create(*model);
        ASSERT_TRUE(result && *result) << other << ": a lower-case name, or a subject without a path, is no duplicate";
    }
    EXPECT_EQ(sets->count("create"), 2);
}

TEST_F(NewSubjectViewModelTest, ACreatedSubjectIsAnchoredOnItsExamAndGetsItsCorpus)
{
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    sets->created = {QStringLiteral("s7"), true};
    model->setName("  Enrolled Agent (EA) \n");
    model->setExamDate(at(berlin, 2026, 6, 1, 23, 30));
    model->setReviewStartDate(at(berlin, 2026, 5, 2, 0, 30));
    const auto result = create(*model);
    ASSERT_TRUE(result && *result);
    const NewSubjectViewModel::Outcome& outcome = **result;
    EXPECT_EQ(outcome.subject.id, "s7");
    EXPECT_EQ(outcome.subject.name, "Enrolled Agent (EA)");
    EXPECT_EQ(outcome.subject.createdAt, clock->now());
    EXPECT_EQ(outcome.subject.updatedAt, clock->now());
    EXPECT_EQ(outcome.subject.cardCount, 0);
    EXPECT_EQ(outcome.subject.path, QString());
    EXPECT_EQ(outcome.subject.learningPlanConfig, std::nullopt);
    EXPECT_TRUE(outcome.reused);
    EXPECT_EQ(outcome.basisNotice, std::nullopt);
    EXPECT_EQ(sets->calls(), (QStringList{"create Enrolled Agent (EA)", "attach s7 ea"}));
    EXPECT_EQ(plan->calls(), QStringList{"anchor s7 2026-06-01 2026-05-02 Enrolled Agent (EA) Europe/Berlin"});
    EXPECT_FALSE(model->isCreating());

    // Creation leaves the entries; the hand-over empties them.
    EXPECT_EQ(model->name(), "  Enrolled Agent (EA) \n");
    model->sheetDidDisappear(true);
    EXPECT_TRUE(model->name().isEmpty());
    EXPECT_EQ(model->examDate(), std::nullopt);
    EXPECT_EQ(model->reviewStartDate(), std::nullopt);
    EXPECT_FALSE(model->corpusOptOut());

    // Two outcomes that differ only in the notice differ.
    NewSubjectViewModel::Outcome noticed = outcome;
    noticed.basisNotice = QString();
    EXPECT_NE(noticed, outcome);
}

// Once the server made the subject, a later step that fails becomes a notice with the outcome.
TEST_F(NewSubjectViewModelTest, LaterStepsThatFailBecomeTheNotice)
{
    const QString corpusNotice = QString::fromUtf16(u"Couldn't attach the corpus \u2014 upload your materials instead.");
    struct Case {
        const char* name;
        std::exception_ptr anchor;
        std::exception_ptr attach;
        bool optOut;
        std::optional<QString> notice;
        qsizetype attaches;
        bool basisLogged;
    };
    const Case cases[] = {
        {"a rejection's own sentence", std::make_exception_ptr(ServerRejectionError(422, "Exam date is too far away.")), nullptr,
         false, "Exam date is too far away.", 0, true},
        {"any other basis failure", offline(), nullptr, false, NewSubjectViewModel::basisFailedNotice(), 0, true},
        {"the corpus failed", nullptr, offline(), false, corpusNotice, 1, false},
        {"the corpus declined", nullptr, offline(), true, std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sets = std::make_shared<FakeSubjects>();
        plan = std::make_shared<FakeSubjectPlan>();
        sets->created = {QStringLiteral("s9"), false};
        if (c.anchor)
            plan->fail("anchor", c.anchor);
        if (c.attach)
            sets->fail("attach", c.attach);
        FeatureLogEntries log;
        const auto model = make(berlin, at(berlin, 2026, 3, 10));
        model->setName("saa");
        model->setCorpusOptOut(c.optOut);
        model->setExamDate(at(berlin, 2026, 6, 1, 0));
        const auto result = create(*model);
        ASSERT_TRUE(result && *result);
        EXPECT_EQ((*result)->basisNotice, c.notice);
        EXPECT_EQ(sets->count("attach"), c.attaches);
        EXPECT_EQ(model->errorMessage(), std::nullopt);
        const QStringList entries = log.of("subject.create.basis.failed");
        EXPECT_EQ(entries.size(), c.basisLogged ? 1 : 0);
        if (c.basisLogged) {
            EXPECT_TRUE(entries.first().startsWith("WARN"));
            EXPECT_TRUE(entries.first().contains("setId=s9"));
        }
    }
}

TEST_F(NewSubjectViewModelTest, AFailedCreationSaysWhyAndKeepsTheEntries)
{
    FeatureLogEntries log;
    sets->fail("create", offline());
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    model->setName("Physics");
    model->setExamDate(at(berlin, 2026, 6, 1, 0));
    const auto result = create(*model);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(model->errorMessage(), FeatureLog::userMessage(SorvelError::network()));
    EXPECT_FALSE(model->isCreating());
    EXPECT_EQ(plan->count("anchor"), 0);
    const QStringList entries = log.of("subject.create.failed");
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries.first().startsWith("ERROR"));

    model->sheetDidDisappear(false);
    EXPECT_EQ(model->name(), "Physics");
    EXPECT_EQ(model->examDate(), at(berlin, 2026, 6, 1, 0));
    EXPECT_EQ(model->errorMessage(), std::nullopt);
}

TEST_F(NewSubjectViewModelTest, ASecondCreateWhileTheFirstWaitsAnswersNothingAtOnce)
{
    auto gate = std::make_shared<Gate>();
    sets->hold("create", gate);
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    model->setName("Physics");
    model->setExamDate(at(berlin, 2026, 6, 1, 0));
    std::optional<NewSubjectViewModel::Outcome> first;
    model->create([&](const std::optional<NewSubjectViewModel::Outcome>& outcome) { first = outcome; });
    ASSERT_TRUE(gate->waitForArrivals(1));
    EXPECT_TRUE(model->isCreating());
    EXPECT_EQ(model->examDateHint(), std::nullopt) << "no hint while creating";
    // A caller waiting on the second answer must get one, and it must not disturb the first.
    std::optional<std::optional<NewSubjectViewModel::Outcome>> second;
    model->create([&](const std::optional<NewSubjectViewModel::Outcome>& outcome) { second = outcome; });
    ASSERT_TRUE(second.has_value()) << "the second call is answered without waiting";
    EXPECT_EQ(*second, std::nullopt);
    EXPECT_TRUE(model->isCreating());
    EXPECT_EQ(model->errorMessage(), std::nullopt);
    gate->open();
    ASSERT_TRUE(processEventsUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->subject.name, "Physics");
    EXPECT_EQ(sets->count("create"), 1);
}

TEST_F(NewSubjectViewModelTest, ASubjectCreatedAfterTheSheetClosedStillGetsItsExam)
{
    auto gate = std::make_shared<Gate>();
    sets->hold("create", gate);
    auto model = make(berlin, at(berlin, 2026, 3, 10));
    model->setName("Physics");
    model->setExamDate(at(berlin, 2026, 6, 1, 0));
    model->create({});
    ASSERT_TRUE(gate->waitForArrivals(1));
    // The learner closes the sheet while the server creates the subject.
    model.reset();
    gate->open();
    EXPECT_TRUE(processEventsUntil([&] { return plan->count("anchor") == 1; }));
}

TEST_F(NewSubjectViewModelTest, TheHintAsksForAFutureExamOnceANameIsTyped)
{
    const auto model = make(berlin, at(berlin, 2026, 3, 10));
    EXPECT_EQ(model->examDateHint(), std::nullopt) << "no name";
    model->setName("Bio");
    EXPECT_EQ(model->examDateHint(),
              QString::fromUtf16(u"Pick an exam date to create \u2014 a best guess works, you can change it anytime."));
    model->setExamDate(at(berlin, 2026, 3, 10, 22));
    EXPECT_EQ(model->examDateHint(),
              QString::fromUtf16(u"Your exam date must be in the future \u2014 a best guess works, you can change it anytime."));
    EXPECT_FALSE(model->canCreate());
    model->setExamDate(at(berlin, 2026, 3, 11, 0));
    EXPECT_EQ(model->examDateHint(), std::nullopt);
    EXPECT_TRUE(model->canCreate());
    for (const char* blank : {"", "   ", "\n\n"}) {
        model->setName(blank);
        EXPECT_FALSE(model->hasName()) << blank;
    }
    model->setName(" word ");
    EXPECT_TRUE(model->hasName());
}

}  // namespace new_subject_view_model_tests
