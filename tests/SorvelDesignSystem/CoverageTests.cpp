/*
 * Checks the coverage feature from its sentences up to its sheet: pure copy functions, the rules
 * for leaving parts out, the preview loader, then real widgets. The cases share one made-up
 * preview, which each test bends as it needs. Loads run against a scripted repository and a
 * hand-driven clock, so a test waits until a load is asleep, moves the time on, then pumps events
 * until the answer lands. Widget tests go through a fixture that holds each save open until the
 * test ends it with an error text or with nothing, which means success.
 */
#include "DesignSystemTesting.h"

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Coverage/CoverageCopy.h"
#include "SorvelDesignSystem/Coverage/LeavePartsOutView.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCheckBox>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>
#include <mutex>

namespace sorvel {
namespace {

using CoverageTest = testing::DesignSystemTest;
using testing::processEventsUntil;
using Ranges = std::optional<QList<OnboardingPageRange>>;
using namespace std::chrono_literals;

// Two files: "a" with parts of pages 0-9 and 10-19, "b" with one part of page 11 alone.
OnboardingPlanPreview::Ready readyOf(bool fits = true)
{
    // These values are the baseline that the expected sentences are worked out from. finishDate,
    // overMinutes and capMinutes stay unset here, and tests fill them in for the cases that need
    // them.
    OnboardingPlanPreview::Ready ready;
    ready.examDate = QStringLiteral("2025-06-20");
    ready.reviewDate = QStringLiteral("2025-06-03");
    ready.minutesPerDay = 50;
    ready.fits = fits;
    // Fixed numbers, not summed from the parts, and leavingOut does not adjust them. A test that
    // changes the parts and also reads these must set them itself.
    ready.keptMinutes = 90;
    ready.totalMinutes = 120;
    // Pages count from 0 here, and the last page is part of the range. File b's page 11 also lies
    // inside a's second range, so matching by page without the file would give wrong answers.
    ready.files = {{"a", "Anatomy.pdf", {{"p1", "Cells", 0, 9, 30, true}, {"p2", "Tissues", 10, 19, 60, true}}},
                   {"b", "Bank.pdf", {{"p3", "Quiz", 11, 11, 30, true}}}};
    return ready;
}

// Takes the preview by value and returns the changed copy, so calls can be nested inside a case
// table. Parts go in file order: a count of 1 leaves out p1, and 3 leaves out all of p1, p2 and
// p3.
OnboardingPlanPreview::Ready leavingOut(OnboardingPlanPreview::Ready ready, int count)
{
    // Counts down across both loops, so the count carries over from one file to the next. Once it
    // is used up, later parts keep the flag they came with.
    int left = count;
    for (OnboardingPlanPreview::File& file : ready.files)
        for (OnboardingPlanPreview::Part& part : file.parts)
            if (left-- > 0)
                part.included = false;
    return ready;
}

// An onboarding port that answers coverage previews from a script and keeps every ask.
class PreviewPort final : public OnboardingRepository {
public:
    // One recorded call to planPreview, with the arguments the tests care about and the clock's
    // time when it came in.
    struct Ask {
        std::chrono::nanoseconds at;
        QString zone;
        std::optional<double> hours;
        Ranges excluded;
    };

