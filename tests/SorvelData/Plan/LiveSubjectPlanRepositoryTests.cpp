/*
 * Drives a plan repository against a loopback planner server and a fake document database, then
 * checks what was sent, returned, announced or thrown. SetUp puts a plan for s1 on the server,
 * rebuilds the inherited repository with the test's ledger and clock, and wraps it in the posting
 * repository, whose events collect in a list. Tests of request bodies call the repository and then
 * read the server's last request. Tests of settings put a set document in the database and refuse
 * access to it to stand for being offline.
 */
#include "PlanWatchTestSupport.h"
#include "SorvelData/Repositories/ChangePostingRepositories.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

// The live plan repository's own part above the plan API: plan reads reported to the read ledger,
// the request bodies it builds and the settings read from the set document; and the plan progress
// it is posted with behind the journal.
using namespace sorvel;
using namespace sorvel::testing;

namespace live_subject_plan_repository_tests {

namespace {

const QString s1 = QStringLiteral("s1");

// A body that is not a JSON object comes back as an empty object rather than an error, so lookups
// on it yield undefined values.
QJsonObject bodyOf(const LoopbackRequest& request)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

class LivePlanRepository : public PlanWatchTest {
protected:
    std::shared_ptr<SorvelDomainEventCenter> events = SorvelDomainEventCenter::make();
    QObject listener;
    // Filled by the subscription made in SetUp and emptied by announcedSubjects, so it holds what
    // arrived since the last look.
    QList<SorvelDomainEvent> heard;
    std::shared_ptr<PlanChangePostingRepository> posting;

    void SetUp() override
    {
        // The 3 is the inputs revision that the ledger test later expects as PlanTuple{0, 3}.
        putPlan(s1, 3);
        events->subscribe(&listener, [this](const SorvelDomainEvent& event) { heard << event; });
        // withEnvironment takes the API from the current repository, so one must exist before this
        // line. The posting repository is built afterwards because it has to wrap the replacement.
        repository = withEnvironment([](LiveSubjectPlanRepositoryEnvironment&) {});
        // As the assembly lays it behind the durable plan.
        posting = std::make_shared<PlanChangePostingRepository>(repository, events, PlanChangePostingRepository::Posts::receipts);
    }

    std::shared_ptr<LiveSubjectPlanRepository>
    withEnvironment(const std::function<void(LiveSubjectPlanRepositoryEnvironment&)>& change)
    {
        LiveSubjectPlanRepositoryEnvironment environment{.hostedServices = &app, .pacingClock = time.clock(), .ledger = ledger};
        // Runs after the defaults are filled in, so a test can override any of them before the
        // repository is constructed.
        change(environment);
        PlanAPI api = repository->api();
        return std::make_shared<LiveSubjectPlanRepository>(api, uid, environment);
    }

    // The subjects whose plan progress was posted since the last look.
    QList<QString> announcedSubjects()
    {
        QList<QString> subjects;
        // The exchange empties the list while handing over its events, so a second call reports
        // only what came in between. Each event must carry plan progress and no other area.
        for (const SorvelDomainEvent& event : std::exchange(heard, {})) {
            EXPECT_EQ(event.areas, SorvelDomainEvent::Areas(SorvelDomainEvent::Area::planProgress));
            subjects.append(event.subjectIds);
        }
        return subjects;
    }

