/*
 * Drives the daily time form and its sheet against a fake repository. A budget in minutes is read
 * from the repository into the form, shown as a choice in the control, and on saving is rounded to
 * a quarter hour and sent back. Reads and saves end asynchronously, so tests wait on a condition
 * while events are processed. The fake is set up before the sheet is shown, because showing it
 * leads to the read. Two tests drive the form without a sheet, where the order of reads or a null
 * repository is the point.
 */
#include "DashboardFakes.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/DailyStudyTimeControl.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossForm.h"
#include "SorvelFeatureDashboard/DailyTime/DailyTimeAcrossSheet.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

// The daily time across subjects: the sheet's read, what the control shows for the account's time,
// when Save may be pressed, what it sends, and the sheet around the form.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Each budget read waits until the test answers it, so reads can end in any order.
class GatedBudget final : public OnboardingRepository {
public:
    OnboardingResponse fetchOnboarding() override { return {}; }
    OnboardingResponse submitOnboarding(const OnboardingAnswers&, const std::optional<OnboardingTutor>&) override
    {
        return {};
    }
    // Blocks the calling read until the test releases its gate, so a load stays under way for as
    // long as the test wants.
    std::optional<qint64> fetchStudyBudget() override { return reads.wait(); }

    // Gates are numbered from 0 in the order the reads started: let(1, 45) answers the second read
    // with 45 minutes.
    Gates<std::optional<qint64>> reads;
};

class DailyTimeSheet : public ::testing::Test {
protected:
    DashboardFakes f;

    // Returns once the read has ended, whether it loaded or failed, so tests of a failed read can
    // use it too. Set the fake's budget or failure flags before calling it.
    std::unique_ptr<DailyTimeAcrossSheet> show(std::function<void()> onSaved = {})
    {
        auto sheet = std::make_unique<DailyTimeAcrossSheet>(new DailyTimeAcrossForm(f.onboarding), std::move(onSaved));
        sheet->resize(520, 600);
        sheet->show();
        EXPECT_TRUE(processEventsUntil([&] { return sheet->form()->read() != DailyTimeAcrossForm::Read::loading; }));
        return sheet;
    }

    // Text of the selected segment, or "none" when the picker's index is negative, which keeps the
    // lookup from going out of range.
    static QString shownChoice(DailyTimeAcrossSheet& sheet)
    {
        const int index = sheet.control()->picker()->selectedIndex();
        return index < 0 ? QStringLiteral("none") : sheet.control()->picker()->segments().at(index)->text();
    }
};

struct AccountCase {
    const char* name;
    // Minutes held by the account; nullopt means it has no daily time yet.
    std::optional<qint64> budget;
    const char* shown;
    bool saveEnabled;
};

// Takes WithParamInterface rather than TestWithParam because DailyTimeSheet already derives from
// ::testing::Test, and a second Test base would be ambiguous.
class AccountTime : public DailyTimeSheet, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountTime, ShowsInTheControlAndDecidesSave)
{
    const AccountCase& c = GetParam();
    f.onboarding->budget = c.budget;
    const auto sheet = show();
    EXPECT_EQ(shownChoice(*sheet), QString::fromLatin1(c.shown));
    EXPECT_EQ(sheet->findChild<SorvelButton*>("dashboard.todayBudget.save")->isEnabled(), c.saveEnabled);
}

// 90 minutes matches the "1.5 hr" segment and can be saved unchanged. 20 and 500 still select
// "Custom", but Save stays off for them, as it does with no time at all.
INSTANTIATE_TEST_SUITE_P(Cases, AccountTime,
                         ::testing::Values(AccountCase{"none", std::nullopt, "none", false},
                                           AccountCase{"ninety minutes", 90, "1.5 hr", true},
                                           AccountCase{"twenty minutes", 20, "Custom", false},
                                           AccountCase{"five hundred minutes", 500, "Custom", false}),
                         CaseName{});

struct SentCase {
    const char* name;
    qint64 effective;
    qint64 sent;
};

class SentMinutes : public ::testing::TestWithParam<SentCase> {};

TEST_P(SentMinutes, RoundToQuarterHoursWithinTheDay)
{
    EXPECT_EQ(DailyTimeAcrossForm::sentMinutes(GetParam().effective), GetParam().sent);
}

// Rounding goes to the nearest multiple of 15: 100 / 15 is about 6.7, so 7 quarters or 105, while
// 97 / 15 is about 6.5 but just under the half, so 6 quarters or 90. 38 lies just past the
// midpoint 37.5 and goes up to 45.
INSTANTIATE_TEST_SUITE_P(Cases, SentMinutes,
                         ::testing::Values(SentCase{"a hundred", 100, 105}, SentCase{"ninety seven", 97, 90},
                                           SentCase{"thirty one", 31, 30}, SentCase{"half a quarter up", 38, 45},
                                           SentCase{"the most", 480, 480}),
                         CaseName{});