    explicit PreviewPort(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

    OnboardingResponse fetchOnboarding() override { return {}; }
    OnboardingResponse submitOnboarding(const OnboardingAnswers&, const std::optional<OnboardingTutor>&) override
    {
        return {};
    }
    OnboardingPlanPreview planPreview(const QString&, const QString&, const QString& zone, std::optional<double> hours,
                                      std::optional<qint64>, const Ranges& excluded,
                                      const std::optional<std::optional<QString>>&) override
    {
        // A load may call this while the test reads asks(), so the recorded asks and the script
        // share one lock.
        std::lock_guard lock(mutex_);
        // Recorded before a reply is picked, so a pending answer counts as an ask just as a ready
        // one does.
        asks_.append({clock_->uptime(), zone, hours, excluded});
        // Replies are used up in order. Once the script is empty, each ask gets the default
        // fitting preview, so tests that don't care about the answer need no script.
        if (!replies_.isEmpty())
            return replies_.takeFirst();
        return {readyOf()};
    }
    QMap<QString, double> guideMarks() override
    {
        std::lock_guard lock(mutex_);
        // Counted before the possible throw, so a failed read is counted too.
        ++markReads_;
        if (marksFail_)
            throw SorvelError::network();
        return marks_;
    }
    void addGuideMarks(const QList<QString>& keys) override
    {
        std::lock_guard lock(mutex_);
        // A mark is stored under its key with the value 1, so adding the same key twice leaves one
        // entry.
        for (const QString& key : keys)
            marks_.insert(key, 1);
    }

    // Returns a copy made under the lock, so a test can index into it while a load appends more.
    QList<Ask> asks() const
    {
        std::lock_guard lock(mutex_);
        return asks_;
    }
    void setReplies(QList<OnboardingPlanPreview> replies)
    {
        std::lock_guard lock(mutex_);
        // Replaces whatever is left of the earlier script instead of adding to it.
        replies_ = std::move(replies);
    }
    void setMarks(QMap<QString, double> marks, bool fail)
    {
        std::lock_guard lock(mutex_);
        marks_ = std::move(marks);
        marksFail_ = fail;
    }
    int markReads() const
    {
        std::lock_guard lock(mutex_);
        return markReads_;
    }

private:
    std::shared_ptr<Clock> clock_;
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    QList<Ask> asks_;
    QList<OnboardingPlanPreview> replies_;
    QMap<QString, double> marks_;
    bool marksFail_ = false;
    int markReads_ = 0;
};

CoveragePreviewRequest requestOf(std::optional<double> hours = std::nullopt)
{
    // The trailing fields stay absent, among them the review start and the excluded parts. Two
    // requests made with the same hours therefore compare equal.
    return {QStringLiteral("set-1"), QStringLiteral("2025-06-20"), hours, std::nullopt, std::nullopt, std::nullopt};
}

// ---- sentences ----

TEST_F(CoverageTest, MinutesDatesAndPages)
{
    // The expected texts are US English, so the default locale is pinned while this object lives
    // instead of following the machine the test runs on.
    const testing::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Whole hours drop the minutes (60 gives "1 h"), 90 splits into 1 h and 30 min, and a negative
    // count is shown as zero.
    const struct {
        qint64 minutes;
        const char* text;
    } minutes[] = {{59, "59 min"}, {60, "1 h"}, {90, "1 h 30 min"}, {0, "0 min"}, {-5, "0 min"}, {120, "2 h"}};
    for (const auto& c : minutes)
        EXPECT_EQ(CoverageCopy::minutesText(c.minutes), c.text);
    // Hours to minutes: 0.75 times 60 is 45.
    EXPECT_EQ(CoverageCopy::minutesOf(0.75), 45);
    EXPECT_EQ(CoverageCopy::dateText("2025-06-03"), "Tue, Jun 3");
    // A key that is no real calendar date comes back unchanged. February 30 is the telling case:
    // it has the right shape but names no day.
    for (const char* key : {"2025-02-30", "", "2025-6"})
        EXPECT_EQ(CoverageCopy::dateText(key), key) << key;
    // Stored pages start at 0 and shown pages at 1, so 11 reads as 12. A range of one page shows a
    // single number, not "12–12".
    EXPECT_EQ(CoverageCopy::pagesText({"p", "P", 11, 11, 0, true}), "12");
    EXPECT_EQ(CoverageCopy::pagesText({"p", "P", 11, 29, 0, true}), "12\u201330");

    // Left out by a list (file and pages) or by the parts' own flags; an empty list leaves none out.
    const OnboardingPlanPreview::Ready ready = leavingOut(readyOf(), 1);
    // With no list, the parts' own flags decide, and p1 is flagged out.
    EXPECT_EQ(CoverageCopy::leftOutCount(ready, std::nullopt), 1);
    // An empty list is still a list: it overrides p1's flag, so the count is 0 and not 1.
    EXPECT_EQ(CoverageCopy::leftOutCount(ready, QList<OnboardingPageRange>{}), 0);
    // A range counts when file, first page and last page all match a part. The first two name p3
    // and p2, while 10-18 matches nothing because p2 ends at 19, so the count is 2.
    EXPECT_EQ(CoverageCopy::leftOutCount(ready, QList<OnboardingPageRange>{{"b", 11, 11}, {"a", 10, 19}, {"a", 10, 18}}), 2);

    // Review start not given differs from given as none.
    CoveragePreviewRequest none = requestOf();
    // The field is an optional inside an optional. This sets the outer one and leaves the inner
    // one empty, which says "no review start", whereas requestOf leaves the outer one empty, which
    // says nothing was given.
    none.reviewStartDate = std::optional<QString>();
    EXPECT_FALSE(requestOf() == none);
    EXPECT_TRUE(none == none);
}

// Runs the card's copy over a table of previews, daily times and onboarding states. Each row holds
// the whole expected card, so a change of wording has to be made here as well.
TEST_F(CoverageTest, CardSentences)
{
    const testing::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // Works on its own copy, so a cap set for one row does not leak into the next.
    const auto withCap = [](OnboardingPlanPreview::Ready ready, std::optional<qint64> cap) {
        ready.capMinutes = cap;
        return ready;
    };
    OnboardingPlanPreview::Ready late = readyOf(false);
    // The plan ends on June 18, which is after the review start of June 3 but before the exam on
    // June 20. That makes it late for review and not critical.
    late.finishDate = QStringLiteral("2025-06-18");
    late.overMinutes = 20;
    OnboardingPlanPreview::Ready afterExam = late;
    afterExam.finishesAfterExam = true;
    // With no finish date the sentence falls back to the exam date, which is why the expected
    // title for this preview says Jun 20 and not Jun 18.
    afterExam.finishDate.reset();
    OnboardingPlanPreview::Ready noParts = readyOf();
    noParts.files.clear();
    using Card = CoverageCopy::Card;
    // Shared by the rows where the plan fits and no part is left out. With parts out, the title
    // speaks of "the parts you kept" instead.
    const QString allBy = "You will cover all your content at least once by Tue, Jun 3.";
    const struct {
        const char* name;
        OnboardingPlanPreview::Ready ready;
        // The daily time asked for, in hours. A cap in the preview takes its place in the text:
        // 2.0 with a cap of 45 reads "45 min a day (your share of 2 h)", while a cap of 0 is
        // ignored.
        std::optional<double> hours;
        // Onboarding changes where the button leads. The same late preview at 1 h offers "Change"
        // outside it and "Leave parts out" inside it, with advice on how to finish in time added
        // to the detail.
        bool onboarding;
        Card card;
    } cases[] = {
        {"fits, no daily time", readyOf(), std::nullopt, false, {allBy, "That\u2019s about 50 min a day.", false, "That\u2019s too much", false}},
        {"fits, 1 h asked", readyOf(), 1.0, false, {allBy, "About 50 min a day, never more than 1 h.", false, "Change", false}},
        {"fits, 3 parts out", leavingOut(readyOf(), 3), std::nullopt, false,
         {"You will cover the parts you kept at least once by Tue, Jun 3.", "That\u2019s about 50 min a day. 3 parts left out.",
          false, "That\u2019s too much", false}},
        {"cap 45 of 2 h", withCap(readyOf(), 45), 2.0, false,
         {allBy, "At 45 min a day (your share of 2 h).", false, "Change", false}},
        {"cap 0 counts as none", withCap(readyOf(), 0), std::nullopt, false,
         {allBy, "That\u2019s about 50 min a day.", false, "That\u2019s too much", false}},
        {"a cap alone is a daily time", withCap(readyOf(), 45), std::nullopt, false,
         {allBy, "45 min a day.", false, "Change", false}},
        {"no fit, no daily time", readyOf(false), std::nullopt, false,
         {"You can\u2019t cover all your content before Tue, Jun 3.", "Leave some parts out, or pick a later exam date.", false,
          "Leave parts out", true}},
        {"no fit at 1 h", late, 1.0, false,
         {"At 1 h a day, you will cover all your content at least once by Wed, Jun 18.",
          "That\u2019s later than Tue, Jun 3, so less time for review.", false, "Change", false}},
        {"no fit, after the exam, cap 45 of 2 h", withCap(afterExam, 45), 2.0, false,
         {"At 45 min a day, you will cover all your content at least once by Fri, Jun 20.",
          "That\u2019s after your exam on Fri, Jun 20. At 45 min a day (your share of 2 h).", true, "Change", false}},
        {"onboarding, no fit", late, 1.0, true,
         {"At 1 h a day, you will cover all your content at least once by Wed, Jun 18.",
          "That\u2019s later than Tue, Jun 3, so less time for review. To finish by Tue, Jun 3, pick more time or switch off 20 min of parts.",
          false, "Leave parts out", true}},
        {"onboarding, no parts", noParts, 1.0, true, {allBy, "About 50 min a day, never more than 1 h.", false, std::nullopt, true}},
    };
    // Compared field by field, so a failure tells which sentence is off as well as which row.
    for (const auto& c : cases) {
        const Card card = CoverageCopy::card(c.ready, c.hours, c.onboarding);
        EXPECT_EQ(card.title, c.card.title) << c.name;
        EXPECT_EQ(card.detail, c.card.detail) << c.name;
        EXPECT_EQ(card.critical, c.card.critical) << c.name;
        EXPECT_EQ(card.action, c.card.action) << c.name;
        EXPECT_EQ(card.opensParts, c.card.opensParts) << c.name;
    }
}

// Covers the verdict shown inside the sheet, which depends on where it is shown as well as on the
// plan, and the line that sums up the kept minutes.
TEST_F(CoverageTest, VerdictsAndTheKeptLine)
{
    const testing::DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    // One part is out, so the texts must say "the parts you kept". No finish date is set, so the
    // finish falls back to the exam day, June 20.
    OnboardingPlanPreview::Ready over = leavingOut(readyOf(false), 1);
    over.overMinutes = 25;
    over.finishesAfterExam = true;
    using Verdict = CoverageCopy::Verdict;
    const struct {
        const char* name;
        OnboardingPlanPreview::Ready ready;
        std::optional<double> hours;
        // On the parts page the advice is to switch parts off, since that is what can be done
        // there. Elsewhere the same plan also offers more time. The badge differs too: "Over by 25
        // min" on the parts page and "Doesn’t fit" outside it.
        bool inParts;
        // Without a daily time, a fitting plan has no badge and no heading, just the line about
        // minutes a day.
        Verdict verdict;
    } cases[] = {
        {"no daily time, fits", readyOf(), std::nullopt, false, {true, std::nullopt, std::nullopt, "That\u2019s about 50 min a day."}},
        {"no daily time, no fit", readyOf(false), std::nullopt, true,
         {false, "Doesn\u2019t fit", "You can\u2019t cover all your content before Tue, Jun 3.", std::nullopt}},
        {"no daily time, over, in parts", over, std::nullopt, true,
         {false, "Over by 25 min", "You can\u2019t cover the parts you kept before Tue, Jun 3.", std::nullopt}},
        {"daily time, fits", readyOf(), 2.0, false,
         {true, "Fits", "You cover all your content by Tue, Jun 3.", "About 50 min a day, never more than 2 h."}},
        {"daily time, over, in parts", over, 1.0, true,
         {false, "Over by 25 min", "Switch off 25 min more to fit 1 h a day by Tue, Jun 3.", std::nullopt}},
        {"daily time, over, not in parts", over, 1.0, false,
         {false, "Doesn\u2019t fit", "At 1 h a day, you cover the parts you kept by Fri, Jun 20, after your exam on Fri, Jun 20.",
          "To finish by Tue, Jun 3, pick more time or switch off 25 min of parts."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoverageCopy::verdict(c.ready, c.hours, c.inParts), c.verdict) << c.name;
    // 90 kept minutes of 120 in total. A daily time is added after the dot, in minutes when it is
    // under an hour.
    EXPECT_EQ(CoverageCopy::keptLine(readyOf(), std::nullopt), "Kept 1 h 30 min of 2 h");
    EXPECT_EQ(CoverageCopy::keptLine(readyOf(), 0.75), "Kept 1 h 30 min of 2 h \u00B7 45 min a day");
}

// ---- leaving parts out ----

TEST_F(CoverageTest, LeaveOutListsSeedPendAndKeepNone)
{
    // p1 is already out by its flag, and the preview was made for 1 hour a day with no list. The
    // later checks compare against this state.
    const CoveragePreviewLoaded loaded{leavingOut(readyOf(), 1), requestOf(1.0)};
    const OnboardingPageRange cells{"a", 0, 9};
    const OnboardingPageRange tissues{"a", 10, 19};
    // The first toggle seeds the list from the preview's own flags; off then on leaves it empty, not absent.
    const QList<OnboardingPageRange> off = LeavePartsOutView::settingIncluded(loaded, std::nullopt, tissues, false);
    // Cells comes from p1's flag and Tissues from the toggle. Starting from an empty list instead
    // would silently switch Cells back on.
    EXPECT_EQ(off, (QList<OnboardingPageRange>{cells, tissues}));
    const QList<OnboardingPageRange> back = LeavePartsOutView::settingIncluded(loaded, off, tissues, true);
    EXPECT_EQ(back, (QList<OnboardingPageRange>{cells}));
    // The result has to stay an empty list. If it became absent, the flags would decide again and
    // p1 would be out although the learner just switched it on.
    EXPECT_EQ(LeavePartsOutView::settingIncluded(loaded, back, cells, true), QList<OnboardingPageRange>{});
    EXPECT_EQ(LeavePartsOutView::settingIncluded(loaded, QList<OnboardingPageRange>{tissues, cells, tissues}, tissues, true),
              QList<OnboardingPageRange>{cells}) << "every copy of the range goes";
    // With no preview there are no flags to start from, so the list holds just the part that was
    // switched off.
    EXPECT_EQ(LeavePartsOutView::settingIncluded(std::nullopt, std::nullopt, cells, false), QList<OnboardingPageRange>{cells});

    // Pending while the list or hours differ from what the preview was made for.
    EXPECT_EQ(LeavePartsOutView::pendingExclusions(loaded, std::nullopt, 1.0), std::nullopt);
    // The preview was made without a list, so having one now makes it stale, and the list is what
    // must be asked for next.
    EXPECT_EQ(LeavePartsOutView::pendingExclusions(loaded, back, 1.0), Ranges(back));
    // The result has two layers: the outer says whether an ask is due, the inner carries the list.
    // Here 2 hours differ from 1, so an ask is due, but with no list to send.
    EXPECT_EQ(LeavePartsOutView::pendingExclusions(loaded, std::nullopt, 2.0), std::optional<Ranges>(Ranges()));
    // Without a preview there is nothing to compare with, so nothing is reported as pending.
    EXPECT_EQ(LeavePartsOutView::pendingExclusions(std::nullopt, std::nullopt, std::nullopt), std::nullopt);

    EXPECT_FALSE(LeavePartsOutView::keepsNone(loaded, std::nullopt));
    // All three ranges are listed, so nothing is kept. The list decides here, although just one
    // part is flagged out.
    EXPECT_TRUE(LeavePartsOutView::keepsNone(loaded, QList<OnboardingPageRange>{cells, tissues, {"b", 11, 11}}));
    // No list this time: the three flags alone are enough.
    EXPECT_TRUE(LeavePartsOutView::keepsNone(CoveragePreviewLoaded{leavingOut(readyOf(), 3), requestOf()}, std::nullopt));
    // An unknown plan does not count as keeping none. Otherwise the warning could show before the
    // first preview arrives.
    EXPECT_FALSE(LeavePartsOutView::keepsNone(std::nullopt, QList<OnboardingPageRange>{}));
    OnboardingPlanPreview::Ready empty = readyOf();
    empty.files.clear();
    // A preview without files has no parts to leave out, so it must not bring up the warning
    // either.
    EXPECT_FALSE(LeavePartsOutView::keepsNone(CoveragePreviewLoaded{empty, requestOf()}, std::nullopt));
}

// ---- the loader ----

TEST_F(CoverageTest, TheLoaderStopsWhenCancelledAndReadsTheZoneForEveryAsk)
{
    // Results come back through Qt's event loop, which needs an application object.
    testing::ensureCoreApplication();
    const auto clock = std::make_shared<ManualClock>();
    PreviewPort port(clock);
    // The first answer is pending, so the loader has to wait and ask again to reach the ready one.
    port.setReplies({{OnboardingPlanPreview::Pending{100}}, {readyOf()}});
    // Atomic because the loader calls the zone function from within its task, which need not run
    // on the test's thread.
    std::atomic<int> zones{0};
    std::optional<CoveragePreviewLoaded> result;
    QObject owner;
    bool delivered = false;
    runTask(
        &owner,
        [&] {
            return loadCoveragePreview(requestOf(), port, 600s, *clock, [&] {
                // A different zone for the first call than for later ones. If the loader read the
                // zone once and reused it, the second ask would still say Oslo.
                return zones++ == 0 ? QStringLiteral("Europe/Oslo") : QStringLiteral("America/Lima");
            });
        },
        [&](std::optional<CoveragePreviewLoaded> loaded) {
            result = loaded;
            delivered = true;
        },
        [](const std::exception_ptr&) {});
    // Wait until the loader sleeps before moving the clock, so that the 300 ms fall inside its
    // wait. The same handshake comes before each later step.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(300ms);
    // Needs both: the first ask has been made, and the loader is asleep again before its second.
    // Moving on after the ask alone could advance the clock too early.
    ASSERT_TRUE(processEventsUntil([&] { return port.asks().size() == 1 && clock->sleeperCount() == 1; }));
    // Carries the loader past its wait after a pending answer, so the second ask takes the ready
    // reply.
    clock->advance(500ms);
    ASSERT_TRUE(processEventsUntil([&] { return delivered; }));
    ASSERT_TRUE(result);
    ASSERT_EQ(port.asks().size(), 2);
    EXPECT_EQ(port.asks()[0].zone, "Europe/Oslo");
    EXPECT_EQ(port.asks()[1].zone, "America/Lima");

    // Cancelled while it waits: no further ask, nothing delivered.
    port.setReplies({{OnboardingPlanPreview::Pending{100}}});
    bool cancelledDelivered = false;
    // The handle is kept this time, since it is what cancels the load.
    const TaskHandle cancelled = runTask(
        &owner, [&] { return loadCoveragePreview(requestOf(), port, 600s, *clock, [] { return QStringLiteral("UTC"); }); },
        [&](const std::optional<CoveragePreviewLoaded>&) { cancelledDelivered = true; }, [](const std::exception_ptr&) {});
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(300ms);
    // Two asks came from the first load, so the third is this one's. It has its pending answer and
    // sleeps before asking again.
    ASSERT_TRUE(processEventsUntil([&] { return port.asks().size() == 3 && clock->sleeperCount() == 1; }));
    cancelled.cancel();
    // The task's lambda refers to the port and clock on this stack, so it must have ended before
    // they go.
    ASSERT_TRUE(cancelled.waitForFinished());
    // Ten seconds are far more than the 500 ms that led to a second ask above, so a loader that
    // ignored the cancel would show up here as a fourth ask.
    clock->advance(10s);
    sorvel::testing::settleOrFail();
    EXPECT_EQ(port.asks().size(), 3);
    EXPECT_FALSE(cancelledDelivered);
}

// ---- the sheet and the card ----

struct SheetFixture {
    // Declared before the port because the port is built from it, and members are initialised in
    // the order they are declared.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<PreviewPort> port = std::make_shared<PreviewPort>(clock);
    // Parent of the cards made here, so it deletes them. A test need not do so.
    QWidget host;
    // One entry per save the card asked for: the daily hours and the list of parts left out.
    QList<std::pair<std::optional<double>, Ranges>> saves;
    // The callbacks of saves still open, oldest first. Calling one with a text makes that save
    // fail; calling it with nullopt makes it succeed.
    QList<DailyStudyTimeSheet::SaveDone> pending;
    int savedRuns = 0;

    // A child widget counts as visible only when its parents are, so the host is shown before the
    // tests check the visibility of a card or sheet.
    SheetFixture() { host.show(); }

    // The host as the window the learner types into, with room for the sheet.
    bool active()
    {
        host.resize(900, 800);
        // The keyboard focus belongs to the active window. Until the host is active,
        // QApplication::focusWidget() cannot name a control inside it.
        QApplication::setActiveWindow(&host);
        return QTest::qWaitForWindowActive(&host);
    }

    CoverageCard* card(CoveragePreviewLoaded loaded, bool onboarding = false, bool dismissable = true)
    {
        CoverageCard::Inputs in;
        // Copied before loaded is moved from on the next line. With equal requests the card starts
        // with a preview that is up to date.
        in.request = loaded.request;
        in.loaded = std::move(loaded);
        in.repository = port;
        in.onboarding = onboarding;
        in.onDone = [this](std::optional<double> hours, Ranges parts, DailyStudyTimeSheet::SaveDone done) {
            saves.append({hours, parts});
            // Holding the callback back keeps the save in flight, so a test can look at the sheet
            // while it is saving and then choose how it ends.
            pending.append(std::move(done));
        };
        // Left unset, the callback is absent and the card shows no dismiss button.
        if (dismissable)
            in.onDismiss = [] {};
        in.onSaved = [this] { ++savedRuns; };
        in.clock = clock;
        in.deviceTimeZone = [] { return QTimeZone::utc(); };
        auto* made = new CoverageCard(std::move(in), &host);
        made->show();
        return made;
    }
    static DailyStudyTimeSheet* content(QWidget* sheet) { return sheet->findChild<DailyStudyTimeSheet*>(); }
    // Lets the preview asked last wait out its 0.3 s, once the earlier (cancelled) loads have ended.
    void answerPreview(qsizetype asks)
    {
        // Each change starts a new load and cancels the one before, which may still be asleep for
        // a moment. Once a single sleeper is left, the advance reaches just the latest load.
        processEventsUntil([&] { return clock->sleeperCount() == 1; });
        sorvel::testing::settleOrFail();
        clock->advance(300ms);
        // asks is the total since the fixture was made, not the number of new ones. A timeout is
        // not reported here, so callers check the outcome themselves.
        processEventsUntil([&] { return port->asks().size() == asks; });
    }
};

// Walks the daily page from start to end: open, pick a time, wait for one preview, fail a save,
// then save for good. The steps build on each other, so their order matters.
TEST_F(CoverageTest, TheSheetAsksOnceForQuickChangesAndSavesThroughTheCard)
{
    SheetFixture f;
    CoverageCard* card = f.card({readyOf(), requestOf()});
    auto* action = card->findChild<SorvelButton*>("coverage.card.action");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "That\u2019s too much");
    QTest::mouseClick(action, Qt::LeftButton);
    QWidget* sheet = card->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->isVisible(); }));
    DailyStudyTimeSheet* content = SheetFixture::content(sheet);
    EXPECT_FALSE(content->showingParts());

