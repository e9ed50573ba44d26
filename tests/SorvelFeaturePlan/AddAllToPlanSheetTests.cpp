/*
 * Drives the sheet that adds a set's files to the plan, and the undo toast that follows it, on a
 * real model whose coverage read and repository calls wait at gates. The fixture owns the clock,
 * the gates and the model; a test opens the model, builds the sheet on it and then sends an answer
 * through a gate. Answers don't take effect inside the send, so tests run the event loop until the
 * model reports the change before they look at it.
 */
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanSheet.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeaturePlan/StatusCardFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using testing::processEventsUntil;

SetFile file(const char* id, bool bank)
{
    SetFile f;
    f.id = QString::fromUtf8(id);
    if (bank)
        f.isQuestionBank = true;
    return f;
}

// Every opened file starts with this same schedule, so files differ only in their id and in
// whether they are a question bank.
SetFileSchedule library()
{
    SetFileSchedule schedule;
    schedule.sourceId = QStringLiteral("src");
    schedule.isStudyEligible = false;
    schedule.role = QStringLiteral("library");
    return schedule;
}

// Whether `root` shows a widget of that name (it and what holds it up to `root` not hidden).
bool shows(QWidget& root, const QString& name)
{
    // The tests don't show the sheet on screen, where isVisible() would be false for all of its
    // children. isVisibleTo() asks only whether something between the widget and the root is
    // hidden.
    for (const QWidget* widget : root.findChildren<QWidget*>(name))
        if (widget->isVisibleTo(&root))
            return true;
    return false;
}

// The texts `root` shows.
QStringList texts(const QWidget* root)
{
    QStringList shown;
    for (const ThemedText* text : root->findChildren<ThemedText*>())
        if (text->isVisibleTo(root))
            shown.append(text->text());
    return shown;
}

struct SheetFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<testing::GatedDocumentsRepository> repository = std::make_shared<testing::GatedDocumentsRepository>();
    testing::AnswerGate<CoverageUnitsResponse> units;
    // The coverage read waits on the gate above, so the model stays in its checking state until a
    // test sends units. The gate is declared before the model that captures it and so outlives it.
    // The fixed seed keeps random choices the same on each run.
    AddAllToPlanModel model{QStringLiteral("set"), repository, [this] { return units.take(); }, clock,
                            std::make_shared<SeededRandom>(3)};

    // Each flag makes one file, named by its position: {false, false, true} gives "0", "1" and
    // "2", with "2" the bank. The schedules use the same ids as keys.
    void open(QList<bool> banks)
    {
        QList<SetFile> files;
        QMap<QString, SetFileSchedule> schedules;
        for (int i = 0; i < banks.size(); ++i) {
            const QByteArray id = QByteArray::number(i);
            files.append(file(id.constData(), banks[i]));
            schedules.insert(QString::fromLatin1(id), library());
        }
        model.open(files, schedules);
    }
};

TEST_F(SheetFixture, WhileCheckingTheTitleCountsAndOnlyCancelWorks)
{
    open({false, false, true});
    AddAllToPlanSheet sheet(&model);
    // Banks count as documents in the title: two plain files and one bank make 3.
    EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("Add 3 documents to your plan")));
    EXPECT_TRUE(shows(sheet, QStringLiteral("plan.addAllToPlan.checking")));
    EXPECT_FALSE(shows(sheet, QStringLiteral("plan.addAllToPlan.rows")));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.cancelButton()->click();
    EXPECT_FALSE(model.isPresented());
    // Nothing was sent through the gate, so cancelling has to end the running check as well as
    // close the sheet.
    EXPECT_FALSE(model.checking());
}

TEST_F(SheetFixture, ClassRowsShowOnlyTheClassesPresent)
{
    const struct {
        const char* name;
        QList<bool> banks;
        bool checklist;
        bool book;
    } cases[] = {{"only banks", {true, true}, true, false}, {"no banks", {false}, false, true}, {"both", {true, false}, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.banks);
        AddAllToPlanSheet sheet(&model);
        units.send({});
        ASSERT_TRUE(processEventsUntil([&] { return !model.checking(); }));
        EXPECT_FALSE(shows(sheet, QStringLiteral("plan.addAllToPlan.checking")));
        auto* rows = sheet.findChild<QWidget*>(QStringLiteral("plan.addAllToPlan.rows"));
        ASSERT_TRUE(rows && rows->isVisibleTo(&sheet));
        // The search starts at the rows widget, so a widget of the same name elsewhere in the
        // sheet can't satisfy it.
        EXPECT_EQ(shows(*rows, QStringLiteral("checklist")), c.checklist);
        EXPECT_EQ(shows(*rows, QStringLiteral("book")), c.book);
        EXPECT_TRUE(sheet.confirmButton()->isEnabled());
        // The three cases share one model, so each closes it before the next opens it with other
        // files.
        model.close();
    }
}

TEST_F(SheetFixture, AddAllThenUndoWithinSixSeconds)
{
    open({false, true});
    AddAllToPlanSheet sheet(&model);
    units.send({});
    ASSERT_TRUE(processEventsUntil([&] { return !model.checking(); }));
    EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("1 question bank")));
    EXPECT_TRUE(texts(&sheet).contains(QStringLiteral("Practiced as a question set.")));

    sheet.confirmButton()->click();
    // Disabled as soon as the add is sent, so a second click can't send it again.
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    EXPECT_TRUE(sheet.findChild<QWidget*>(QStringLiteral("plan.addAllToPlan.saving")));
    AddedPlanRows answer;
    answer.rows = {{.sourceId = "a", .role = "primary_reading"}, {.sourceId = "b", .role = "practice"}};
    repository->adds.send(answer);
    ASSERT_TRUE(processEventsUntil([&] { return model.undo().has_value(); }));
    EXPECT_FALSE(model.isPresented());

    // The host shows the toast while the offer lasts; 5 s later it is still there.
    model.undoShown();
    // The clock may only move once the offer's timer is asleep on it; a sleep begun after the
    // advance would miss those 5 seconds.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(5s);
    // Lets pending work run, so an offer that ended too early would be gone before the next line
    // looks.
    sorvel::testing::settleOrFail();
    ASSERT_TRUE(model.undo());
    int undos = 0;
    // The sending flag is handed over at construction, which is why the sending look is tested on
    // a second toast further down.
    AddAllToPlanUndoToast toast(*model.undo(), model.undoSending(), [&] {
        ++undos;
        model.undoAdd();
    });
    EXPECT_TRUE(texts(&toast).contains(QStringLiteral("2 documents added to your plan.")));
    toast.undoButton()->click();
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(model.undoSending());

    // While the undo is sent the toast shows a spinner and no button.
    AddAllToPlanUndoToast sending(*model.undo(), model.undoSending(), [] {});
    EXPECT_FALSE(sending.undoButton());
    EXPECT_TRUE(sending.findChild<QWidget*>(QStringLiteral("plan.addAllToPlan.undoSending")));

    repository->undos.send(QMap<QString, SetFileSchedule>{});
    ASSERT_TRUE(processEventsUntil([&] { return !model.undo(); }));
    // The plan changed twice here, once by the add and once by its undo.
    EXPECT_EQ(model.refreshRevision(), 2);
}

} // namespace
} // namespace sorvel
