/*
 * Checks the coverage card from its preview loading to its dismissal, and the refresh and receipt
 * actions around it. The loader is run alone against a clock that jumps over its waits, which
 * makes the time of each ask exact. The card tests go through the refresh object, which reads the
 * plan's phase and exam date from the model, asks the scripted onboarding repository and shows the
 * result on a fake screen. A dismissed card leaves two marks, one on the device and one on the
 * account, and either is enough to stop a later load.
 */
#include "FakePlanHomeScreen.h"
#include "PlanHomeFixture.h"
#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeRefresh.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <mutex>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using testing::planOf;
using testing::planTask;
using testing::readOf;

// The argument is the server's hint, in milliseconds, of how long to wait before the next ask.
OnboardingPlanPreview pending(qint64 retryAfterMs)
{
    return {OnboardingPlanPreview::Pending{retryAfterMs}};
}

OnboardingPlanPreview ready()
{
    OnboardingPlanPreview::Ready computed;
    computed.examDate = "2026-03-01";
    computed.fits = true;
    return {computed};
}

// Coverage previews from a script (the last reply repeats), the study budget and the guide marks.
class CoverageOnboarding final : public OnboardingRepository {
public:
    CoverageOnboarding(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

    OnboardingResponse fetchOnboarding() override { return {}; }
    OnboardingResponse submitOnboarding(const OnboardingAnswers&, const std::optional<OnboardingTutor>&) override
    {
        return {};
    }
    OnboardingPlanPreview planPreview(const QString&, const QString& examDate, const QString& zone, std::optional<double> hours,
                                      std::optional<qint64>, const std::optional<QList<OnboardingPageRange>>&,
                                      const std::optional<std::optional<QString>>&) override
    {
        std::lock_guard lock(mutex);
        asks.append({clock_->uptime(), examDate, zone, hours});
        // An empty script answers ready. The last reply is kept in the list, so one pending entry
        // is enough to script a server that does not finish.
        const OnboardingPlanPreview reply = replies.isEmpty() ? ready() : replies.first();
        if (replies.size() > 1)
            replies.removeFirst();
        return reply;
    }
    std::optional<qint64> fetchStudyBudget() override { return budget; }
    QMap<QString, double> guideMarks() override { return marks; }
    void addGuideMarks(const QList<QString>& keys) override
    {
        std::lock_guard lock(mutex);
        // Recorded before the failure is thrown, so a test can see that the mark was sent even
        // when the server refuses it.
        addedMarks += keys;
        if (marksFail)
            throw Error(QStringLiteral("offline"));
    }

    struct Ask {
        std::chrono::nanoseconds at;
        QString examDate;
        QString zone;
        std::optional<double> hours;
    };
    QList<Ask> asked() const
    {
        std::lock_guard lock(mutex);
        return asks;
    }

    // Guards the script and the records, which a test may read while a call is made on another
    // thread.
    mutable std::mutex mutex;
    QList<OnboardingPlanPreview> replies;
    QList<Ask> asks;
    std::optional<qint64> budget;
    QMap<QString, double> marks;
    QList<QString> addedMarks;
    bool marksFail = false;

private:
    std::shared_ptr<Clock> clock_;
};

// A clock whose sleeps pass at once, moving its time on by the wait.
class SteppingClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()).addMSecs(elapsedMs()); }
    std::chrono::nanoseconds uptime() const override { return elapsed_; }
    void sleep(std::chrono::nanoseconds duration) override { elapsed_ += duration; }

private:
    qint64 elapsedMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count(); }
    // Used on the test's thread only.
    std::chrono::nanoseconds elapsed_{0};
};

// Runs the loader directly on the test's thread. The clock is declared before the repository
// because the repository is built from it, and both must share it for the ask times to include the
// loader's waits.
struct LoaderRun {
    std::shared_ptr<SteppingClock> clock = std::make_shared<SteppingClock>();
    std::shared_ptr<CoverageOnboarding> onboarding = std::make_shared<CoverageOnboarding>(clock);
    std::optional<CoveragePreviewLoaded> result;

    void run(std::chrono::nanoseconds limit)
    {
        CoveragePreviewRequest request{QStringLiteral("set-1"), QStringLiteral("2026-03-01")};
        result = loadCoveragePreview(request, *onboarding, limit, *clock, [] { return QStringLiteral("Europe/Oslo"); });
    }
};