    // 1 hr, then 1.5 hr before the first ask: one ask, for 1.5 hr.
    const QList<QAbstractButton*> segments = content->findChild<DailyStudyTimeControl*>()->picker()->segments();
    // Checked before indexing. Position 1 is 1 hour and position 2 is 1.5 hours.
    ASSERT_EQ(segments.size(), 5);
    QTest::mouseClick(segments[1], Qt::LeftButton);
    QTest::mouseClick(segments[2], Qt::LeftButton);
    EXPECT_EQ(content->hours(), 1.5);
    f.answerPreview(1);
    // The ask has been made by now, but its answer still has to reach the sheet through the event
    // loop.
    ASSERT_TRUE(processEventsUntil([&] { return content->isCurrent(); }));
    ASSERT_EQ(f.port->asks().size(), 1);
    EXPECT_EQ(f.port->asks()[0].hours, 1.5);
    EXPECT_EQ(sheet->findChild<SorvelBadge*>("coverage.result.badge")->text(), "Fits");
    EXPECT_EQ(sheet->findChild<ThemedText*>("coverage.partsRow.summary")->text(), "All 3 parts are in your plan");

    // A failed save keeps the sheet, shows and announces the text; a second Done saves.
    const auto announcer = std::make_shared<RecordingAnnouncer>();
    // The shared announcer is global, so the end of this test sets it back to null. Otherwise
    // later tests would go on announcing to this recorder.
    Announcer::setShared(announcer);
    auto* done = sheet->findChild<SorvelButton*>("coverage.done");
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_TRUE(content->saving());
    EXPECT_FALSE(done->isEnabled());
    QTest::mouseClick(done, Qt::LeftButton); // a Done tap while saving changes nothing
    // Still one save after two clicks, so the second one did not start another.
    ASSERT_EQ(f.saves.size(), 1);
    EXPECT_EQ(f.saves[0].first, 1.5);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isVisible()) << "no dismissal while saving";
    // A text given to the callback means failure. The sheet stays open with the pick in it, ready
    // for another try.
    f.pending.takeFirst()("The server is busy.");
    EXPECT_FALSE(content->saving());
    EXPECT_EQ(content->failure(), "The server is busy.");
    EXPECT_EQ(announcer->announcements, QStringList{"The server is busy."});
    EXPECT_EQ(f.savedRuns, 0);
    QTest::mouseClick(done, Qt::LeftButton);
    // The sheet may be deleted once it closes. The guarded pointer turns null then, so the check
    // below does not touch a dead widget.
    const QPointer<QWidget> open(sheet);
    f.pending.takeFirst()(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !open || !open->isVisible(); }));
    ASSERT_TRUE(processEventsUntil([&] { return f.savedRuns == 1; }));
    // Gives a second onSaved call time to arrive. Without this wait the count of 1 could pass too
    // early.
    sorvel::testing::settleOrFail();
    EXPECT_EQ(f.savedRuns, 1) << "once per successful save";
    Announcer::setShared(nullptr);
}

