/*
 * Checks the warmup quizzes with their credit note, and the learning objectives read for the page
 * spans of a plan's tasks. WarmupFixture puts scripted files, quizzes and mastery into the
 * dependencies before the model is made. A test then changes those scripts, applies a snapshot or
 * loads the build files, and compares what the model exposes. Leaving the quiz list, the overview
 * or the spans unset makes that read throw, which is how the tests play an offline service.
 * Counters go up before a read can throw, so a test can also wait for a read that fails.
 */
#include "PlanHomeFixture.h"

#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomePeekSheet.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCard.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::NiceMock;

namespace {

// Files and build metadata from a script.
class StudyFiles final : public SetFilesRepository {
public:
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString&) override
    {
        std::lock_guard lock(mutex);
        return files;
    }
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString&) override
    {
        std::lock_guard lock(mutex);
        return metadata;
    }
    std::optional<UploadIngestProgress> fetchUploadIngestProgress(const QString&, const QString&) override
    {
        return std::nullopt;
    }
    // Also taken by a test that swaps the metadata between loads, so a read never sees it half
    // written.
    std::mutex mutex;
    QList<SetFile> files;
    std::optional<SubjectBuildMetadata> metadata;
};

// Objective reads from a script, counted.
class ScriptedMastery final : public MasteryRepository {
public:
    SubjectMasterySnapshot fetchMasterySnapshot(const QString&) override { return {}; }
    // A quiz without a scripted entry throws, so an empty map makes every progress read fail.
    QuizLoProgress fetchQuizLoProgress(const QString&, const QString& quizId) override
    {
        std::lock_guard lock(mutex);
        const auto found = progress.constFind(quizId);
        if (found == progress.cend())
            throw Error(QStringLiteral("no progress"));
        return *found;
    }
    std::optional<SubjectLoOverview> fetchLoOverview(const QString&) override
    {
        ++overviewReads;
        std::lock_guard lock(mutex);
        // An overview that is set but empty is a successful answer; only an unset one counts as a
        // failed read.
        if (!overview)
            throw Error(QStringLiteral("offline"));
        return overview;
    }
    std::optional<SpanObjectives> fetchSpanObjectives(const QString&, const QList<QString>& keys) override
    {
        std::lock_guard lock(mutex);
        // Recorded before the possible throw, so the keys asked for can be checked even when the
        // read fails.
        spanRequests.append(keys);
        if (!spans)
            throw Error(QStringLiteral("offline"));
        return spans;
    }
    QList<QList<QString>> requests()
    {
        std::lock_guard lock(mutex);
        return spanRequests;
    }

    std::mutex mutex;
    QMap<QString, QuizLoProgress> progress;
    std::optional<SubjectLoOverview> overview;
    std::optional<SpanObjectives> spans;
    QList<QList<QString>> spanRequests;
    std::atomic<int> overviewReads{0};
};

// Without a hash the quiz belongs to no file, and the state of the files cannot keep it off the
// build screen.
Quiz quizOf(const QString& id, std::optional<QString> fileHash = std::nullopt)
{
    Quiz quiz;
    quiz.id = id;
    quiz.fileHash = std::move(fileHash);
    return quiz;
}

QuizAttemptReadResult attemptWithCursor(const QString& cursor)
{
    QuizAttemptReadResult result;
    // The attempt is optional and has to be filled before its cursor can be written. The result
    // carries no answers, so a test using it depends on the cursor alone.
    result.attempt = QuizAttemptRecord{};
    result.attempt->cursor.value = cursor;
    return result;
}

// Goes through fromJson instead of filling the fields, so the tests run on parsed values. Each
// pair is an objective id and whether its mastery was measured.
QuizLoProgress progressOf(QList<std::pair<QString, bool>> objectives)
{
    QJsonArray los;
    for (const auto& [id, measured] : objectives)
        los.append(QJsonObject{{"loId", id}, {"masteryMeasured", measured}});
    return QuizLoProgress::fromJson(QJsonObject{{"projectionPending", false}, {"los", los}});
}

// Keys have the form hash:start-end, as taskSpanKey produces them, and the status is the text that
// fromJson turns into the enum. For example, "h:1-2" with "ready" gives an entry whose status is
// Status::ready and whose objective list is empty.
SpanObjectives spansOf(const QMap<QString, QString>& statusByKey)
{
    QJsonObject spans;
    for (auto it = statusByKey.cbegin(); it != statusByKey.cend(); ++it)
        spans.insert(it.key(), QJsonObject{{"status", it.value()}, {"objectives", QJsonArray{}}});
    return SpanObjectives::fromJson(QJsonObject{{"spans", spans}});
}