TEST_F(DailyTimeSheet, SavingTheAccountsTimeSendsItRoundedAndCallsBack)
{
    f.onboarding->budget = 100;
    int saved = 0;
    const auto sheet = show([&] { ++saved; });
    // Empties the fake's record, so the comparison below covers the save alone.
    f.onboarding->takeCalls();
    QTest::mouseClick(sheet->findChild<SorvelButton*>("dashboard.todayBudget.save"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return saved == 1; }));
    EXPECT_EQ(f.onboarding->takeCalls(), QStringList{"save 105"});
}

// Escape over a time picked and not saved asks first (Keep Editing keeps it, Discard closes the
// sheet unsaved); the account's own time, or the same one picked again, closes at once.
TEST_F(DailyTimeSheet, EscapeOverATimeNotSavedAsksFirst)
{
    // With 60 minutes on the account, segment 1 ("1 hr") repeats the saved time and segment 0 ("30
    // min") differs from it. What counts is the difference from the saved time, not whether a
    // segment was clicked.
    struct Case {
        const char* name;
        int segment; // -1: none picked
        bool asks;
    };
    f.onboarding->budget = 60;
    for (const Case& c : {Case{"nothing picked", -1, false}, Case{"the account's time again", 1, false},
                          Case{"another time", 0, true}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(520, 700);
        window.show();
        auto* sheet = new DailyTimeAcrossSheet(new DailyTimeAcrossForm(f.onboarding), {});
        // A QPointer, since the host may be deleted once dismissed; the waits below take either a
        // null host or a dismissing one as closed.
        QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, sheet);
        ASSERT_TRUE(processEventsUntil([&] { return sheet->form()->read() == DailyTimeAcrossForm::Read::loaded; }));
        ASSERT_EQ(shownChoice(*sheet), "1 hr");
        if (c.segment >= 0)
            QTest::mouseClick(sheet->control()->picker()->segments().at(c.segment), Qt::LeftButton);
        // Looks the question up afresh each time, because it is created and deleted during the
        // case and a kept pointer would dangle.
        const auto question = [&] { return window.findChild<QWidget*>("dashboard.todayBudget.discardChanges"); };
        f.onboarding->takeCalls();
        QTest::keyClick(host, Qt::Key_Escape);
        if (!c.asks) {
            ASSERT_TRUE(processEventsUntil([&] { return !host || host->isDismissing(); })) << "the sheet stayed";
            EXPECT_EQ(question(), nullptr);
            continue;
        }
        ASSERT_TRUE(processEventsUntil([&] { return question() != nullptr; })) << "left without asking";
        QTest::mouseClick(window.findChild<QAbstractButton*>("dashboard.todayBudget.discardChanges.cancel"), Qt::LeftButton);
        // Gone for good (a sheet over the window waits for the one before it to be deleted).
        ASSERT_TRUE(processEventsUntil([&] {
            // Processing events does not by itself deliver deleteLater() requests made outside a
            // running event loop, so they are sent explicitly; otherwise the question could still
            // be found.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return question() == nullptr;
        }));
        ASSERT_TRUE(host && !host->isDismissing()) << "Keep Editing closed the sheet";
        EXPECT_EQ(shownChoice(*sheet), "30 min") << "Keep Editing dropped the pick";
        // The pick is still unsaved after Keep Editing, so a second Escape has to ask again.
        QTest::keyClick(host, Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([&] {
            auto* discard = window.findChild<QAbstractButton*>("dashboard.todayBudget.discardChanges.confirm");
            return discard && discard->isVisible();
        }));
        QTest::mouseClick(window.findChild<QAbstractButton*>("dashboard.todayBudget.discardChanges.confirm"), Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return !host || host->isDismissing(); })) << "Discard kept the sheet";
        EXPECT_EQ(f.onboarding->takeCalls(), QStringList{}) << "Discard saved";
    }
}

TEST_F(DailyTimeSheet, AFailedReadStillLetsTheLearnerPickAndSave)
{
    f.onboarding->failsBudgetRead = true;
    const auto sheet = show();
    EXPECT_TRUE(sheet->findChild<QWidget*>("dashboard.todayBudget.loadFailed")->isVisible());
    EXPECT_TRUE(sheet->findChild<QWidget*>("dashboard.todayBudget.field")->isVisible());
    auto* save = sheet->findChild<SorvelButton*>("dashboard.todayBudget.save");
    // With neither an account time nor a pick there is nothing to send, so Save is off until a
    // segment is chosen.
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(sheet->control()->picker()->segments().at(1), Qt::LeftButton); // 1 hr
    EXPECT_TRUE(save->isEnabled());
    f.onboarding->takeCalls();
    sheet->form()->save({});
    // saving() is already true when save() returns, so waiting for false waits for the save's end.
    // The empty callback passed above is allowed.
    ASSERT_TRUE(processEventsUntil([&] { return !sheet->form()->saving(); }));
    EXPECT_EQ(f.onboarding->takeCalls(), QStringList{"save 60"});
}