// Escape over a daily time picked and not saved asks first: Keep Editing keeps the pick, Discard
// closes the sheet; with nothing changed Escape closes it at once.
TEST_F(CoverageTest, EscapeOverATimeNotSavedAsksFirst)
{
    SheetFixture f;
    CoverageCard* card = f.card({readyOf(), requestOf()});
    // Opens the sheet the way a learner does and waits until it is visible, since the key presses
    // that follow are sent to it.
    const auto open = [&]() -> QWidget* {
        QTest::mouseClick(card->findChild<SorvelButton*>("coverage.card.action"), Qt::LeftButton);
        QWidget* sheet = card->sheet();
        EXPECT_TRUE(sheet && processEventsUntil([&] { return sheet->isVisible(); }));
        return sheet;
    };
    const auto question = [&] {
        // Looks for a visible one, because a question that was closed can remain as a hidden child
        // of the host until it is deleted.
        for (QWidget* asked : f.host.findChildren<QWidget*>("coverage.discardChanges"))
            if (asked->isVisible())
                return asked;
        return static_cast<QWidget*>(nullptr);
    };
    const auto button = [&](const char* name) { return f.host.findChild<QAbstractButton*>(name); };

    // Guarded, since the sheet is expected to close and may be deleted. It is pointed at the new
    // sheet when the card opens one again.
    QPointer<QWidget> sheet = open();
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet || !sheet->isVisible(); })) << "an untouched sheet stayed";
    EXPECT_EQ(question(), nullptr) << "asked with nothing changed";

    sheet = open();
    ASSERT_NE(sheet, nullptr);
    DailyStudyTimeSheet* content = SheetFixture::content(sheet);
    const QList<QAbstractButton*> segments = content->findChild<DailyStudyTimeControl*>()->picker()->segments();
    QTest::mouseClick(segments[2], Qt::LeftButton);
    // Makes sure that there is an unsaved pick. Without it, Escape would close the sheet at once
    // and the rest would test nothing.
    ASSERT_EQ(content->hours(), 1.5);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return question() != nullptr; })) << "left without asking";
    EXPECT_TRUE(sheet->isVisible());
    QTest::mouseClick(button("coverage.discardChanges.cancel"), Qt::LeftButton);
    // Gone for good (a sheet over the window waits for the one before it to be deleted).
    ASSERT_TRUE(processEventsUntil([&] {
        // Objects given to deleteLater are not removed by merely processing events, so their
        // deletion is sent by hand. The search below counts hidden ones too, unlike the question
        // helper.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f.host.findChild<QWidget*>("coverage.discardChanges") == nullptr;
    }));
    EXPECT_TRUE(sheet->isVisible()) << "Keep Editing closed the sheet";
    EXPECT_EQ(content->hours(), 1.5) << "Keep Editing dropped the pick";
    // The pick survived Keep Editing, so a second Escape has to ask again.
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return question() != nullptr; }));
    QTest::mouseClick(button("coverage.discardChanges.confirm"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet || !sheet->isVisible(); })) << "Discard kept the sheet";
    EXPECT_TRUE(f.saves.isEmpty()) << "Discard saved";
}