// Start and end are optional so that a test can build references with missing pages. The page
// numbers go into the reference unchanged.
SubjectPlanTask spanTask(const QString& id, const QString& fileHash, std::optional<qint64> start,
                         std::optional<qint64> end, PlanTaskStatusCase status = PlanTaskStatusCase::todo)
{
    SubjectPlanTask task = planTask(id, PlanTaskKindCase::read_section, status);
    PlanTaskSourceRef ref;
    ref.fileHash = fileHash;
    ref.pageStart = start;
    ref.pageEnd = end;
    task.sourceRefs = {ref};
    return task;
}

// Adds scripted files, quizzes and mastery to the plan home fixture. The quiz list is looked up at
// each read, so changing `listed` between loads takes effect without making a new model. Until a
// test sets it, every list read fails.
struct WarmupFixture : PlanHomeFixture {
    WarmupFixture()
    {
        // Only f2 has failed; a quiz tied to it is the one the build screen has to leave out.
        files->files = {buildFile(QStringLiteral("f1"), SetFileIngestState::ready),
                        buildFile(QStringLiteral("f2"), SetFileIngestState::failed),
                        buildFile(QStringLiteral("f3"), SetFileIngestState::ready, QStringLiteral("errata"))};
        // Set in the constructor because make() calls it while it assembles the dependencies; a
        // later assignment would not reach a model that already exists.
        moreDependencies = [this](PlanFeatureDependencies& dependencies) {
            dependencies.setFilesRepository = files;
            dependencies.quizzesRepository = quizzes;
            dependencies.masteryRepository = mastery;
        };
        ON_CALL(*quizzes, listQuizzes(_)).WillByDefault([this](const QString&) {
            // Counted before the throw, since load() waits on this number also when the list read
            // is meant to fail.
            ++loads;
            if (!listed)
                throw Error(QStringLiteral("offline"));
            return *listed;
        });
    }
    // One build-files load to its end (the build clock moves last), with the credit refresh it
    // starts under way.
    void load(PlanHomeViewModel& model)
    {
        const int before = loads;
        // Moves the clock first, so the build clock left by an earlier load cannot equal the
        // current time and end the wait below too soon. The load counter alone would not do
        // either, because it goes up when the quiz list is asked for and not when the load has
        // finished.
        clock->advance(1ms);
        model.build().loadBuildFiles();
        ASSERT_TRUE(until([&] { return loads > before && model.build().buildClock() == clock->now(); }));
        settle();
    }

    std::shared_ptr<StudyFiles> files = std::make_shared<StudyFiles>();
    std::shared_ptr<NiceMock<QuizzesRepositoryMock>> quizzes = std::make_shared<NiceMock<QuizzesRepositoryMock>>();
    std::shared_ptr<ScriptedMastery> mastery = std::make_shared<ScriptedMastery>();
    std::optional<QList<Quiz>> listed;
    std::atomic<int> loads{0};
};