TEST_F(DailyTimeSheet, AFailedSaveSaysSoUntilTheNextPick)
{
    auto announcer = std::make_shared<RecordingAnnouncer>();
    // Installed before the save so the failure message is recorded, and set back to null at the
    // end so that later tests do not announce into this recorder.
    Announcer::setShared(announcer);
    f.onboarding->budget = 90;
    f.onboarding->failsSave = true;
    bool saved = false;
    const auto sheet = show([&] { saved = true; });
    QTest::mouseClick(sheet->findChild<SorvelButton*>("dashboard.todayBudget.save"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->form()->saveFailed(); }));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(sheet->findChild<QWidget*>("dashboard.todayBudget.saveFailed")->isVisible());
    EXPECT_EQ(announcer->announcements, QStringList{"Couldn't save your daily time. Try again."});
    EXPECT_TRUE(sheet->findChild<SorvelButton*>("dashboard.todayBudget.save")->isEnabled()) << "the pick is kept";
    sheet->form()->setHours(2.0);
    EXPECT_FALSE(sheet->findChild<QWidget*>("dashboard.todayBudget.saveFailed")->isVisible());
    Announcer::setShared(nullptr);
}

TEST(DailyTimeAcrossForm, TheNewerReadWinsAndAPickSurvivesReads)
{
    auto budget = std::make_shared<GatedBudget>();
    DailyTimeAcrossForm form(budget);
    form.load();
    // Waiting for the first read to start before loading again fixes the numbering: gate 0 is the
    // older read, gate 1 the newer.
    ASSERT_TRUE(processEventsUntil([&] { return budget->reads.started() == 1; }));
    form.load();
    ASSERT_TRUE(processEventsUntil([&] { return budget->reads.started() == 2; }));
    budget->reads.let(1, 45);
    ASSERT_TRUE(processEventsUntil([&] { return form.read() == DailyTimeAcrossForm::Read::loaded; }));
    form.setHours(1.25);
    budget->reads.let(0, 120);
    // Nothing should change when the older read ends, so there is no condition to wait for;
    // settling gives its 120 the chance to arrive wrongly.
    settleOrFail();
    EXPECT_EQ(form.saved(), 45) << "the older read ended last and is dropped";
    // The pick takes precedence over the saved 45: 1.25 hours is 75 minutes.
    EXPECT_EQ(form.effectiveMinutes(), 75);
}

TEST(DailyTimeAcrossForm, WithoutARepositoryTheReadFailsAndNothingSaves)
{
    DailyTimeAcrossForm form(nullptr);
    form.load();
    EXPECT_EQ(form.read(), DailyTimeAcrossForm::Read::failed);
    form.setHours(1.0);
    // Starts empty to tell a callback given false from one never called. No events are processed
    // here, so both load() and save() must finish within the call when the repository is null.
    std::optional<bool> stored;
    form.save([&](bool result) { stored = result; });
    EXPECT_EQ(stored, false);
    EXPECT_FALSE(form.saving());
    EXPECT_FALSE(form.saveFailed());
}

TEST_F(DailyTimeSheet, ASaveUnderWayOutlivesACancelledSheet)
{
    f.onboarding->budget = 60;
    int saved = 0;
    auto sheet = show([&] { ++saved; });
    QPointer<DailyTimeAcrossForm> form = sheet->form();
    std::unique_lock held(f.onboarding->mutex); // the save waits on the repository
    QTest::mouseClick(sheet->findChild<SorvelButton*>("dashboard.todayBudget.save"), Qt::LeftButton);
    ASSERT_TRUE(form->saving());
    // Destroys the sheet in mid-save. The form must outlive it, and the callback must not depend
    // on the sheet, since it runs after the sheet is gone.
    sheet.reset();
    settleOrFail(Settling::Held::work);
    EXPECT_TRUE(form) << "kept until the save ends";
    // Lets the save finish; only then may the form delete itself, which the QPointer shows by
    // turning null.
    held.unlock();
    ASSERT_TRUE(processEventsUntil([&] { return form.isNull(); }));
    EXPECT_EQ(saved, 1) << "the dashboard still hears of the new time";
}

} // namespace