// Drives the parts page: all parts off, one back on, a save that fails, then Back and Cancel. It
// checks that both pages agree on whether Done can be used.
TEST_F(CoverageTest, ThePartsPageKeepsOneAndShowsAFailedSave)
{
    SheetFixture f;
    // Not fitting without a daily time: the sheet opens on the parts page, pushed over the daily page.
    CoverageCard* card = f.card({readyOf(false), requestOf()});
    EXPECT_TRUE(card->copy().opensParts);
    card->openSheet();
    DailyStudyTimeSheet* content = SheetFixture::content(card->sheet());
    EXPECT_TRUE(content->showingParts());
    auto* parts = content->findChild<LeavePartsOutView*>();
    ASSERT_NE(parts, nullptr);
    f.answerPreview(1);

    // Every part switched off: the warning stands in for the verdict and Done is off on both pages.
    for (const char* name : {"coverage.part.a.p1", "coverage.part.a.p2", "coverage.part.b.p3"}) {
        // Looked up by name on each pass, since the page may be drawn again after the click
        // before.
        QWidget* row = parts->findChild<QWidget*>(name);
        ASSERT_NE(row, nullptr) << name;
        // Clicks in the row near its left edge and not on the toggle by name, so the row itself
        // must switch the part.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2));
        sorvel::testing::settleOrFail();
    }
    // The list keeps the order in which the parts were switched off, and the comparison depends on
    // that order.
    EXPECT_EQ(content->excludedParts(), (Ranges(QList<OnboardingPageRange>{{"a", 0, 9}, {"a", 10, 19}, {"b", 11, 11}})));
    EXPECT_TRUE(content->keepsNone());
    EXPECT_FALSE(parts->doneButton()->isEnabled());
    EXPECT_FALSE(content->findChild<SorvelButton*>("coverage.done")->isEnabled());
    EXPECT_TRUE(parts->findChild<ThemedText*>("coverage.result.keepOne"));
    // The fade is a graphics effect on the result block. It is at half strength because the
    // preview shown still belongs to the choice made before these clicks.
    auto* dimmed = qobject_cast<MotionEffect*>(parts->findChild<QWidget*>("coverage.result")->graphicsEffect());
    ASSERT_NE(dimmed, nullptr);
    EXPECT_DOUBLE_EQ(dimmed->opacity(), 0.5) << "the preview is not the one asked for now";

    // One back on, then a save that fails on this page.
    parts->findChild<QCheckBox*>("coverage.part.toggle.a.p2")->click();
    sorvel::testing::settleOrFail();
    // Fetched again after the page has settled, so the checks below use the page that is there
    // now.
    parts = content->findChild<LeavePartsOutView*>();
    ASSERT_TRUE(parts->doneButton()->isEnabled());
    QTest::mouseClick(parts->doneButton(), Qt::LeftButton);
    ASSERT_EQ(f.saves.size(), 1);
    // Switching p2 back on took its range out of the middle and left the other two in their order.
    EXPECT_EQ(f.saves[0].second, (Ranges(QList<OnboardingPageRange>{{"a", 0, 9}, {"b", 11, 11}})));
    f.pending.takeFirst()("Could not save.");
    EXPECT_TRUE(content->showingParts()) << "the parts page stays";
    EXPECT_EQ(parts->findChild<ThemedText*>("coverage.failure.text")->text(), "Could not save.");
    // Asks whether the message would show if the parts page does, so the result does not depend on
    // the windows above it.
    EXPECT_TRUE(parts->findChild<QWidget*>("coverage.failure")->isVisibleTo(parts));

    // Back returns to the daily time page; Cancel after the failure runs no onSaved.
    QTest::mouseClick(parts->findChild<SorvelButton*>("coverage.parts.back"), Qt::LeftButton);
    EXPECT_FALSE(content->showingParts());
    const QPointer<QWidget> sheet(card->sheet());
    QTest::mouseClick(content->findChild<SorvelButton*>("coverage.cancel"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !sheet || !sheet->isVisible(); }));
    // The one save failed and Cancel started no other, so the callback for a finished save must
    // not have run.
    EXPECT_EQ(f.savedRuns, 0);
}

