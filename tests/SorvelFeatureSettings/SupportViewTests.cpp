/*
 * Drives a real SupportView over a SupportViewModel whose repository is a fake that the tests
 * rewrite between reads. A test sets what the next read returns, or makes it fail, moves the
 * manual clock on by 3s or clicks Try again, and waits for the fake's read total before it looks
 * widgets up by object name. The read total ties the steps together: it grows with each fetch,
 * failed ones included, so every wait names the total it expects. Keyboard tests also activate the
 * window, since Qt reports a focus widget just for the active window.
 */
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureSettings/Support/SupportMessageRow.h"
#include "SorvelFeatureSettings/Support/SupportView.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <QScopeGuard>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Reads are answered from a snapshot the test can swap at any time. The mutex covers the snapshot,
// the failure sentence and the count together, so a read sees a whole change or none of it.
class ConversationRepository final : public SupportRepository {
public:
    // An empty optional makes the reads that follow fail with the sentence held in failure, until
    // a snapshot is set again.
    void set(std::optional<SupportSnapshot> snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = std::move(snapshot);
    }
    SupportSnapshot fetchThread() override
    {
        std::lock_guard lock(mutex_);
        // Counted before the failure is thrown, so a failed read counts as well and a test can
        // wait for it by number.
        ++reads;
        if (!snapshot_)
            throw SorvelError::validation(failure);
        return *snapshot_;
    }
    SupportSendResult sendMessage(const QString&) override
    {
        // Sending fails whatever the text is; the sentence comes back at the end of the composer's
        // notice in the counter test.
        throw SorvelError::validation(QStringLiteral("Support message send failed."));
    }
    void markRead() override {}
    // What a failed read says.
    void failWith(const QString& message)
    {
        // Both fields change under one lock, so a read cannot fail with the sentence of the
        // failure before.
        std::lock_guard lock(mutex_);
        snapshot_.reset();
        failure = message;
    }
    int readCount()
    {
        std::lock_guard lock(mutex_);
        return reads;
    }

private:
    std::mutex mutex_;
    // Starts with an empty snapshot rather than no value, so a first read succeeds and finds
    // neither a thread nor messages.
    std::optional<SupportSnapshot> snapshot_ = SupportSnapshot{};
    QString failure = QStringLiteral("Support thread read failed.");
    int reads = 0;
};