TEST(PlanHomeWarmup, ThePassListsUnfinishedWarmupQuizzesAndMarksStartedOnes)
{
    WarmupFixture fixture;
    // Has an answer but no attempt record, to show that a single answer is enough to mark a quiz
    // as started.
    QuizAttemptReadResult answered;
    answered.answers.append(QuizAttemptAnswerRecord{});
    // Only the exact cursor "completed" finishes a quiz. "Completed" and " completed" are taken as
    // started but unfinished, so those quizzes stay in the list. "warmup:offline" has no entry
    // here, which makes its read throw.
    const QMap<QString, QuizAttemptReadResult> attempts{
        {QStringLiteral("warmup:done"), attemptWithCursor(QStringLiteral("completed"))},
        {QStringLiteral("warmup:case"), attemptWithCursor(QStringLiteral("Completed"))},
        {QStringLiteral("warmup:spaced"), attemptWithCursor(QStringLiteral(" completed"))},
        {QStringLiteral("warmup:answered"), answered},
        {QStringLiteral("warmup:failedFile"), QuizAttemptReadResult{}},
        {QStringLiteral("warmup:"), QuizAttemptReadResult{}},
    };
    QStringList reads;
    std::mutex readsMutex;
    ON_CALL(*fixture.quizzes, readAttempt(_, _, _))
        .WillByDefault([&](const QString&, const QString& id, const QuizAttemptAuthorityContext& authority) {
            {
                std::lock_guard lock(readsMutex);
                reads.append(id);
            }
            EXPECT_EQ(authority, QuizAttemptAuthorityContext{}) << "the pass reads with epoch 0 and no generation";
            const auto found = attempts.constFind(id);
            if (found == attempts.cend())
                throw Error(QStringLiteral("offline"));
            return *found;
        });
    // The id must begin with the lowercase "warmup:". "Warmup:upper" and "xwarmup:inner" therefore
    // drop out, while the bare prefix counts as a warmup quiz. Of the nine quizzes seven qualify,
    // one of them is done, and six remain.
    fixture.listed = QList<Quiz>{quizOf(QStringLiteral("warmup:done")),    quizOf(QStringLiteral("warmup:case")),
                                 quizOf(QStringLiteral("warmup:spaced")),  quizOf(QStringLiteral("Warmup:upper")),
                                 quizOf(QStringLiteral("xwarmup:inner")),  quizOf(QStringLiteral("warmup:answered")),
                                 quizOf(QStringLiteral("warmup:offline")), quizOf(QStringLiteral("warmup:failedFile"), QStringLiteral("f2")),
                                 quizOf(QStringLiteral("warmup:"), QStringLiteral("f1"))};
    PlanHomeViewModel& model = fixture.make();
    fixture.load(model);

    // The list order is kept, and a quiz whose attempt could not be read stays in the list: a
    // failed read is not taken as finished.
    EXPECT_EQ(idsOf(model.objectives().warmupQuizzes()),
              (QStringList{QStringLiteral("warmup:case"), QStringLiteral("warmup:spaced"), QStringLiteral("warmup:answered"),
                           QStringLiteral("warmup:offline"), QStringLiteral("warmup:failedFile"), QStringLiteral("warmup:")}));
    EXPECT_EQ(model.objectives().warmupDoneIds(), (QSet<QString>{QStringLiteral("warmup:done")}));
    // The quizzes "warmup:failedFile" and "warmup:" came back with neither an attempt nor an
    // answer, and the read of "warmup:offline" failed, so none of the three is marked as started.
    EXPECT_EQ(model.objectives().warmupOpenedIds(),
              (QSet<QString>{QStringLiteral("warmup:case"), QStringLiteral("warmup:spaced"), QStringLiteral("warmup:answered")}));
    EXPECT_EQ(idsOf(model.objectives().buildWarmupQuizzes()),
              (QStringList{QStringLiteral("warmup:case"), QStringLiteral("warmup:spaced"), QStringLiteral("warmup:answered"),
                           QStringLiteral("warmup:offline"), QStringLiteral("warmup:")}))
        << "a quiz of a failed file is not offered on the build screen";

    // A finished quiz is never read again; a failed list read empties the list but keeps the marks.
    {
        std::lock_guard lock(readsMutex);
        reads.clear();
    }
    fixture.load(model);
    {
        std::lock_guard lock(readsMutex);
        EXPECT_FALSE(reads.contains(QStringLiteral("warmup:done")));
        // Seven warmup quizzes less the finished one. The quiz whose read failed is tried again,
        // and the two ids with the wrong prefix are not read at all.
        EXPECT_EQ(reads.size(), 6);
    }
    fixture.listed.reset();
    fixture.load(model);
    EXPECT_TRUE(model.objectives().warmupQuizzes().isEmpty());
    EXPECT_EQ(model.objectives().warmupOpenedIds().size(), 3);
    EXPECT_EQ(model.objectives().warmupDoneIds().size(), 1);
}

TEST(PlanHomeWarmup, OnlyTheNewestHundredQuizzesAreConsidered)
{
    WarmupFixture fixture;
    QList<Quiz> many;
    // One more than the limit. The first hundred in list order are kept, so of "warmup:0" to
    // "warmup:100" only the last falls away and "warmup:99" ends the list.
    for (int i = 0; i < 101; ++i)
        many.append(quizOf(QStringLiteral("warmup:%1").arg(i)));
    fixture.listed = many;
    // An empty attempt leaves every quiz unfinished; finished ones would leave the list and blur
    // the count.
    ON_CALL(*fixture.quizzes, readAttempt(_, _, _)).WillByDefault([](auto&, auto&, auto&) { return QuizAttemptReadResult{}; });
    PlanHomeViewModel& model = fixture.make();
    fixture.load(model);
    EXPECT_EQ(model.objectives().warmupQuizzes().size(), 100);
    EXPECT_EQ(model.objectives().warmupQuizzes().last().id, QStringLiteral("warmup:99"));
}