TEST(CoveragePreviewLoading, WaitsGrowFromHalfASecondAndFollowALongerHint)
{
    // The first ask comes after 300 ms. A 100 ms hint is shorter than the first wait of 500 ms, so
    // the asks follow at 300 + 500 = 800 and, with the wait doubled, at 800 + 1000 = 1800. A hint
    // of 15000 beats the 500 and gives 300 + 15000 = 15300.
    const struct {
        const char* name;
        QList<OnboardingPlanPreview> replies;
        // Milliseconds of each ask after the start.
        QList<qint64> asksAt;
    } cases[] = {
        {"ready at once", {ready()}, {300}},
        {"short hints", {pending(100), pending(100), ready()}, {300, 800, 1800}},
        {"long hint", {pending(15'000), ready()}, {300, 15'300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderRun run;
        run.onboarding->replies = c.replies;
        run.run(600s);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(run.result->request.setId, QStringLiteral("set-1"));
        QList<qint64> at;
        for (const auto& ask : run.onboarding->asked()) {
            at.append(std::chrono::duration_cast<std::chrono::milliseconds>(ask.at).count());
            EXPECT_EQ(ask.zone, QStringLiteral("Europe/Oslo"));
        }
        EXPECT_EQ(at, c.asksAt);
    }
}

TEST(CoveragePreviewLoading, GivesUpAtThePendingAnswerAfterTheLimitAndOnUnavailable)
{
    LoaderRun late;
    // The 1 s hint replaces the first wait of 0.5 s, and the next wait doubles the one used,
    // giving 2 s. The limit counts from the first ask at 0.3 s and does not cut a wait short, so
    // an ask can still come after it.
    late.onboarding->replies = {pending(1'000)};
    late.run(2s);
    EXPECT_FALSE(late.result);
    // Asked at 0.3, 1.3 and 3.3 s; the deadline passed at 2.3 s, so the third pending answer ends it.
    EXPECT_EQ(late.onboarding->asked().size(), 3);

    LoaderRun unavailable;
    // Unavailable is final, unlike pending: the loader stops after one ask with most of its 600 s
    // left.
    unavailable.onboarding->replies = {{OnboardingPlanPreview::Unavailable{}}};
    unavailable.run(600s);
    EXPECT_FALSE(unavailable.result);
    EXPECT_EQ(unavailable.onboarding->asked().size(), 1);
}

// Gives a model with a loaded plan and a refresh object ready to load the card. By default the
// conditions for showing it are met: the plan is in its coverage phase, has an exam date and
// carries no seen mark.
struct CoverageFixture : testing::PlanHomeFixture {
    explicit CoverageFixture(SubjectPlanPhaseCase phase = SubjectPlanPhaseCase::coverage)
    {
        onboarding = std::make_shared<CoverageOnboarding>(clock);
        moreDependencies = [this](PlanFeatureDependencies& d) { d.onboardingRepository = onboarding; };
        SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("t-1"))});
        plan.milestones = SubjectPlanSnapshot::Milestones{};
        plan.milestones->activePhase = SubjectPlanPhase::of(phase);
        // The plan is captured by value because the script outlives this constructor's local.
        repository->read = [plan](bool) { return readOf(plan); };
        repository->fetchSettings = [] {
            LearningPlanSettingsSnapshot settings;
            settings.learningPlanConfig = LearningPlanConfig{};
            settings.learningPlanConfig->examDate = QStringLiteral("2026-03-01");
            return settings;
        };
        make();
        model().reads().loadPlan();
        until([&] { return model().snapshot().has_value(); });
        refresh = std::make_unique<PlanHomeRefresh>(PlanHomeModels{&model(), nullptr, nullptr, nullptr, nullptr}, screen,
                                                    PlanHomePlatform{clock, std::make_shared<SeededRandom>(1),
                                                                     [] { return QTimeZone::utc(); }});
    }
    // The refresh object holds a plain pointer to the model, so it has to go before the model
    // does.
    ~CoverageFixture()
    {
        refresh.reset();
        destroyModel();
    }
    // Runs the card's load to its end, letting the loader's first wait pass.
    void loadCard()
    {
        // The loop ends on this flag alone, so the load has to call back even when it decides that
        // no card is needed. Time moves on only while something sleeps on the clock; moving it
        // earlier would pass before the wait had begun.
        bool done = false;
        refresh->loadCoverageCard([&] { done = true; });
        while (!done) {
            if (clock->sleeperCount() > 0)
                clock->advance(300ms);
            until([&] { return done || clock->sleeperCount() > 0; });
        }
    }

    std::shared_ptr<CoverageOnboarding> onboarding;
    testing::FakePlanHomeScreen screen;
    std::unique_ptr<PlanHomeRefresh> refresh;
};

TEST(PlanHomeCoverageCard, ACardDoneWithAfterThePlanHomeWentIsStillSeen)
{
    // The card's sheet may outlive the plan home; the learner saves or dismisses it afterwards.
    CoverageFixture f;
    f.onboarding->budget = 90;
    f.loadCard();
    ASSERT_TRUE(f.screen.coverageValue);
    // Taken while the refresh object lives and called after it is gone, so the function has to
    // carry what it needs itself. The model, the preferences and the repository are still there.
    const std::function<void()> doneWith = f.refresh->coverageDismissal();
    f.refresh.reset();
    doneWith();
    EXPECT_TRUE(f.until([&] {
        std::lock_guard lock(f.onboarding->mutex);
        return f.onboarding->addedMarks == QList<QString>{QStringLiteral("coverageCard:set-1")};
    }));
    EXPECT_TRUE(f.preferences->boolValue(PreferenceKey{QStringLiteral("coverageCardShown.set-1")}));
}

TEST(PlanHomeCoverageCard, LoadsOncePerSubjectAndIsSeenOnThisDeviceEvenWhenTheServerFails)
{
    CoverageFixture f;
    f.onboarding->budget = 90;
    f.loadCard();
    ASSERT_TRUE(f.screen.coverageValue);
    ASSERT_EQ(f.onboarding->asked().size(), 1);
    EXPECT_EQ(f.onboarding->asked().first().examDate, QStringLiteral("2026-03-01"));
    // The budget is kept in minutes and the preview takes hours: 90 / 60 = 1.5.
    EXPECT_EQ(f.onboarding->asked().first().hours, 1.5);

    // A shown card is never replaced by a later load.
    f.loadCard();
    EXPECT_EQ(f.onboarding->asked().size(), 1);

    f.onboarding->marksFail = true;
    f.refresh->dismissCoverageCard();
    // The card leaves the screen during the call, without waiting for the server's answer.
    EXPECT_FALSE(f.screen.coverageValue);
    ASSERT_TRUE(f.until([&] {
        std::lock_guard lock(f.onboarding->mutex);
        return !f.onboarding->addedMarks.isEmpty();
    }));
    EXPECT_TRUE(f.preferences->boolValue(PreferenceKey{QStringLiteral("coverageCardShown.set-1")}));
    // The device mark carries the subject's id, so a card seen for one subject does not hide that
    // of another.
    EXPECT_FALSE(f.preferences->boolValue(PreferenceKey{QStringLiteral("coverageCardShown.set-2")}));
    EXPECT_EQ(f.onboarding->addedMarks, QList<QString>{QStringLiteral("coverageCard:set-1")});

    // The account holds no mark because the server failed, so the device mark alone has to stop
    // this load.
    f.loadCard();
    EXPECT_EQ(f.onboarding->asked().size(), 1) << "the card was shown for this subject";
    EXPECT_FALSE(f.screen.coverageValue);
}

TEST(PlanHomeCoverageCard, NotLoadedWhenSeenOnTheAccountInReviewOrFocusOnly)
{
    {
        CoverageFixture seen;
        // The key has to match the one a dismissal sends, or a card seen on another device would
        // come back.
        seen.onboarding->marks.insert(QStringLiteral("coverageCard:set-1"), 1);
        seen.loadCard();
        EXPECT_TRUE(seen.onboarding->asked().isEmpty());
    }
    {
        CoverageFixture review(SubjectPlanPhaseCase::review);
        review.loadCard();
        EXPECT_TRUE(review.onboarding->asked().isEmpty());
    }
    {
        CoverageFixture focusOnly;
        focusOnly.screen.onlyFocus = true;
        focusOnly.loadCard();
        EXPECT_TRUE(focusOnly.onboarding->asked().isEmpty());
    }
    {
        // A missing budget is no reason to skip the card. The preview is still asked for, with no
        // hours given.
        CoverageFixture noBudget;
        noBudget.loadCard();
        ASSERT_EQ(noBudget.onboarding->asked().size(), 1);
        EXPECT_FALSE(noBudget.onboarding->asked().first().hours);
    }
}

TEST(PlanHomeRefresh, TheRefreshActionReadsThePlanAndLeavesFocusesAloneInFocusOnly)
{
    testing::PlanHomeFixture f;
    f.repository->read = [](bool) { return readOf(planOf({planTask(QStringLiteral("t-1"))})); };
    f.make();
    testing::FakePlanHomeScreen screen;
    screen.onlyFocus = true;
    // The other models are null, so the refresh has to reach its end with the plan model alone.
    PlanHomeRefresh refresh({&f.model(), nullptr, nullptr, nullptr, nullptr}, screen, PlanHomePlatform{f.clock});
    bool done = false;
    refresh.refreshEverything([&] { done = true; });
    ASSERT_TRUE(f.until([&] { return done; }));
    EXPECT_EQ(f.repository->readCount(), 1);
    EXPECT_TRUE(f.model().snapshot());
}

TEST(PlanHomeRefresh, AReceiptChosenInAPeekClosesThePeekFirst)
{
    testing::PlanHomeFixture f;
    f.make();
    testing::FakePlanHomeScreen screen;
    screen.peekValue = PlanHomePeek::today();
    std::optional<PlanHomePeekFollowUp> followUpWhenClosed;
    // Copies the follow-up at the moment the peek changes. This proves the order: if the peek
    // closed before the receipt was stored, the copy would be empty and whatever reacts to the
    // closing would find nothing to open.
    screen.onPeekChanged = [&] { followUpWhenClosed = screen.followUpValue; };
    PlanHomeRefresh refresh({&f.model(), nullptr, nullptr, nullptr, nullptr}, screen, PlanHomePlatform{f.clock});
    const QuizCompletionReference reference{QStringLiteral("set-1"), QStringLiteral("event-1")};
    refresh.openReceiptFollowUp(reference);
    EXPECT_FALSE(screen.peekValue);
    EXPECT_EQ(followUpWhenClosed, PlanHomePeekFollowUp::receipt(reference));
}

} // namespace
} // namespace sorvel
