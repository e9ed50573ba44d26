/*
 * Checks how the subject's flashcards tab turns plan tasks and payloads into screens.
 * nextTaskSelection() is tested as a plain function from a task to a tab and a payload, without a
 * session. The other tests build the tab with open(), which records consumed payloads and selected
 * tabs in the fixture's fields, and then look at whether a reviewer lies over the tab's root.
 */
#include "SorvelAppShared/SessionFixture.h"
#include "SorvelAppShared/TabHosts/FlashcardsTabView.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"

#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// A task gets a launcher as soon as either a launcher text or a page is given, and the launcher
// then carries the file hash too. With neither, as for someday_kind below, it has none, and the
// expected payload is absent.
SubjectPlanTask task(const QString& kind, const QString& launcher = {}, std::optional<qint64> page = std::nullopt)
{
    SubjectPlanTask result;
    result.id = QStringLiteral("t1");
    result.kind = PlanTaskKind::fromRawText(kind);
    result.observedProgressResetGeneration = 3;
    if (!launcher.isEmpty() || page)
        result.launcher = SubjectPlanTaskLauncher{launcher, QStringLiteral("hash"), page};
    return result;
}

class FlashcardsTabTest : public SessionFixture {
protected:
    std::unique_ptr<FlashcardsTabView> open(std::optional<SubjectTabPayload> payload)
    {
        // The payload test calls open() once for each case; the session is started by the first
        // call and shared by the others.
        if (!environment) {
            start();
            session->enterDemoMode();
        }
        const std::shared_ptr<SessionScope> scope = environment->sessionScope();
        SubjectFlashcardsTabContext context;
        context.setId = QStringLiteral("demo-set");
        context.payload = std::move(payload);
        context.onConsumePayload = [this] { ++consumed; };
        context.onSelectTab = [this](SubjectTab tab, const std::optional<SubjectTabPayload>& payload) {
            selected << std::pair{tab, payload};
        };
        auto tab = std::make_unique<FlashcardsTabView>(context, scope->featureDependencyFactory()->makeFlashcardsDependencies(),
                                                       scope->featureDependencyFactory()->makePlanDependencies());
        tab->resize(900, 700);
        tab->show();
        return tab;
    }

    int consumed = 0;
    QList<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selected;
};

} // namespace

TEST(FlashcardsTab, TheNextPlanTaskOpensTheTabThatStartsIt)
{
    SubjectTabPayload planned;
    planned.planTaskId = QStringLiteral("t1");
    planned.observedProgressResetGeneration = 3;
    planned.fileHash = QStringLiteral("hash");
    planned.page = 5;
    SubjectTabPayload pdf;
    pdf.fileHash = QStringLiteral("hash");
    pdf.page = 1;
    pdf.open = SubjectOpenTarget::pdf;
    struct Case {
        SubjectPlanTask task;
        SubjectTab tab;
        std::optional<SubjectTabPayload> payload;
    };
    // The launcher's page counts from 0 and the payload's from 1: page 4 becomes 5 in planned, and
    // page 0 becomes 1 in pdf. Kind and launcher decide together, as open_document leads a
    // read_section to home but a quiz to the documents, and practice_set goes to the quizzes or
    // the chat by its launcher. The launcher "Chat" counts in spite of its capital, and an unknown
    // kind falls back to home with no payload.
    const QList<Case> cases{
        {task("read_section", "open_document", 4), SubjectTab::home, planned},
        {task("quiz", "open_document", 0), SubjectTab::documents, pdf},
        {task("practice_set", "generate_quiz", 4), SubjectTab::quizzes, planned},
        {task("thinking_check", "chat", 4), SubjectTab::quizzes, planned},
        {task("review_flashcards", {}, 4), SubjectTab::flashcards, planned},
        {task("practice_set", "open_pelorn_prompt", 4), SubjectTab::chat, planned},
        {task("chat_reflection", "Chat", 4), SubjectTab::chat, planned},
        {task("someday_kind"), SubjectTab::home, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto [tab, payload] = FlashcardsTabView::nextTaskSelection(c.task);
        EXPECT_EQ(tab, c.tab) << c.task.kind.raw.toStdString();
        EXPECT_EQ(payload, c.payload) << c.task.kind.raw.toStdString();
    }
}

TEST_F(FlashcardsTabTest, TheReviewIsPushedOverTheRootAndPoppedWhenItCloses)
{
    const auto tab = open(std::nullopt);
    EXPECT_EQ(tab->reviewer(), nullptr);
    auto* review = tab->findChild<SorvelButton*>("flashcards.review");
    ASSERT_NE(review, nullptr);
    QTest::mouseClick(review, Qt::LeftButton, {}, review->rect().center());
    FlashcardReviewerView* reviewer = tab->reviewer();
    ASSERT_NE(reviewer, nullptr);
    EXPECT_TRUE(reviewer->isVisible());
    // The root's button has to be hidden while the reviewer is up, and visible again once it has
    // gone, so the root is kept and not rebuilt.
    EXPECT_FALSE(review->isVisible());

    auto* back = reviewer->findChild<SorvelButton*>("flashcards.reviewer.back");
    ASSERT_NE(back, nullptr);
    // A click on a disabled button does nothing, so the test waits until the back button can take
    // it.
    ASSERT_TRUE(processEventsUntil([&] { return back->isEnabled(); }));
    QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
    ASSERT_TRUE(processEventsUntil([&] { return tab->reviewer() == nullptr; }));
    EXPECT_TRUE(review->isVisible());
    EXPECT_TRUE(selected.isEmpty()) << "leaving by the back button selects no other place";
}

TEST_F(FlashcardsTabTest, APayloadOpensTheReviewerOnlyWhenItAsksForOne)
{
    struct Case {
        std::optional<bool> review;
        std::optional<QString> planTaskId;
        bool opens;
    };
    // A plan task id asks for the reviewer when something is left of it after trimming: "  t9 \n"
    // does, " \n" does not. review set to true opens it as well.
    const QList<Case> cases{
        {true, QStringLiteral("ignored"), true},
        {std::nullopt, QStringLiteral("  t9 \n"), true},
        {false, QStringLiteral(" \n"), false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture and would otherwise carry over from one case to the
        // next.
        consumed = 0;
        SubjectTabPayload payload;
        payload.review = c.review;
        payload.planTaskId = c.planTaskId;
        const auto tab = open(payload);
        EXPECT_EQ(tab->reviewer() != nullptr, c.opens) << c.planTaskId.value_or("-").toStdString();
        // A payload is consumed exactly once when it opens the reviewer, and left alone when it
        // does not.
        EXPECT_EQ(consumed, c.opens ? 1 : 0);
    }
}