TEST(PlanHomeWarmup, TheCreditNoteCountsDistinctMeasuredObjectivesOnceAPlanExists)
{
    struct Case {
        const char* name;
        QMap<QString, QuizLoProgress> progress;
        QString text;
    };
    // In the first case lo1 is measured by both quizzes, lo3 by one and lo2 by none, so the
    // distinct measured ids are lo1 and lo3, which makes 2. In the second case every progress read
    // throws, and the note falls back to the plain sentence. In the third the read for "warmup:b"
    // throws and "warmup:a" has nothing measured, which ends in the same sentence.
    const QList<Case> cases{
        {"shared objective counts once",
         {{QStringLiteral("warmup:a"), progressOf({{QStringLiteral("lo1"), true}, {QStringLiteral("lo2"), false}})},
          {QStringLiteral("warmup:b"), progressOf({{QStringLiteral("lo1"), true}, {QStringLiteral("lo3"), true}})}},
         QStringLiteral("Quick quiz counted: progress on 2 objectives.")},
        {"objective reads fail", {}, QStringLiteral("Quick quiz done. Your answers are saved.")},
        {"nothing measured",
         {{QStringLiteral("warmup:a"), progressOf({{QStringLiteral("lo2"), false}})}},
         QStringLiteral("Quick quiz done. Your answers are saved.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarmupFixture fixture;
        fixture.mastery->progress = c.progress;
        std::mutex authorityMutex;
        QList<QuizAttemptAuthorityContext> authorities;
        ON_CALL(*fixture.quizzes, readAttempt(_, _, _))
            .WillByDefault([&](const QString&, const QString& id, const QuizAttemptAuthorityContext& authority) {
                std::lock_guard lock(authorityMutex);
                authorities.append(authority);
                // One quiz stays unfinished, which shows that the note does not wait for all of
                // them to be done.
                return id == QStringLiteral("warmup:open") ? QuizAttemptReadResult{}
                                                          : attemptWithCursor(QStringLiteral("completed"));
            });
        fixture.listed = QList<Quiz>{quizOf(QStringLiteral("warmup:a")), quizOf(QStringLiteral("warmup:b")),
                                     quizOf(QStringLiteral("warmup:open"))};
        PlanHomeViewModel& model = fixture.make();
        fixture.load(model);
        // Two quizzes are already finished at this point, so the missing plan is the only thing
        // holding the note back.
        EXPECT_EQ(model.objectives().warmupCreditText(), std::nullopt) << "no note before a plan exists";

        model.applySnapshot(planOf({planTask(QStringLiteral("t1"))}, -3), false);
        {
            std::lock_guard lock(authorityMutex);
            // Forgets the reads made during the load. They could otherwise satisfy the non-empty
            // check below without any read having been made after the plan arrived.
            authorities.clear();
        }
        model.objectives().refreshWarmupCredit();
        ASSERT_TRUE(fixture.until([&] { return model.objectives().warmupCreditText().has_value(); }));
        EXPECT_EQ(model.objectives().warmupCreditText(), c.text);
        // Held while the loop walks the list, so a late read cannot append to it. Being declared
        // after the fixture, the lock is released before the fixture is torn down.
        std::lock_guard lock(authorityMutex);
        ASSERT_FALSE(authorities.isEmpty());
        for (const auto& authority : authorities)
            EXPECT_EQ(authority.observedProgressResetGeneration, 0) << "a negative generation goes out as 0";
    }
}

TEST(PlanHomeWarmup, ADismissedNoteStaysHiddenInLaterModelsOfTheSameSubject)
{
    WarmupFixture fixture;
    ON_CALL(*fixture.quizzes, readAttempt(_, _, _)).WillByDefault([](auto&, auto&, auto&) {
        return attemptWithCursor(QStringLiteral("completed"));
    });
    fixture.listed = QList<Quiz>{quizOf(QStringLiteral("warmup:a"))};
    PlanHomeViewModel& first = fixture.make();
    // With the plan applied before the load, the refresh that the load starts is enough to bring
    // the note, and no explicit call is needed.
    first.applySnapshot(planOf({planTask(QStringLiteral("t1"))}), false);
    fixture.load(first);
    ASSERT_TRUE(fixture.until([&] { return first.objectives().warmupCreditText().has_value(); }));
    first.objectives().dismissWarmupCredit();

    // Destroys the first model, so `first` must not be used from here on. Both models get the same
    // preferences store, set id and user id from the fixture.
    PlanHomeViewModel& second = fixture.make(); // a new screen of the same subject and user
    second.applySnapshot(planOf({planTask(QStringLiteral("t1"))}), false);
    fixture.load(second);
    // Asks once more, so that a missing note means it is hidden and not merely that no refresh
    // ran.
    second.objectives().refreshWarmupCredit();
    fixture.settle();
    EXPECT_EQ(second.objectives().warmupCreditText(), std::nullopt);

    // Read by make() only, so the new id applies to the next model and not to the one that exists.
    fixture.setId = QStringLiteral("set-2");
    PlanHomeViewModel& other = fixture.make();
    other.applySnapshot(planOf({planTask(QStringLiteral("t1"))}), false);
    fixture.load(other);
    EXPECT_TRUE(fixture.until([&] { return other.objectives().warmupCreditText().has_value(); })) << "another subject keeps its note";
}

TEST(PlanHomeWarmup, TheFirstPlanOfAReadStartsTheCreditRefresh)
{
    WarmupFixture fixture;
    ON_CALL(*fixture.quizzes, readAttempt(_, _, _)).WillByDefault([](auto&, auto&, auto&) {
        return attemptWithCursor(QStringLiteral("completed"));
    });
    fixture.listed = QList<Quiz>{quizOf(QStringLiteral("warmup:a"))};
    PlanHomeViewModel& model = fixture.make();
    fixture.load(model);
    EXPECT_EQ(model.objectives().warmupCreditText(), std::nullopt);
    fixture.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t1"))})); };
    model.reads().setLiveProjectionPaused(true);
    // No snapshot is applied by hand and no stream is fed in this test, so the plan that brings
    // the note can only come from this read.
    model.reads().loadPlan();
    EXPECT_TRUE(fixture.until([&] { return model.objectives().warmupCreditText().has_value(); }));
}

// ---- objectives ----

TEST(PlanHomeObjectives, SpanKeysComeFromTheFirstUsableReference)
{
    struct Case {
        SubjectPlanTask task;
        std::optional<QString> key;
    };
    // The first reference has pages but an empty file hash, so it is passed over. The second has
    // start page 4 and no end, which gives "h2:4-4".
    SubjectPlanTask twoRefs = spanTask(QStringLiteral("t"), QString(), 1, 2);
    PlanTaskSourceRef second;
    second.fileHash = QStringLiteral("h2");
    second.pageStart = 4;
    twoRefs.sourceRefs.append(second);
    // A missing end page takes the start, so 7 alone becomes 7-7. An end before the start is
    // raised to it, so 9 and 3 become 9-9. Without a start page there is no key, even though the
    // end is known.
    for (const Case& c : {Case{spanTask(QStringLiteral("t"), QStringLiteral("abc"), 12, 15), QStringLiteral("abc:12-15")},
                          Case{spanTask(QStringLiteral("t"), QStringLiteral("abc"), 7, std::nullopt), QStringLiteral("abc:7-7")},
                          Case{spanTask(QStringLiteral("t"), QStringLiteral("abc"), 9, 3), QStringLiteral("abc:9-9")},
                          Case{spanTask(QStringLiteral("t"), QStringLiteral("abc"), std::nullopt, 3), std::nullopt},
                          Case{twoRefs, QStringLiteral("h2:4-4")}}) {
        EXPECT_EQ(PlanHomeObjectives::taskSpanKey(c.task), c.key);
    }
}

TEST(PlanHomeObjectives, TaskStatesFollowTheSpanEntries)
{
    const SubjectPlanTask ready = spanTask(QStringLiteral("r"), QStringLiteral("h"), 1, 2);
    const SubjectPlanTask pending = spanTask(QStringLiteral("p"), QStringLiteral("h"), 3, 4);
    const SubjectPlanTask none = spanTask(QStringLiteral("n"), QStringLiteral("h"), 5, 6);
    // Has a valid span, h:7-8, that the loaded answer below does not mention, unlike `none`, whose
    // span is listed with the status "none".
    const SubjectPlanTask unknown = spanTask(QStringLiteral("u"), QStringLiteral("h"), 7, 8);
    const SubjectPlanTask noSpan = planTask(QStringLiteral("x"));
    const auto loaded = PlanObjectivesAvailability::loaded(
        spansOf({{QStringLiteral("h:1-2"), QStringLiteral("ready")},
                 {QStringLiteral("h:3-4"), QStringLiteral("pending")},
                 {QStringLiteral("h:5-6"), QStringLiteral("none")}})
            .spans);
    using Case = PlanTaskObjectivesState::Case;
    // Compares the case alone, because a state also carries its span entry. A missing state stays
    // nullopt and cannot be mistaken for Case::none.
    const auto caseOf = [](const std::optional<PlanTaskObjectivesState>& state) { return state ? std::optional(state->value) : std::nullopt; };
    EXPECT_EQ(caseOf(PlanHomeObjectives::objectivesState(ready, loaded)), Case::ready);
    EXPECT_EQ(caseOf(PlanHomeObjectives::objectivesState(pending, loaded)), Case::pending);
    EXPECT_EQ(caseOf(PlanHomeObjectives::objectivesState(none, loaded)), Case::none);
    EXPECT_EQ(PlanHomeObjectives::objectivesState(ready, loaded)->entry->status, SpanObjectives::Status::ready);
    // A span absent from the answer gives no state at all; Case::none is kept for spans the answer
    // lists as having no objectives.
    EXPECT_EQ(PlanHomeObjectives::objectivesState(unknown, loaded), std::nullopt);
    EXPECT_EQ(caseOf(PlanHomeObjectives::objectivesState(ready, PlanObjectivesAvailability::loading())), Case::loading);
    for (const SubjectPlanTask& task : {ready, pending, none, noSpan})
        EXPECT_EQ(PlanHomeObjectives::objectivesState(task, PlanObjectivesAvailability::unavailable()), std::nullopt);
    // Loading shows only on tasks with a span key, since nothing will ever arrive for a task
    // without one.
    EXPECT_EQ(PlanHomeObjectives::objectivesState(noSpan, PlanObjectivesAvailability::loading()), std::nullopt);
}

TEST(PlanHomeObjectives, SummaryTextsCountMeasuredObjectivesAndTheirPages)
{
    using Objective = QuizLoProgress::Objective;
    struct Case {
        bool pending;
        std::optional<QList<Objective>> objectives;
        std::optional<QString> text;
    };
    const Objective unpaged{.loId = QStringLiteral("a"), .masteryMeasured = true};
    const Objective early{.loId = QStringLiteral("b"), .masteryMeasured = true, .pageStart = 3, .pageEnd = 5};
    const Objective late{.loId = QStringLiteral("c"), .masteryMeasured = true, .pageStart = 7, .pageEnd = 9};
    const Objective unmeasured{.loId = QStringLiteral("d"), .masteryMeasured = false, .pageStart = 1, .pageEnd = 20};
    const QString range = QStringLiteral("pp. 4\u201310"); // pages are shown from 1
    // A pending projection, a missing list, or a list with nothing measured gives no text.
    // Objectives without pages are counted but add no range. In the last case the unmeasured
    // objective on pages 1 to 20 must not widen the range: the measured ones run from 3 to 9,
    // shown as 4 to 10. The later one is listed first, so the range has to come from the smallest
    // start and the largest end, not from list order.
    for (const Case& c : {Case{false, std::nullopt, std::nullopt}, Case{true, QList<Objective>{early}, std::nullopt},
                          Case{false, QList<Objective>{unmeasured}, std::nullopt},
                          Case{false, QList<Objective>{unpaged, unpaged}, QStringLiteral("Assessed 2 objectives. Mastery updated on each.")},
                          Case{false, QList<Objective>{late, unmeasured, early},
                               QStringLiteral("Assessed 2 objectives from %1. Mastery updated on each.").arg(range)}}) {
        EXPECT_EQ(PlanHomeObjectives::objectivesSummaryText(c.pending, c.objectives), c.text);
    }
    EXPECT_EQ(PlanHomeObjectives::objectiveCountText(3), QStringLiteral("3 objectives"));
}

TEST(PlanHomeObjectives, ARefreshAsksForTheFortySmallestSpansAtMostEveryThirtySeconds)
{
    WarmupFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    QList<SubjectPlanTask> tasks;
    // The number is padded to two digits so that text order matches numeric order; unpadded, "h10"
    // would sort before "h2". This gives 45 different keys, from h00:1-2 to h44:1-2.
    for (int i = 0; i < 45; ++i)
        tasks.append(spanTask(QStringLiteral("t%1").arg(i), QStringLiteral("h%1").arg(i, 2, 10, QChar(u'0')), 1, 2));
    // Repeats the key of the first task, and must not take up a second place among the forty.
    tasks.append(spanTask(QStringLiteral("same"), QStringLiteral("h00"), 1, 2));
    // The hash "a-first" sorts before every "h" hash, so this key would head the request if done
    // tasks were not left out.
    tasks.append(spanTask(QStringLiteral("done"), QStringLiteral("a-first"), 1, 2, PlanTaskStatusCase::done));
    model.applySnapshot(planOf(tasks), false);
    // Whether the refresh read; `expected` only chooses how long to wait for it.
    const auto refreshAndWait = [&](bool force, bool expected = true) {
        // The overview counter goes up even when the read throws, so this tells whether a refresh
        // ran, not whether it succeeded.
        const int before = fixture.mastery->overviewReads;
        model.objectives().refreshObjectives(force);
        if (expected)
            fixture.until([&] { return fixture.mastery->overviewReads > before; });
        fixture.settle();
        return fixture.mastery->overviewReads > before;
    };

    // Neither the overview nor the spans are scripted yet, so both reads of this refresh throw.
    ASSERT_TRUE(refreshAndWait(false));
    QList<QString> expected;
    // The forty smallest keys are h00 to h39, and h40 to h44 are left out. The comparison also
    // checks that they are sent in sorted order.
    for (int i = 0; i < 40; ++i)
        expected.append(QStringLiteral("h%1:1-2").arg(i, 2, 10, QChar(u'0')));
    EXPECT_EQ(fixture.mastery->requests().last(), expected) << "done tasks and repeats ask for nothing";
    EXPECT_EQ(model.objectives().spanObjectives(), PlanObjectivesAvailability::unavailable()) << "both reads failed before any worked";
    EXPECT_EQ(model.objectives().loOverview(), std::nullopt);

    // The refresh before this one failed and still starts the spacing: 29 s later nothing is read,
    // and one second more, exactly 30 s, is enough.
    fixture.clock->advance(29s);
    EXPECT_FALSE(refreshAndWait(false, false));
    fixture.clock->advance(1s);
    fixture.mastery->spans = spansOf({{QStringLiteral("h00:1-2"), QStringLiteral("ready")}});
    fixture.mastery->overview = SubjectLoOverview{.moduleCount = 1, .loCount = 4};
    ASSERT_TRUE(refreshAndWait(false));
    EXPECT_EQ(model.objectives().spanObjectives().value, PlanObjectivesAvailability::Case::loaded);
    EXPECT_EQ(model.objectives().loOverview()->loCount, 4);

    // Makes both reads fail again, this time with loaded values in place that have to survive.
    fixture.mastery->spans.reset();
    fixture.mastery->overview.reset();
    ASSERT_TRUE(refreshAndWait(true)) << "a forced refresh skips the spacing";
    EXPECT_EQ(model.objectives().spanObjectives().value, PlanObjectivesAvailability::Case::loaded) << "a failed read keeps what was loaded";
    EXPECT_EQ(model.objectives().loOverview()->loCount, 4);
}

// The mastery sheet opened before the objectives were read shows them once they are, in its own
// card: a read that ends late is no reason to close and open the sheet again.
TEST(PlanHomeObjectives, AnOpenMasterySheetTakesObjectivesReadAfterItOpened)
{
    WarmupFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.applySnapshot(planOf({spanTask(QStringLiteral("t"), QStringLiteral("h"), 1, 2)}), false);
    PlanHomePeekSheet sheet(PlanHomePeek::mastery(), &model, fixture.clock, {}, {}, {});
    auto* card = sheet.findChild<LearningObjectivesCard*>();
    ASSERT_NE(card, nullptr);
    // Looks the texts up anew on each call, so it also finds labels the card created after the
    // sheet was opened.
    const auto shows = [&](const QString& part) {
        const QList<ThemedText*> texts = card->findChildren<ThemedText*>();
        return std::any_of(texts.begin(), texts.end(), [&](const ThemedText* text) { return text->text().contains(part); });
    };
    ASSERT_TRUE(shows(QStringLiteral("No objectives yet")));
    fixture.mastery->overview = SubjectLoOverview{.moduleCount = 1, .loCount = 4};
    model.objectives().refreshObjectives(true);
    EXPECT_TRUE(fixture.until([&] { return shows(QStringLiteral("4 objectives")); }));
    EXPECT_EQ(sheet.findChild<LearningObjectivesCard*>(), card);
}

TEST(PlanHomeObjectives, NewlyDoneTasksAndMovedObjectivesRefreshThem)
{
    WarmupFixture fixture;
    // An empty list rather than an unset one: the quiz list read succeeds, and no warmup quiz
    // takes part in this test.
    fixture.listed = QList<Quiz>{};
    PlanHomeViewModel& model = fixture.make();
    const SubjectPlanTask open = spanTask(QStringLiteral("t1"), QStringLiteral("h"), 1, 2);
    model.applySnapshot(planOf({open}, std::nullopt, 1), false);
    fixture.settle();
    EXPECT_EQ(fixture.mastery->overviewReads, 0) << "the first plan on an empty screen";
    model.applySnapshot(planOf({open}, std::nullopt, 2), false);
    fixture.settle();
    EXPECT_EQ(fixture.mastery->overviewReads, 0) << "nothing became done";
    model.applySnapshot(planOf({spanTask(QStringLiteral("t1"), QStringLiteral("h"), 1, 2, PlanTaskStatusCase::done)}, std::nullopt, 3), false);
    ASSERT_TRUE(fixture.until([&] { return fixture.mastery->overviewReads == 1; }));

    // The build-files load refreshes when the objectives facet's inflight states change.
    const auto metadataWith = [](const QString& state) {
        SubjectBuildStatus::Inflight inflight;
        inflight.state = state;
        SubjectBuildStatus::Facet facet;
        // The same source key is used every time, so two metadata values differ only in the state
        // text.
        facet.inflight = QMap<QString, SubjectBuildStatus::Inflight>{{QStringLiteral("src"), inflight}};
        SubjectBuildStatus status;
        status.objectives = facet;
        SubjectBuildMetadata metadata;
        metadata.buildStatus = status;
        return metadata;
    };
    // Returns the running total of overview reads, not the reads of this load, so the expected
    // numbers below build on the one read made for the finished task. Each load moves the clock by
    // 1 ms only, which shows that these refreshes are not bound by the thirty-second spacing.
    const auto loadWith = [&](const QString& state) {
        {
            std::lock_guard lock(fixture.files->mutex);
            fixture.files->metadata = metadataWith(state);
        }
        fixture.load(model);
        return int(fixture.mastery->overviewReads);
    };
    EXPECT_EQ(loadWith(QStringLiteral("compiling")), 2) << "the facet appeared";
    EXPECT_EQ(loadWith(QStringLiteral("compiling")), 2) << "unchanged";
    EXPECT_EQ(loadWith(QStringLiteral("finalizing")), 3) << "same key, new state";

    // Published objectives missing from an empty overview keep refreshing on every load.
    fixture.mastery->overview = SubjectLoOverview{};
    // This read comes from the change from "finalizing" to "published". The next load repeats the
    // same state and still reads, because the overview came back with no objectives.
    EXPECT_EQ(loadWith(QStringLiteral("published")), 4);
    EXPECT_TRUE(model.objectives().objectivesAwaitingOverview());
    EXPECT_EQ(loadWith(QStringLiteral("published")), 5);
    fixture.mastery->overview = SubjectLoOverview{.loCount = 1};
    // The wait for an overview is still on when this load starts, so it reads once more. That read
    // finds one objective and ends the wait, and the load after it leaves the total at 6.
    EXPECT_EQ(loadWith(QStringLiteral("published")), 6);
    EXPECT_FALSE(model.objectives().objectivesAwaitingOverview());
    EXPECT_EQ(loadWith(QStringLiteral("published")), 6);

    // The card reads the loaded facet and overview; the only task is done, so no span is today's.
    QMap<QString, QString> names;
    // Maps file ids to file names, built from the model's own loaded files so that the expected
    // card uses the same names. An empty map results if no files were loaded.
    for (const SetFile& file : model.build().buildFiles().value_or(QList<SetFile>()))
        names.insert(file.id, file.fileName);
    EXPECT_EQ(model.objectives().learningObjectivesCard(),
              LearningObjectivesCardModel::build(metadataWith(QStringLiteral("published")).buildStatus->objectives,
                                                 SubjectLoOverview{.loCount = 1}, {}, names));
    model.applySnapshot(planOf({open}, std::nullopt, 4), false);
    EXPECT_EQ(model.objectives().learningObjectivesCard(),
              LearningObjectivesCardModel::build(metadataWith(QStringLiteral("published")).buildStatus->objectives,
                                                 SubjectLoOverview{.loCount = 1}, {{QStringLiteral("h"), 1, 2}}, names))
        << "an open task adds its first page span";
}

} // namespace