// The last argument is an offset in seconds from one fixed instant, so small numbers settle which
// message is older and whether a read receipt comes after it.
SupportMessage message(const QString& id, SupportRole role, const QString& text, qint64 second)
{
    return {id, role, QStringLiteral("u"), text, QDateTime::fromSecsSinceEpoch(1'700'000'000 + second, Qt::UTC)};
}

class SupportViewTest : public ::testing::Test {
protected:
    void SetUp() override { ensureCoreApplication(); }

    std::unique_ptr<SupportView> show()
    {
        // The view works on the fixture's model and its callback captures the fixture, so the
        // returned pointer must be gone before the fixture is. A local in the test body meets
        // that.
        auto view = std::make_unique<SupportView>(model, [this] { ++dismissals; });
        view->resize(560, 640);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Waits for a total of reads since the fixture was made, not for that many more. The count
    // goes up inside fetchThread, before the model has the result, so the wait also needs the poll
    // to be out of flight; settling afterwards lets the view catch up with the model.
    bool readsSettled(int count)
    {
        const bool done = processEventsUntil([&] { return repository->readCount() >= count && !model.pollingState().isInFlight; });
        settleOrFail();
        return done;
    }

    // A widget that does not exist counts as not shown, and so does one inside a hidden parent. An
    // expectation of false therefore holds for a part that was removed and for one that was just
    // hidden.
    static bool shown(QWidget* root, const QString& name)
    {
        QWidget* widget = root->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

    // The repository and the clock stand before the model because members are built in the order
    // they are declared, and the model's constructor takes both.
    std::shared_ptr<ConversationRepository> repository = std::make_shared<ConversationRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SupportViewModel model{repository, 60s, 3s, clock};
    int dismissals = 0;
};

} // namespace

TEST_F(SupportViewTest, TheListSaysWhatThereIsBeforeTheFirstMessage)
{
    auto view = show();
    // Showing the view gives the model one host and one viewer; the end of the test checks that
    // hiding it takes both away again.
    EXPECT_EQ(model.hostCount(), 1);
    EXPECT_EQ(model.viewerCount(), 1);
    ASSERT_TRUE(readsSettled(1));
    EXPECT_TRUE(shown(view.get(), "support.empty")) << "no thread, no messages";
    EXPECT_EQ(view->findChild<ThemedText*>("support.presence")->text(), "Offline");

    repository->set(std::nullopt);
    clock->advance(3s);
    ASSERT_TRUE(readsSettled(2));
    ASSERT_TRUE(shown(view.get(), "support.unavailable"));
    auto* retry = view->findChild<SorvelButton*>("support.retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isEnabled());

    SupportSnapshot snapshot;
    snapshot.thread = SupportThread{};
    snapshot.thread->messageCount = 3;
    // The admin last read at second 10, after both of the learner's messages (seconds 1 and 3).
    // Both have been read, yet the name of the last one alone ends in Read.
    snapshot.thread->adminLastReadAt = message("x", SupportRole::user, "", 10).createdAt;
    snapshot.messages = {message("u1", SupportRole::user, "First", 1), message("n1", SupportRole::system, "Thread reopened", 2),
                         message("u2", SupportRole::user, "Second", 3)};
    repository->set(snapshot);
    // The clock stands still here, so the third read can come from nothing but the click.
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    ASSERT_TRUE(readsSettled(3));
    EXPECT_FALSE(shown(view.get(), "support.unavailable"));
    auto* notice = view->findChild<SupportMessageRow*>("support.message.n1");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->accessibleName(), "Support update: Thread reopened");
    EXPECT_EQ(view->findChild<SupportMessageRow*>("support.message.u1")->accessibleName(), "You: First");
    EXPECT_EQ(view->findChild<SupportMessageRow*>("support.message.u2")->accessibleName(), "You: Second, Read");

    // A failed read above loaded messages keeps them, under a callout.
    repository->set(std::nullopt);
    clock->advance(3s);
    ASSERT_TRUE(readsSettled(4));
    EXPECT_TRUE(shown(view.get(), "support.readError"));
    EXPECT_TRUE(shown(view.get(), "support.message.u1"));

    QTest::mouseClick(view->findChild<QWidget*>("support.close"), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);
    // The close callback in this fixture just counts, so the test hides the view itself to see the
    // viewer and the host leave the model.
    view->hide();
    EXPECT_EQ(model.viewerCount(), 0);
    EXPECT_EQ(model.hostCount(), 0);
}

// A message a read no longer lists (the thread gone) takes its row. A message's text takes the
// keyboard by a click only, so the keyboard on a message that goes goes to the draft, and the one on
// a message that stays stays.
// A message's time is the learner's short time of day, written as every other shown time is: in a
// session without a language, with AM or PM as dateAndTime writes it, not the C locale's "22:13:21".
TEST_F(SupportViewTest, AMessagesTimeIsWrittenAsEveryShownTime)
{
    // A default-constructed QLocale is the current default, kept here so the guard can put it back
    // even when an ASSERT leaves the test early. Otherwise the C locale would leak into the tests
    // that run after this one.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    SupportSnapshot snapshot;
    snapshot.thread = SupportThread{};
    snapshot.messages = {message("u1", SupportRole::user, "First", 1)};
    repository->set(snapshot);
    auto view = show();
    ASSERT_TRUE(readsSettled(1));
    auto* row = view->findChild<SupportMessageRow*>("support.message.u1");
    ASSERT_NE(row, nullptr);
    // The time, before the receipt.
    const QString footer = row->findChild<ThemedText*>("support.message.footer")->text().section(QStringLiteral("  "), 0, 0);
    const QDateTime sent = message("u1", SupportRole::user, "", 1).createdAt;
    // The hour depends on the time zone of the machine, so the footer is compared with LocaleText
    // for the system zone and not with fixed words.
    EXPECT_EQ(footer, LocaleText::timeOfDay(sent, QTimeZone::systemTimeZone(), QLocale::c()));
    EXPECT_TRUE(LocaleText::dateAndTime(sent, QTimeZone::systemTimeZone(), QLocale::c()).endsWith(footer));
    EXPECT_TRUE(footer.endsWith("AM") || footer.endsWith("PM")) << footer.toStdString();
}

TEST_F(SupportViewTest, AMessageThatGoesHandsItsKeyboardToTheDraftAndOneThatStaysKeepsIt)
{
    const QList<SupportMessage> all{message("u1", SupportRole::user, "First", 1), message("a1", SupportRole::admin, "Hello", 2),
                                    message("u2", SupportRole::user, "Second", 3)};
    // Without a thread a read's messages replace the ones shown rather than join them.
    SupportSnapshot snapshot;
    snapshot.messages = all;
    repository->set(snapshot);
    auto view = show();
    view->activateWindow();
    // Keeps pace with the repository's total: the first read is 1, and read() raises it before it
    // waits. Four steps with two reads each end at 9.
    int reads = 1;
    ASSERT_TRUE(readsSettled(reads));
    const auto rowOf = [&](const char* id) { return view->findChild<SupportMessageRow*>(QStringLiteral("support.message.") + id); };
    const auto read = [&](QList<SupportMessage> messages) {
        snapshot.messages = std::move(messages);
        repository->set(snapshot);
        clock->advance(3s);
        return readsSettled(++reads);
    };

    // The message whose text has the keyboard, the messages the next read returns, and whether the
    // focused one is still among them.
    struct Step {
        const char* name;
        const char* focused;
        QList<SupportMessage> messages;
        bool stays;
    };
    const QList<Step> steps{
        {"another one goes", "u2", {all[0], all[2]}, true},
        {"the middle one goes", "a1", {all[0], all[2]}, false},
        {"the last one goes", "u2", {all[0], all[1]}, false},
        {"the only one goes", "u1", {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Each step first brings back all three messages, so it does not depend on the one before.
        // The last step starts from u1 alone, which makes u1 the only message that can go. The
        // names are compared as pointers, which works because step refers to an element of the
        // same list.
        ASSERT_TRUE(read(step.name == steps.last().name ? QList<SupportMessage>{all[0]} : all));
        QWidget* row = rowOf(step.focused);
        ASSERT_NE(row, nullptr);
        QWidget* text = row->findChild<QWidget*>("support.message.text");
        text->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(read(step.messages));
        QWidget* focus = QApplication::focusWidget();
        if (step.stays) {
            // The same pointer as before the read shows that the row was kept and not built anew,
            // which would have lost the keyboard.
            EXPECT_EQ(rowOf(step.focused), row) << "a message that stays keeps its row";
            EXPECT_EQ(focus, text);
        } else {
            // findChild finds hidden widgets too, so a null here means the row has left the view
            // and is not merely hidden.
            EXPECT_EQ(rowOf(step.focused), nullptr);
            EXPECT_EQ(focus, view->findChild<QWidget*>("support.draft")) << (focus ? focus->objectName().toStdString() : "nothing");
        }
    }
}

// A failed read offers Try again, in the unavailable state when no message has come and in a
// callout above the messages otherwise. The keyboard on it stays as the read fails again, with the
// same words and with others (the callout's message set in place, the state of another failure in
// the place of the one before), and goes to the draft once a read succeeds and takes it away.
TEST_F(SupportViewTest, TryAgainKeepsTheKeyboardAsTheReadFailsAgainAndHandsItToTheDraftOnceItSucceeds)
{
    struct Case {
        const char* name;
        QList<SupportMessage> messages;
        const char* part;
    };
    const QList<Case> cases{
        {"no message yet", {}, "support.unavailable"},
        {"above the messages", {message("u1", SupportRole::user, "First", 1)}, "support.readError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own repository, model and view, so failures in the first do not
        // lengthen the waits of the second. readsSettled() watches the fixture's own pair and
        // cannot be used here; just the clock is shared.
        auto reads = std::make_shared<ConversationRepository>();
        SupportViewModel conversation{reads, 60s, 3s, clock};
        SupportSnapshot snapshot;
        snapshot.messages = c.messages;
        reads->set(snapshot);
        SupportView view(conversation, [] {});
        view.resize(560, 640);
        view.show();
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        int count = 1;
        // The next poll, however long the wait after failures.
        const auto readAgain = [&] {
            ++count;
            // The wait after a failure can be longer than 3s, so the clock moves on by 3s at each
            // check until the next read has begun. It stops there, so the same read is not
            // followed by another while its result is on the way.
            const bool done = processEventsUntil([&] {
                if (reads->readCount() < count)
                    clock->advance(3s);
                return reads->readCount() >= count && !conversation.pollingState().isInFlight;
            });
            settleOrFail();
            return done;
        };
        // The first read has to arrive before the failure is set; without it the second case would
        // have no messages for the callout to stand above.
        ASSERT_TRUE(processEventsUntil([&] { return reads->readCount() >= 1 && !conversation.pollingState().isInFlight; }));
        reads->failWith(QStringLiteral("The thread could not be read."));
        ASSERT_TRUE(readAgain());
        ASSERT_TRUE(shown(&view, c.part));
        // More than one button can have this name, hidden ones among them, so the visible one is
        // looked for.
        const auto shownRetry = [&]() -> QWidget* {
            for (auto* retry : view.findChildren<SorvelButton*>("support.retry"))
                if (retry->isVisible())
                    return retry;
            return nullptr;
        };
        // A QPointer turns null when its widget is destroyed, so the checks after later reads do
        // not compare with a dangling address.
        const QPointer<QWidget> retry = shownRetry();
        ASSERT_TRUE(retry);
        KeyboardConventions::giveKeyboardWithRing(retry);
        ASSERT_EQ(QApplication::focusWidget(), retry.data());
        {
            SCOPED_TRACE("the same failure");
            ASSERT_TRUE(readAgain());
            EXPECT_EQ(QApplication::focusWidget(), retry.data());
            EXPECT_TRUE(KeyboardConventions::hasRing(retry));
        }
        {
            SCOPED_TRACE("another failure");
            reads->failWith(QStringLiteral("The connection was lost."));
            ASSERT_TRUE(readAgain());
            ASSERT_TRUE(shown(&view, c.part));
            // Looked up again and not compared with retry, because another failure may put a new
            // button in the place of the old one.
            EXPECT_EQ(QApplication::focusWidget(), shownRetry()) << "Try again, in the part in its place";
            EXPECT_TRUE(KeyboardConventions::hasRing(shownRetry())) << "ringed, as the Try again it stands for was";
        }
        {
            SCOPED_TRACE("a read that succeeds");
            snapshot.messages = {message("u1", SupportRole::user, "First", 1), message("u2", SupportRole::user, "Second", 2)};
            reads->set(snapshot);
            ASSERT_TRUE(readAgain());
            EXPECT_FALSE(shown(&view, c.part));
            EXPECT_EQ(QApplication::focusWidget(), view.findChild<QWidget*>("support.draft"));
        }
    }
}

TEST_F(SupportViewTest, TheCounterShowsNearTheLimitAndTheLimitBlocksSending)
{
    auto view = show();
    ASSERT_TRUE(readsSettled(1));
    auto* field = view->findChild<QPlainTextEdit*>("support.draft");
    auto* counter = view->findChild<ThemedText*>("support.counter");
    auto* send = view->findChild<SorvelButton*>("support.send");
    auto* notice = view->findChild<ThemedText*>("support.composer.error");
    struct Case {
        qsizetype length;
        std::optional<QString> counter;
        bool sendable;
    };
    // The lengths stand on both sides of each limit: 3599 hides the counter and 3600 shows it,
    // 4000 can still be sent and 4001 cannot. Past the limit the counter also changes its wording.
    for (const Case& c : {Case{3599, std::nullopt, true}, Case{3600, "3600 of 4000 characters", true},
                          Case{4000, "4000 of 4000 characters", true}, Case{4001, "4001/4000", false}}) {
        field->setPlainText(QString(c.length, 'x'));
        settleOrFail();
        EXPECT_EQ(counter->isVisible(), c.counter.has_value()) << c.length;
        if (c.counter) {
            EXPECT_EQ(counter->text(), *c.counter);
        }
        EXPECT_EQ(send->isEnabled(), c.sendable) << c.length;
        EXPECT_EQ(notice->isVisible(), !c.sendable) << c.length;
    }
    // The field still holds the 4001 characters of the last case.
    EXPECT_EQ(notice->text(), "Too long — 4001 chars (max 4000). Trim it down.");

    // A failed send shows its sentence until the next keystroke.
    field->setPlainText(QStringLiteral("Hello"));
    QTest::mouseClick(send, Qt::LeftButton, {}, send->rect().center());
    // The failure arrives through the model, so the test waits for its error before it reads the
    // notice.
    ASSERT_TRUE(processEventsUntil([&] { return model.sendErrorMessage().has_value(); }));
    settleOrFail();
    // The view's own two sentences come first, then the one thrown by the fake's sendMessage.
    EXPECT_EQ(notice->text(), "The message did not send. Your text is still available. Support message send failed.");
    EXPECT_EQ(field->toPlainText(), "Hello");
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Exclam);
    settleOrFail();
    EXPECT_FALSE(notice->isVisible());
}

// Return adds a line to the message (nothing sends it but the button), and the field grows to show
// every line up to five, then scrolls: the lines typed are always there to read.
TEST_F(SupportViewTest, TheFieldGrowsWithEachLineUpToFive)
{
    auto view = show();
    ASSERT_TRUE(readsSettled(1));
    auto* field = view->findChild<QPlainTextEdit*>("support.draft");
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, field->viewport()->rect().center());
    ASSERT_TRUE(field->hasFocus());
    // Counts whole lines by integer division, after taking the document margin off the top and the
    // bottom. With a margin of 4 and a line spacing of 16, a viewport 60 high shows (60 - 8) / 16
    // = 3 lines.
    const auto wholeLinesShown = [&] {
        return (field->viewport()->height() - 2 * int(field->document()->documentMargin())) / field->fontMetrics().lineSpacing();
    };
    QTest::keyClicks(field, QStringLiteral("Hello team"));
    settleOrFail();
    EXPECT_GE(wholeLinesShown(), 1);
    EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << "one line needs no scrolling";
    // line is the number of lines once Return is pressed. Going to 7 takes the field two lines
    // past its full height.
    for (int line = 2; line <= 7; ++line) {
        SCOPED_TRACE(line);
        QTest::keyClick(field, Qt::Key_Return);
        settleOrFail();
        EXPECT_EQ(model.draft().count(u'\n'), line - 1) << "Return adds a line and sends nothing";
        EXPECT_GE(wholeLinesShown(), std::min(line, 5));
        // Checked before the new line has any text, so the field must have grown at the Return
        // itself and not at the first letter.
        if (line <= 5) {
            EXPECT_EQ(field->verticalScrollBar()->maximum(), 0) << "every line in view";
            EXPECT_EQ(field->verticalScrollBar()->value(), 0);
        }
        QTest::keyClicks(field, QStringLiteral("line %1").arg(line));
        settleOrFail();
        const QRect cursor = field->cursorRect();
        EXPECT_TRUE(field->viewport()->rect().contains(cursor)) << "the line typed in view";
    }
    // Together with the lower bound of five in the loop, this fixes the full height at exactly
    // five whole lines.
    EXPECT_LT(wholeLinesShown(), 6) << "five lines at most, then the field scrolls";
}
