/*
 * Tests how the flow learns what the uploaded files are: the poll that asks the server, and the
 * rules for taking its answers into the draft. The poll tests set a reply in onIdentity, schedule
 * the poll and step the manual clock, and the number of sleepers on that clock tells a poll that
 * waits from one that has ended. The other tests hand a record straight to applyUploadIdentity
 * with a set of applied files that stands for one poll. Records and batch files are matched by
 * hash, which is why "h1" appears on both sides.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Onboarding/UploadIdentity.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCoreApplication>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A timeout known only through the transport interface: it is neither a SorvelError nor a
// ServerRejectionError, so the retry has to be decided by the transport code.
class TimedOut final : public Error, public TransportErrorProviding {
public:
    TransportErrorCode transportErrorCode() const override { return TransportErrorCode::timedOut; }
};

// The result is left out for states that have none, such as pending.
UploadIdentity::File file(const QString& hash, UploadIdentity::State state, std::optional<SyllabusExtractionItem> result = {})
{
    return UploadIdentity::File{.fileHash = hash, .state = state, .result = std::move(result)};
}

// Both names are filled in, so a test blanks the suggested one to see the course name take its
// place.
SyllabusExtractionItem syllabus(QList<AcademicDeadline> deadlines = {})
{
    SyllabusExtractionItem item;
    item.suggestedSubjectName = QStringLiteral("Cell Biology");
    item.courseName = QStringLiteral("BIO 101");
    item.deadlines = std::move(deadlines);
    return item;
}

// The date serves as the id too, so two deadlines on one day would share an id.
AcademicDeadline deadline(AcademicDeadlineKind kind, const QString& date)
{
    AcademicDeadline deadline;
    deadline.id = date;
    deadline.title = QStringLiteral("Exam");
    deadline.kind = kind;
    deadline.date = date;
    return deadline;
}

class OnboardingIdentity : public OnboardingFlowTest {
protected:
    // Gives a model whose batch is on the server: a subject id and a hash on the file, both of
    // which the poll needs. An empty list means the default file "h1", so a test that wants an
    // empty batch has to set the draft itself.
    std::unique_ptr<Model> withSentBatch(QList<OnboardingMaterialFile> batch = {})
    {
        auto model = makeModel();
        OnboardingDraft draft;
        draft.setFirstUploadedSetId(QStringLiteral("set-1"));
        draft.setMaterialBatch(batch.isEmpty() ? QList<OnboardingMaterialFile>{stagedFile(QStringLiteral("Syllabus.pdf"), QStringLiteral("h1"))}
                                               : batch);
        model->setDraft(draft);
        return model;
    }
    qsizetype fetches() const { return onboarding->log.count(QStringLiteral("identity")); }
    // Lets the poll run until it sleeps or ends.
    bool pollSettles(qsizetype expectedFetches)
    {
        // True once the poll has fetched often enough and sleeps again. One that has ended leaves
        // no sleeper, so the wait runs out and gives false. Waiting for the sleeper matters before
        // the clock moves, since a poll that is not asleep yet would miss the step.
        return processEventsUntil([&] { return fetches() >= expectedFetches && clock->sleeperCount() > 0; });
    }
    void schedule(Model& model) { model.scheduleUploadIdentityPoll(Model::pollInterval, Model::pollWindow); }
};

TEST_F(OnboardingIdentity, NothingIsPolledUntilEveryFileIsOnTheServer)
{
    // The second file has no hash yet, and that alone holds back the poll for both.
    const auto model = withSentBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1")), stagedFile(QStringLiteral("b.pdf"))});
    schedule(*model);
    OnboardingDraft noSubject = model->draft();
    // Here the file is on the server but there is no subject to ask about.
    noSubject.setFirstUploadedSetId(std::nullopt);
    noSubject.setMaterialBatch({stagedFile(QStringLiteral("a.pdf"), QStringLiteral("h1"))});
    model->setDraft(noSubject);
    schedule(*model);
    OnboardingDraft empty = model->draft();
    empty.setFirstUploadedSetId(QStringLiteral("set-1"));
    // The last case has a subject but no files. The three share one check at the end, since a
    // fetch from any of them would show in the same log.
    empty.setMaterialBatch({});
    model->setDraft(empty);
    schedule(*model);
    settleOrFail();
    EXPECT_EQ(fetches(), 0);
}

TEST_F(OnboardingIdentity, PollsAtOnceThenTwoSecondsAfterEachReplyForTwoMinutes)
{
    // The file stays pending in each reply, so only the window can end this poll.
    onboarding->onIdentity = [](const QString&) { return UploadIdentity{{file(QStringLiteral("h1"), UploadIdentity::State::pending)}}; };
    const auto model = withSentBatch();
    schedule(*model);
    ASSERT_TRUE(pollSettles(1));
    EXPECT_EQ(fetches(), 1);
    // The first fetch comes at 0 s and fetch n at 2(n - 1) s, so the 60th comes at 118 s.
    for (int fetch = 2; fetch <= 60; ++fetch) {
        clock->advance(std::chrono::seconds(2));
        ASSERT_TRUE(pollSettles(fetch)) << fetch;
    }
    // This step reaches 120 s, the end of the window: the sleeper wakes and goes, and there is no
    // 61st fetch.
    clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
    EXPECT_EQ(fetches(), 60);
    for (const auto sleep : clock->requestedSleeps())
        EXPECT_EQ(sleep, std::chrono::seconds(2));
}

TEST_F(OnboardingIdentity, NothingPendingOfTheBatchEndsThePollAfterOneFetch)
{
    // Three replies that leave nothing to wait for: the batch's own file is unavailable, the
    // pending file is not in the batch, or no file is listed at all.
    const QList<UploadIdentity> records{
        {{file(QStringLiteral("h1"), UploadIdentity::State::unavailable)}},
        {{file(QStringLiteral("other"), UploadIdentity::State::pending)}},
        {},
    };
    for (const UploadIdentity& record : records) {
        onboarding->onIdentity = [record](const QString&) { return record; };
        const auto model = withSentBatch();
        // The log belongs to the fixture and keeps the fetches of earlier rounds, so each round
        // counts from here.
        const qsizetype before = fetches();
        schedule(*model);
        ASSERT_TRUE(processEventsUntil([&] { return fetches() == before + 1; }));
        // Gives a second fetch or a sleep the time to show up before the checks that there is
        // none.
        settleOrFail();
        EXPECT_EQ(clock->sleeperCount(), 0);
        EXPECT_EQ(model->draft().materialBatch().first().extractedSubject, std::nullopt);
    }
}

TEST_F(OnboardingIdentity, OnlyPassingFailuresAreRetried)
{
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool retried;
    };
    // Busy, slow down, a timeout and a lost network are worth another try; a plain 500 and a
    // validation error end the poll at once.
    const QList<Case> cases{
        {"503", [] { throw ServerRejectionError(503, QStringLiteral("busy")); }, true},
        {"429", [] { throw ServerRejectionError(429, QStringLiteral("slow down")); }, true},
        {"500", [] { throw ServerRejectionError(500, QStringLiteral("broken")); }, false},
        {"timeout", [] { throw TimedOut(); }, true},
        {"network", [] { throw SorvelError::network(); }, true},
        {"validation", [] { throw SorvelError::validation(QStringLiteral("no")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The poll of the round before has to be off the clock first, or its sleeper would be
        // taken for this round's retry.
        ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
        // The empty return is there for the return type; each case throws before it.
        onboarding->onIdentity = [fail = c.fail](const QString&) -> UploadIdentity { fail(); return {}; };
        const auto model = withSentBatch();
        const qsizetype before = fetches();
        schedule(*model);
        ASSERT_TRUE(processEventsUntil([&] { return fetches() == before + 1; }));
        // The result is left unused on purpose. A retried failure ends the wait early, one that is
        // not retried lets the 200 ms pass, and the next line judges both.
        processEventsUntil([&] { return clock->sleeperCount() > 0; }, std::chrono::milliseconds(200));
        EXPECT_EQ(clock->sleeperCount() > 0, c.retried);
        // The model's end cancels its poll.
    }
    EXPECT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
}

TEST_F(OnboardingIdentity, ReadyResultsNameTheFilesOncePerPoll)
{
    const auto model = withSentBatch();
    SyllabusExtractionItem item = syllabus();
    // A suggested name of blanks counts as none, so the course name is taken.
    item.suggestedSubjectName = QStringLiteral("  ");
    item.courseName = QStringLiteral("Organic Chemistry I");
    // Longer than the draft keeps: of the 150 characters the first 100 stay.
    item.examName = QString(150, u'e');
    const UploadIdentity record{{file(QStringLiteral("h1"), UploadIdentity::State::ready, item)}};
    // Remembers the files this poll has already applied; the caller keeps it from one reply to the
    // next.
    QSet<QString> applied;
    EXPECT_FALSE(model->applyUploadIdentity(record, applied));
    const OnboardingMaterialFile named = model->draft().materialBatch().first();
    EXPECT_EQ(named.extractedSubject, QStringLiteral("Organic Chemistry I"));
    EXPECT_EQ(named.examName, QString(100, u'e'));
    // The names are in the stored draft too, without a further edit by the learner.
    EXPECT_EQ(drafts->stored->materialBatch().first(), named);

    item.examName = QStringLiteral("   ");
    item.courseName = QStringLiteral("Physics");
    const UploadIdentity changed{{file(QStringLiteral("h1"), UploadIdentity::State::ready, item)}};
    // The set already holds "h1", so this reply changes nothing and the name stays "Organic
    // Chemistry I".
    model->applyUploadIdentity(changed, applied);
    EXPECT_EQ(model->draft().materialBatch().first().extractedSubject, QStringLiteral("Organic Chemistry I"));
    // An empty set stands for a new poll, which may name the file again.
    QSet<QString> fresh;
    model->applyUploadIdentity(changed, fresh);
    EXPECT_EQ(model->draft().materialBatch().first().extractedSubject, QStringLiteral("Physics"));
    // The blank exam name clears the one from the first poll instead of leaving it in place.
    EXPECT_EQ(model->draft().materialBatch().first().examName, std::nullopt);
}

TEST_F(OnboardingIdentity, TheEarliestComingExamOrMidtermBecomesTheGoal)
{
    const auto model = withSentBatch();
    // Three of the five dates drop out: an exam today is not coming any more, an assignment is no
    // exam, and 30 February does not exist, though as text it would sort before 14 March. Of 2 May
    // and 14 March the earlier one wins.
    const UploadIdentity record{{file(QStringLiteral("h1"), UploadIdentity::State::ready,
                                      syllabus({deadline(AcademicDeadlineKind::exam, dayKey(0)),
                                                deadline(AcademicDeadlineKind::assignment, dayKey(1)),
                                                deadline(AcademicDeadlineKind::exam, QStringLiteral("2026-05-02")),
                                                deadline(AcademicDeadlineKind::midterm, QStringLiteral("2026-03-14")),
                                                deadline(AcademicDeadlineKind::midterm, QStringLiteral("2026-02-30"))}))}};
    QSet<QString> applied;
    model->applyUploadIdentity(record, applied);
    EXPECT_EQ(model->draft().primaryExamDate(), QStringLiteral("2026-03-14"));
    // Notes that the goal came from a syllabus, which is what allows a later result to move it.
    EXPECT_EQ(model->draft().identityGoalDate, QStringLiteral("2026-03-14"));

    // Tomorrow is the nearest day that counts, and it is earlier than 14 March, so the goal moves.
    const UploadIdentity tomorrow{{file(QStringLiteral("h1"), UploadIdentity::State::ready,
                                        syllabus({deadline(AcademicDeadlineKind::midterm, dayKey(1))}))}};
    // A set of its own, because the first one would skip "h1".
    QSet<QString> again;
    model->applyUploadIdentity(tomorrow, again);
    EXPECT_EQ(model->draft().primaryExamDate(), dayKey(1));
}

TEST_F(OnboardingIdentity, OnlyASyllabusDateMovesAndOnlyEarlier)
{
    // One starting goal and one syllabus date found. The expected date shows whether the goal
    // moved, stayed or was filled.
    struct Case {
        const char* name;
        std::optional<QString> current;
        bool fromSyllabus;
        qint64 lastStep;
        QString found;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        {"learnersDateStays", QStringLiteral("2026-06-01"), false, 0, QStringLiteral("2026-03-01"), QStringLiteral("2026-06-01")},
        {"syllabusDateMovesEarlier", QStringLiteral("2026-06-01"), true, 0, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01")},
        {"laterDateDoesNotMove", QStringLiteral("2026-06-01"), true, 0, QStringLiteral("2026-07-01"), QStringLiteral("2026-06-01")},
        {"pastTheGoalStepNothingMoves", QStringLiteral("2026-06-01"), true, 2, QStringLiteral("2026-03-01"), QStringLiteral("2026-06-01")},
        {"pastTheGoalStepAnEmptyGoalIsFilled", std::nullopt, false, 2, QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = withSentBatch();
        OnboardingDraft draft = model->draft();
        // Without a current date the draft keeps an empty goal, which is the last case.
        if (c.current)
            draft.setUpcomingExams({{QStringLiteral("Exam"), *c.current}}, clock->now(), QTimeZone::utc());
        // The goal counts as the syllabus's when this date equals it. For the learner's own date
        // it stays unset, and then even an earlier find, 1 March against 1 June, changes nothing.
        if (c.fromSyllabus)
            draft.identityGoalDate = c.current;
        // With a last step of 2 a goal that is set stays, even one from a syllabus, but an empty
        // one is still filled.
        draft.lastStepIndex = c.lastStep;
        model->setDraft(draft);
        QSet<QString> applied;
        model->applyUploadIdentity(
            {{file(QStringLiteral("h1"), UploadIdentity::State::ready, syllabus({deadline(AcademicDeadlineKind::exam, c.found)}))}},
            applied);
        EXPECT_EQ(model->draft().primaryExamDate(), c.expected);
    }
}

} // namespace