// Opened with the keyboard in the window, each page of the sheet lands where the learner acts (the
// daily times, the first part's toggle), not on the Cancel, Back or Done of its bar.
TEST_F(CoverageTest, EachPageOfTheSheetLandsWhereTheLearnerActsNotInItsBar)
{
    struct Case {
        const char* name;
        bool fits;
        // Run again on each round of the wait, because the focus can arrive some events after the
        // sheet is shown.
        std::function<bool(QWidget*)> isWhereTheLearnerActs;
    };
    const QList<Case> cases = {
        {"the daily times", true,
         [](QWidget* sheet) {
             auto* control = sheet->findChild<DailyStudyTimeControl*>();
             // Any control inside the daily time picker will do. The test does not fix which
             // segment gets the focus.
             return control && control->isAncestorOf(QApplication::focusWidget());
         }},
        {"the parts", false,
         [](QWidget* sheet) {
             auto* first = sheet->findChild<QCheckBox*>("coverage.part.toggle.a.p1");
             return first && QApplication::focusWidget() == first;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so no sheet or focus is left over from the one before.
        SheetFixture f;
        ASSERT_TRUE(f.active());
        // A plan that fits opens on the daily page, and one that does not opens on the parts page.
        CoverageCard* card = f.card({readyOf(c.fits), requestOf()});
        card->openSheet();
        QWidget* sheet = card->sheet();
        ASSERT_NE(sheet, nullptr);
        f.answerPreview(1);
        EXPECT_TRUE(processEventsUntil([&] { return c.isWhereTheLearnerActs(sheet); }))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

// The keyboard on the parts page stays where the learner put it as the page is drawn again: on a
// part's toggle ticked by Space, on a toggle or on "Change" as a newer preview lands, and it goes
// to the part in its place when the newer preview has the part it was on no more.
TEST_F(CoverageTest, ThePartsPageKeepsTheKeyboardOnWhatStaysAndHandsOnWhatGoes)
{
    // Tissues gives way to Organs.
    OnboardingPlanPreview::Ready organs = readyOf();
    // Organs takes the last place in file a, where Tissues was, and has its own id. The focus
    // should therefore move from p2's toggle to p4's.
    organs.files[0].parts.last() = {"p4", "Organs", 20, 29, 60, true};
    struct Case {
        const char* name;
        const char* on;
        // Runs before the preview for Bank's part left out lands (none: nothing lands).
        std::optional<OnboardingPlanPreview::Ready> newer;
        // The control that should have the keyboard at the end. When it equals the starting one,
        // it must also be the same object.
        const char* lands;
        bool bySpace;
    };
    const QList<Case> cases = {
        {"a toggle ticked by Space", "coverage.part.toggle.a.p2", std::nullopt, "coverage.part.toggle.a.p2", true},
        {"a toggle as a newer preview lands", "coverage.part.toggle.a.p2", readyOf(), "coverage.part.toggle.a.p2", false},
        {"Change as a newer preview lands", "coverage.result.change", readyOf(), "coverage.result.change", false},
        {"a toggle whose part the newer preview drops", "coverage.part.toggle.a.p2", organs,
         "coverage.part.toggle.a.p4", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetFixture f;
        ASSERT_TRUE(f.active());
        // Not fitting: the parts page is pushed over the daily page, with "Change".
        CoverageCard* card = f.card({readyOf(false), requestOf()});
        card->openSheet();
        DailyStudyTimeSheet* content = SheetFixture::content(card->sheet());
        ASSERT_TRUE(content->showingParts());
        f.answerPreview(1);
        // Starts from a settled page, so that a late first preview is not mistaken for the newer
        // one.
        ASSERT_TRUE(processEventsUntil([&] { return content->isCurrent(); }));
        auto* parts = content->findChild<LeavePartsOutView*>();
        ASSERT_NE(parts, nullptr);
        // Guarded because the newer preview may remove this control, as it does in the Organs
        // case.
        const QPointer<QWidget> on = parts->findChild<QWidget*>(c.on);
        ASSERT_NE(on, nullptr);
        ASSERT_TRUE(on->isVisible());
        on->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), on.data());

        if (c.bySpace) {
            QTest::keyClick(on, Qt::Key_Space);
            // The part under the toggle went out, which proves that Space reached it and did more
            // than leave the focus alone.
            EXPECT_EQ(content->excludedParts(), (Ranges(QList<OnboardingPageRange>{{"a", 10, 19}})));
        } else {
            // Set before the change below, so the ask it leads to takes this reply. The value is
            // present here, as the one row without it goes through the Space branch.
            f.port->setReplies({{*c.newer}});
            // Changes a part in the other file, so the redraw comes from the new preview and not
            // from using the focused control.
            parts->setIncluded(QStringLiteral("b"), 11, 11, false);
            f.answerPreview(2);
            ASSERT_TRUE(processEventsUntil([&] { return content->isCurrent(); }));
        }
        sorvel::testing::settleOrFail();
        QWidget* lands = parts->findChild<QWidget*>(c.lands);
        ASSERT_NE(lands, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), lands)
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        if (qstrcmp(c.on, c.lands) == 0) {
            // A toggle built anew under the same name could be given the focus and pass the check
            // above. Comparing the pointer shows that the control itself was kept.
            EXPECT_EQ(lands, on.data()) << "the control the keyboard was on was made again";
        }
    }
}

// Checks what the card offers in its different settings: which buttons it has, how they are named
// for screen readers, when it fades, and what its sheet holds in onboarding.
TEST_F(CoverageTest, CardButtonsOpacityAndOnboarding)
{
    SheetFixture f;
    OnboardingPlanPreview::Ready noParts = readyOf();
    noParts.files.clear();
    // The button would lead to the parts page, which has nothing to list for this preview.
    EXPECT_FALSE(f.card({noParts, requestOf()}, true)->findChild<SorvelButton*>("coverage.card.action"))
        << "onboarding without parts: no button";
    // Made without a way to dismiss it and with a daily time, so its button reads "Change" and
    // needs the longer accessible name.
    CoverageCard* plain = f.card({readyOf(), requestOf(1.0)}, false, false);
    EXPECT_FALSE(plain->findChild<SorvelButton*>("coverage.card.dismiss"));
    EXPECT_EQ(plain->findChild<SorvelButton*>("coverage.card.action")->accessibleName(), "Change daily study time");
    // At full strength the texts draw with no effect at all.
    const auto opacity = [](CoverageCard* card) {
        auto* dim = qobject_cast<MotionEffect*>(card->findChild<ThemedText*>("coverage.card.title")->parentWidget()->graphicsEffect());
        // No effect means that nothing fades the texts, which counts as full opacity.
        return dim ? dim->opacity() : 1.0;
    };
    EXPECT_DOUBLE_EQ(opacity(plain), 1.0);
    // Filled in by hand because the fixture's helper always makes the request match the preview.
    // This card needs the two to differ.
    CoverageCard::Inputs newer;
    // The card now asks for 2 hours while its preview was made for 1, so the old sentences stay
    // readable at half opacity.
    newer.request = requestOf(2.0);
    newer.loaded = {readyOf(), requestOf(1.0)};
    newer.onDismiss = [] {};
    auto* waiting = new CoverageCard(std::move(newer), &f.host);
    EXPECT_DOUBLE_EQ(opacity(waiting), 0.5);
    EXPECT_EQ(waiting->findChild<SorvelButton*>("coverage.card.dismiss")->accessibleName(), "Dismiss daily study time card");

    // Onboarding: the sheet is the parts page alone, with Cancel.
    CoverageCard* onboarding = f.card({readyOf(), requestOf()}, true);
    onboarding->openSheet();
    DailyStudyTimeSheet* content = SheetFixture::content(onboarding->sheet());
    EXPECT_FALSE(content->findChild<QWidget*>("coverage.daily"));
    EXPECT_TRUE(content->findChild<SorvelButton*>("coverage.parts.cancel"));
    SorvelSheetHost::containing(onboarding->sheet())->dismiss();
}

// Whether the card was shown is known from two places: a local preference and the marks kept by
// the repository. Either one is enough.
TEST_F(CoverageTest, WhetherTheCardWasShown)
{
    QTemporaryDir folder;
    const UserDefaultsStore preferences(folder.filePath("prefs.json"));
    const auto clock = std::make_shared<ManualClock>();
    PreviewPort port(clock);
    EXPECT_FALSE(CoverageCard::hasBeenShown("s", port, preferences));
    // The mark's key is the given id behind "coverageCard:", while the local preference uses its
    // own prefix, "coverageCardShown.".
    port.setMarks({{"coverageCard:s", 1}}, false);
    EXPECT_TRUE(CoverageCard::hasBeenShown("s", port, preferences));
    port.setMarks({}, true);
    // A failure leans towards hiding the card, so a learner who has already seen it does not get
    // it again because of a network error.
    EXPECT_TRUE(CoverageCard::hasBeenShown("s", port, preferences)) << "a failed read counts as shown";
    port.setMarks({}, false);
    // Taken before the mark is set, so neither setting it nor asking afterwards may read the marks
    // from the repository.
    const int reads = port.markReads();
    CoverageCard::markShown("t", port, preferences);
    EXPECT_TRUE(preferences.boolValue(PreferenceKey{"coverageCardShown.t"}));
    EXPECT_TRUE(CoverageCard::hasBeenShown("t", port, preferences));
    EXPECT_EQ(port.markReads(), reads) << "the preference answers without the server";
}

} // namespace
} // namespace sorvel