    // Returns a copy, so a request kept in a variable survives later ones, which the comparison of
    // the two skips needs. Something must have been sent before, because the result is
    // dereferenced without a check.
    const LoopbackRequest lastRequest() const { return *h.api.lastRequest(); }
};

TEST_F(LivePlanRepository, ACompletionTheServerAcceptedIsAnnouncedAndAFailedOneIsNot)
{
    const auto result = posting->completeTaskWithReceipt(s1, "t1", std::nullopt);
    ASSERT_TRUE(result && result->completionReceipt);
    EXPECT_EQ(announcedSubjects(), QList<QString>{s1});

    // The fault list holds a single answer, so it is set up again before the second form of
    // completion. The skip that follows meets no fault and still must not announce anything.
    planner.failNext("POST", ".*/complete", {LoopbackPlannerServer::Fault::answer(409, R"({"error":"conflict"})")});
    EXPECT_ANY_THROW(posting->completeTask(s1, "t1", std::nullopt));
    planner.failNext("POST", ".*/complete", {LoopbackPlannerServer::Fault::answer(409, R"({"error":"conflict"})")});
    EXPECT_ANY_THROW(posting->completeTaskWithReceipt(s1, "t1", std::nullopt));
    posting->skipTask(s1, "t1");
    EXPECT_TRUE(announcedSubjects().isEmpty()) << "failures and skips announce nothing";
}

// The reply's own reset generation wins over the snapshot's and goes into the plan tuple as well:
// 6 over 4 with revision 9 gives {6, {6, 9}}. Without an inputs revision there is no plan tuple,
// and an empty result counts as generation 0 rather than as no coverage.
TEST(LiveSubjectPlanRepositoryCoverage, ComesFromTheReplyElseItsSnapshot)
{
    SubjectPlanSnapshot snapshot;
    snapshot.progressResetGeneration = 4;
    snapshot.inputsRevision = 9;
    EXPECT_EQ(LiveSubjectPlanRepository::readCoverage(PlanSnapshotReadResult{.snapshot = snapshot}),
              (PlanReadCoverage{4, PlanTuple{4, 9}}));
    EXPECT_EQ(LiveSubjectPlanRepository::readCoverage(PlanSnapshotReadResult{.snapshot = snapshot, .progressResetGeneration = 6}),
              (PlanReadCoverage{6, PlanTuple{6, 9}}));
    snapshot.inputsRevision.reset();
    EXPECT_EQ(LiveSubjectPlanRepository::readCoverage(PlanSnapshotReadResult{.snapshot = snapshot}), (PlanReadCoverage{4, std::nullopt}));
    EXPECT_EQ(LiveSubjectPlanRepository::readCoverage(PlanSnapshotReadResult{}), (PlanReadCoverage{0, std::nullopt}));
}

TEST_F(LivePlanRepository, OnlyTheFullPlanReadIsReportedToTheLedgerAndAFailureAsNoCoverage)
{
    // The outer optional tells whether the observer was called at all, the inner one whether the
    // read it heard of had any coverage.
    std::optional<std::optional<PlanReadCoverage>> seen;
    const auto observer = [&](const std::optional<PlanReadCoverage>& coverage) { seen = coverage; };

    ASSERT_TRUE(repository->fetchPlanSnapshot(s1, true));
    EXPECT_FALSE(ledger->joinRead(s1, observer)) << "the snapshot read leaves the ledger alone";

    repository->fetchPlanWithBarrier(s1, false);
    // The manual clock has not moved since the read ended, so the ledger answers the observer at
    // once and seen is set before joinRead returns.
    EXPECT_TRUE(ledger->joinRead(s1, observer));
    ASSERT_TRUE(seen);
    EXPECT_EQ(*seen, (PlanReadCoverage{0, PlanTuple{0, 3}}));

    planner.failNext("GET", ".*/plan", {LoopbackPlannerServer::Fault::answer(403)});
    EXPECT_ANY_THROW(repository->fetchPlanWithBarrier(s1, false));
    EXPECT_TRUE(ledger->lastReadFailed(s1));
}

TEST_F(LivePlanRepository, BuildsTheSettingsBodiesWithTheirOmittedKeys)
{
    // Whether the call succeeds is irrelevant here: the request has been recorded by then, and
    // only its body is examined.
    try {
        repository->updateLearningPlanSettings(s1, -5, LearningPlanConfigUpdate{});
    } catch (...) {
    }
    QJsonObject body = bodyOf(lastRequest());
    // The revision is clamped at zero, so -5 goes out as 0, whereas the negative card target
    // further down is sent as given.
    EXPECT_EQ(body.value("expectedPlannerInputRevision").toInteger(), 0);
    EXPECT_EQ(body.value("setId").toString(), s1);
    EXPECT_EQ(body.value("version").toInteger(), 1);
    EXPECT_TRUE(body.contains("learningPlanConfig"));
    EXPECT_FALSE(body.contains("targetNewCardsPerDay"));

    try {
        repository->updateTargetNewCardsPerDay(s1, 7, -2);
    } catch (...) {
    }
    body = bodyOf(lastRequest());
    EXPECT_EQ(body.value("expectedPlannerInputRevision").toInteger(), 7);
    EXPECT_EQ(body.value("targetNewCardsPerDay").toInteger(), -2) << "not clamped";
    EXPECT_FALSE(body.contains("learningPlanConfig"));
}

TEST_F(LivePlanRepository, ResetsCarryANewOperationIdUnlessOneIsGiven)
{
    // Upper-case hex without braces. QUuid::toString() yields lower case in braces by default,
    // which would not match.
    const QRegularExpression uuid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    repository->resetProgress(s1);
    const QString first = bodyOf(lastRequest()).value("clientOperationId").toString();
    repository->resetProgressWithBarrier(s1);
    const QString second = bodyOf(lastRequest()).value("clientOperationId").toString();
    EXPECT_TRUE(uuid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, second);
    // A given id is passed on verbatim and need not be a UUID. The server files the reset under
    // that id, which is how the count of one is found.
    repository->resetProgressWithBarrier(s1, QStringLiteral("op-journalled"));
    EXPECT_EQ(bodyOf(lastRequest()).value("clientOperationId").toString(), "op-journalled");
    EXPECT_EQ(planner.appliedCount(QStringLiteral("reset:s1:op-journalled")), 1);
}

TEST_F(LivePlanRepository, RecomputeForcesWithoutKeepingTodayAndBothSkipsAreOneRequest)
{
    repository->recomputePlan(s1);
    const QJsonObject recompute = bodyOf(lastRequest());
    // Comparing with a QJsonValue tells an explicit false from an absent key, which toBool() would
    // also turn into false.
    EXPECT_EQ(recompute.value("force"), QJsonValue(true));
    EXPECT_EQ(recompute.value("preserveTodayTasks"), QJsonValue(false));

    putPlan(s1, 3);
    repository->skipTask(s1, "t1");
    const LoopbackRequest plain = lastRequest();
    // The same plan is put back so that both skips start from equal server state and any
    // difference would come from the call itself.
    putPlan(s1, 3);
    repository->skipTask(s1, "t1", std::nullopt);
    EXPECT_EQ(lastRequest().target, plain.target);
    EXPECT_EQ(lastRequest().body, plain.body);
    EXPECT_FALSE(repository->resumeAssessmentActivity(s1, "t1", std::nullopt));
    EXPECT_FALSE(repository->planReadIsCurrent("never-watched"));
}

// ---- plan settings from the set document ----

DocumentPath setDocument(const QString& uid, const QString& setId)
{
    return CollectionPath("userFlashcardSets").document(uid).collection("flashcardSets").document(setId);
}

TEST_F(LivePlanRepository, SettingsAreReadFromTheSetDocumentAndFromThisSessionsCopyWhenOffline)
{
    // The stored forms are deliberately awkward: the revision is a string and becomes 12, the
    // negative target is kept, and the difficulty is recognised despite the spaces around it.
    put(setDocument(uid, s1), {{"plannerInputRevision", str("12")},
                               {"targetNewCardsPerDay", integer(-3)},
                               {"learningPlanConfig", map({{"quizDifficulty", str(" stretch ")}})}});
    const LearningPlanSettingsSnapshot online = repository->fetchLearningPlanSettings(s1);
    EXPECT_EQ(online.plannerInputRevision, 12);
    EXPECT_EQ(online.targetNewCardsPerDay, -3);
    ASSERT_TRUE(online.learningPlanConfig);
    EXPECT_EQ(online.learningPlanConfig->quizDifficulty, LearningPlanQuizDifficulty::stretch);

    // The read above has to come first, since it leaves the copy that answers now. A set without
    // such a copy passes the database error on to the caller.
    refuse("/userFlashcardSets", DocumentDatabaseError::Code::unavailable);
    EXPECT_EQ(repository->fetchLearningPlanSettings(s1), online) << "the copy read this session";
    expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { repository->fetchLearningPlanSettings("never-read"); });
}

TEST_F(LivePlanRepository, AMissingSetOrNoUserFailsTheSettingsRead)
{
    // Both rounds must end in the same validation error: a document known to be missing is
    // reported as missing even offline, not as an unavailable database.
    for (const QString& setId : {QStringLiteral("missing"), QStringLiteral("missing")}) {
        // The second time the server is down and the copy knows the document is missing.
        try {
            repository->fetchLearningPlanSettings(setId);
            ADD_FAILURE() << "no error";
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), SorvelError::Case::validation);
            EXPECT_EQ(error.text(), "Flashcard set not found");
        }
        refuse("/userFlashcardSets", DocumentDatabaseError::Code::unavailable);
    }
    stopRefusing();
    reads = 0;
    // A user id made only of white space counts as no user. The counter is reset just before,
    // because the rounds above have already read.
    expectNotConfigured([&] { makeRepository(QStringLiteral(" \n "))->fetchLearningPlanSettings(s1); });
    EXPECT_EQ(reads, 0) << "nothing is read without a user";
}

} // namespace

}  // namespace live_subject_plan_repository_tests
