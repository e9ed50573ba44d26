/*
 * Drives the settings screen as a user would, with mouse clicks and key presses found by object
 * name, against fake repositories, and checks what the widgets show. The fixture builds a view
 * over shared fakes and waits until loading has ended and events have settled. A test then changes
 * what a fake answers, or holds a call open to look at the state in between, acts, and waits on a
 * condition before it checks. What the fakes hold must be set before the view reads it, and widget
 * pointers are good only while their view lives.
 */
#include "SettingsFakes.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelBadge.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Settling.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "SorvelFeatureSettings/Support/SupportViewModel.h"
#include "SorvelFeatureSettings/Views/SettingsSecuritySection.h"
#include "SorvelFeatureSettings/Views/SettingsView.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Serves a support snapshot that the test can swap between polls. The mutex covers the snapshot,
// and the counter is atomic, so a fetch may run on another thread than the test that calls
// setUnread or reads the count.
class SnapshotSupportRepository final : public SupportRepository {
public:
    // Starts from an empty snapshot, so nullopt leaves no thread at all. That is a different case
    // from a thread with zero unread messages, and the badge test covers both.
    void setUnread(std::optional<qint64> unread)
    {
        std::lock_guard lock(mutex_);
        snapshot_ = {};
        if (unread) {
            snapshot_.thread = SupportThread{};
            snapshot_.thread->unreadForUser = *unread;
        }
    }
    SupportSnapshot fetchThread() override
    {
        std::lock_guard lock(mutex_);
        // Rises before the snapshot reaches the caller, so a higher count tells that a fetch has
        // begun, not that its result has been taken in.
        ++reads;
        return snapshot_;
    }
    SupportSendResult sendMessage(const QString&) override { return {}; }
    void markRead() override {}
    std::atomic<int> reads{0};

private:
    std::mutex mutex_;
    SupportSnapshot snapshot_;
};

// Draws a black diagonal on white and encodes it as PNG in memory, with no file involved. The
// result is bare Base64; a caller that wants a data URL puts the prefix in front itself.
QString pngDataBase64()
{
    QImage image(21, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int i = 0; i < 21; ++i)
        image.setPixel(i, i, qRgb(0, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

class SettingsViewTest : public ::testing::Test, public SettingsFixture {
protected:
    void SetUp() override { ensureCoreApplication(); }

    // Returns a view ready for input: exposed, done loading and settled. The checks are EXPECT
    // because gtest's ASSERT macros return without a value and so can't stand in a function that
    // returns one.
    std::unique_ptr<SettingsView> show(bool showsSupport = true, std::optional<QString> email = QStringLiteral("ada@example.com"))
    {
        // The sign-out callback captures the fixture, not the view, so it can still count after
        // the view is destroyed.
        auto view = std::make_unique<SettingsView>(dependencies(false, std::move(email)), support, showsSupport, [this] { ++signOuts; });
        // click() doesn't scroll, so the window is made tall enough to lay out controls far down
        // the column. The test about scrolling builds its own window, 600 high.
        view->resize(800, 2600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_TRUE(processEventsUntil([&] { return !view->viewModel().screenState().isLoading; }));
        settleOrFail();
        return view;
    }

    // Searches all descendants by object name. A miss records a failure but still returns null, so
    // a caller that goes on to use the pointer needs its own ASSERT. Where a widget is expected to
    // be absent, the tests call findChild directly, since this helper would fail them.
    template <class T = QWidget>
    static T* find(QWidget* root, const QString& name)
    {
        T* widget = root->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    // An ASSERT in here leaves only this helper: the calling test is marked as failed but carries
    // on with its next line.
    static void click(QWidget* root, const QString& name)
    {
        QWidget* widget = find(root, name);
        ASSERT_NE(widget, nullptr);
        // Checked first because a click on a hidden or disabled button would do nothing, and the
        // test would then fail later with a less telling message.
        ASSERT_TRUE(widget->isVisible() && widget->isEnabled()) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        settleOrFail();
    }

    // Collects the texts in the order findChildren gives them. The tests read the first one as the
    // device name, so a label placed ahead of it in the row would break them.
    static QStringList rowTexts(QWidget* row)
    {
        QStringList texts;
        // Visibility is asked relative to the row, so a text hidden inside the row is left out
        // while the state of the row's own parents plays no part.
        for (ThemedText* text : row->findChildren<ThemedText*>())
            if (text->isVisibleTo(row))
                texts << text->text();
        return texts;
    }

    std::shared_ptr<SnapshotSupportRepository> supportRepository = std::make_shared<SnapshotSupportRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built from the repository and the clock, so it must stay declared below them: members are
    // initialised in order of declaration. The badge test advances the clock by the same 60s to
    // bring on the next fetch.
    SupportViewModel support{supportRepository, 60s, 3s, clock};
    int signOuts = 0;
};

} // namespace

// Each case sets the unread count, moves the manual clock on and waits for the poll this causes,
// so no real minute passes.
TEST_F(SettingsViewTest, TheSupportCardCountsUnreadMessagesUpToNinetyNine)
{
    struct Case {
        std::optional<qint64> unread;
        std::optional<QString> badge;
    };
    auto view = show();
    int reads = supportRepository->reads;
    // The cases sit on the edges: no thread, 0 and -1 hide the badge, 1 is the first count shown,
    // 99 is the last one written out and 100 the first to read "99+".
    for (const Case& c : {Case{std::nullopt, std::nullopt}, Case{0, std::nullopt}, Case{-1, std::nullopt}, Case{1, "1"},
                          Case{99, "99"}, Case{100, "99+"}, Case{250, "99+"}}) {
        supportRepository->setUnread(c.unread);
        clock->advance(60s);
        // Both halves are needed. The count rises while the fetch is still running, and "not in
        // flight" alone would also hold before the new poll has begun.
        ASSERT_TRUE(processEventsUntil([&] { return supportRepository->reads > reads && !support.pollingState().isInFlight; }));
        // Moves the baseline on. Otherwise the read made for this case would satisfy the next
        // case's wait at once, and the old badge would be checked.
        reads = supportRepository->reads;
        settleOrFail();
        auto* badge = find<SorvelBadge>(view.get(), "settings.supportBadge");
        ASSERT_NE(badge, nullptr);
        // The badge stays in the widget tree when there is nothing to count, so its visibility is
        // checked, not its existence. In the failure message -100 marks the case without a thread,
        // as -1 is a case of its own.
        EXPECT_EQ(badge->isVisible(), c.badge.has_value()) << c.unread.value_or(-100);
        if (c.badge) {
            EXPECT_EQ(badge->text(), *c.badge);
        }
    }
    EXPECT_EQ(support.hostCount(), 1) << "the screen is a host while shown";
    // Hiding is enough to give up the host; the view still exists when the count is read.
    view->hide();
    EXPECT_EQ(support.hostCount(), 0);
}

TEST_F(SettingsViewTest, WithoutSupportThereIsNoCardAndNoHost)
{
    // No email is given either, so the account row has to fall back to "-" while the user id is
    // still shown.
    auto view = show(false, std::nullopt);
    EXPECT_EQ(view->findChild<QWidget*>("settings.support"), nullptr);
    EXPECT_EQ(support.hostCount(), 0);
    EXPECT_EQ(find<ThemedText>(view.get(), "settings.account.email")->text(), "-");
    EXPECT_EQ(find<ThemedText>(view.get(), "settings.account.uid")->text(), "uid-1");
}

TEST_F(SettingsViewTest, SessionRowsNameTheDeviceAndOfferRevokeExceptForThisOne)
{
    // Filled in directly because no view is reading yet. Once a view may be loading, the list is
    // replaced through setSessions instead.
    account->sessions = {FakeAccountRepository::session("s1", true), FakeAccountRepository::session("s2", false, QString()),
                         FakeAccountRepository::session("s3", false)};
    account->sessions[1].platform = QStringLiteral("Linux");
    account->sessions[1].userAgent = QStringLiteral("Sorvel/1.0");
    account->sessions[1].lastSeenAt = QStringLiteral("2026-03-05T14:07:09.250Z");
    account->sessions[1].timezone = QStringLiteral("Europe/Paris");
    account->sessions[2].lastSeenAt = QStringLiteral("2026-03-05");
    account->sessions[2].timezone = QString();
    auto view = show();

    QWidget* current = find(view.get(), "settings.session.s1");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(rowTexts(current).first(), "This device");
    // Revoke buttons share one object name across the rows, so they are looked up from their row,
    // not from the view.
    EXPECT_EQ(current->findChild<QWidget*>("settings.session.revoke"), nullptr);
    EXPECT_EQ(current->findChildren<SorvelBadge*>().first()->text(), "Current");
    EXPECT_TRUE(rowTexts(current).contains("Last active unknown"));

    QWidget* platformRow = find(view.get(), "settings.session.s2");
    ASSERT_NE(platformRow, nullptr);
    const QStringList texts = rowTexts(platformRow);
    EXPECT_EQ(texts.first(), "Linux") << "an empty device name falls back to the platform";
    EXPECT_TRUE(texts.contains("Sorvel/1.0"));
    EXPECT_TRUE(texts.contains("Timezone: Europe/Paris"));
    EXPECT_EQ(SettingsView::lastActiveText(QStringLiteral("2026-03-05T14:07:09Z")),
              SettingsView::lastActiveText(QStringLiteral("2026-03-05T14:07:09.000Z")))
        << "with and without fractional seconds";
    // The expected text is worked out with the machine's own time zone and locale, so the check
    // holds wherever the tests run.
    EXPECT_EQ(SettingsView::lastActiveText(QStringLiteral("2026-03-05T14:07:09Z")),
              LocaleText::dateAndTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9), QTimeZone::utc()),
                                      QTimeZone::systemTimeZone(), QLocale()))
        << "in the one form the app writes a date and time in";

    QWidget* unknown = find(view.get(), "settings.session.s3");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(rowTexts(unknown).first(), "Unknown device");
    EXPECT_TRUE(rowTexts(unknown).contains("Last active 2026-03-05")) << "a text that is no date-time stays as it came";
    EXPECT_EQ(rowTexts(unknown).filter("Timezone").size(), 0);

    EXPECT_TRUE(find(view.get(), "settings.signOutOthers")->isEnabled());
    // Held before the click, so the request can't finish before the "Revoking..." state has been
    // looked at.
    log->hold("revokeSession");
    QWidget* revoke = platformRow->findChild<QWidget*>("settings.session.revoke");
    // Pressed without click(), whose settling would come between the press and the checks of the
    // button right after it.
    QTest::mouseClick(revoke, Qt::LeftButton, {}, revoke->rect().center());
    EXPECT_EQ(static_cast<SorvelButton*>(revoke)->text(), "Revoking...");
    EXPECT_FALSE(revoke->isEnabled());
    EXPECT_TRUE(unknown->findChild<QWidget*>("settings.session.revoke")->isEnabled()) << "another row stays available";
    log->release("revokeSession");
    ASSERT_TRUE(processEventsUntil([&] { return log->calls().contains("revokeSession s2"); }));

    // The revoke's refresh may still be reading the sessions.
    account->setSessions({FakeAccountRepository::session("s1", true)});
    // The new view is built and shown before the assignment destroys the old one. The row and
    // button pointers taken above die with the old view and must not be used from here on.
    view = show();
    EXPECT_FALSE(find(view.get(), "settings.signOutOthers")->isEnabled()) << "one session: nobody else to sign out";
}

// The rows are kept by session: a read that no longer lists one takes its row alone, and a revoke
// under way keeps the keyboard on its button.
TEST_F(SettingsViewTest, ASessionRowStaysWhileItsSessionIsListedAndItsRevokeKeepsTheKeyboard)
{
    account->sessions = {FakeAccountRepository::session("s1", true), FakeAccountRepository::session("s2", false),
                         FakeAccountRepository::session("s3", false)};
    auto view = show();
    // A widget can hold the keyboard focus only in the active window, and the focus checks below
    // depend on it.
    view->activateWindow();
    // Kept to compare by address later: the same pointer after the refresh means the row was kept
    // and not built anew.
    QWidget* first = find(view.get(), "settings.session.s1");
    QWidget* kept = find(view.get(), "settings.session.s3");
    ASSERT_TRUE(first && kept);

    auto* revoke = static_cast<SorvelButton*>(find(view.get(), "settings.session.s2")->findChild<QWidget*>("settings.session.revoke"));
    ASSERT_NE(revoke, nullptr);
    KeyboardConventions::giveKeyboardWithRing(revoke);
    log->hold("revokeSession");
    QTest::keyClick(revoke, Qt::Key_Space);
    QWidget* revoked = find(view.get(), "settings.session.s2");
    // Qt takes the focus from a widget that gets disabled, and the button is disabled during its
    // revoke. The row itself has to take the focus, or the keyboard would lose its place in the
    // list.
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == revoked; }, 30s))
        << "the row holds the keyboard while its revoke runs";
    EXPECT_TRUE(view->viewModel().screenState().terminatingSessionId.has_value());
    EXPECT_FALSE(revoke->isEnabled());

    // Changed while the revoke is still held, so the refresh that follows it already reads the
    // list without s2.
    account->setSessions({FakeAccountRepository::session("s1", true), FakeAccountRepository::session("s3", false)});
    log->release("revokeSession");
    // The end of the revoke alone is not enough, since the sessions are read again afterwards. The
    // wait also needs that read to be over and the shorter list to have arrived.
    ASSERT_TRUE(processEventsUntil([&] {
        const SettingsScreenState& state = view->viewModel().screenState();
        return !state.terminatingSessionId && !state.isLoadingSessions && state.sessions.size() == 2;
    }, 30s));
    EXPECT_EQ(view->findChild<QWidget*>("settings.session.s2"), nullptr);
    EXPECT_EQ(view->findChild<QWidget*>("settings.session.s1"), first) << "the other sessions keep their rows";
    EXPECT_EQ(view->findChild<QWidget*>("settings.session.s3"), kept);
    EXPECT_EQ(rowTexts(kept).first(), "Unknown device");
}

TEST_F(SettingsViewTest, TheEnrolmentShowsItsQrCodeWhenItCanBeReadAndAlwaysTheSecret)
{
    const QString png = pngDataBase64();
    struct Case {
        const char* name;
        QString dataUrl;
        bool image;
    };
    // The line break case is the same PNG split after 20 characters, and it must be refused.
    // "hello" is valid Base64 that decodes to no picture, so decoding alone doesn't make an image.
    const QList<Case> cases{
        {"data URL", "data:image/png;base64," + png, true},
        {"bare Base64", png, true},
        {"a line break", png.left(20) + "\n" + png.mid(20), false},
        {"empty", QString(), false},
        {"not an image", QString::fromLatin1(QByteArray("hello").toBase64()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parser is checked by itself first, so a failure tells whether the parsing or the
        // screen is at odds with the case.
        EXPECT_EQ(!SettingsView::qrImage(c.dataUrl).isNull(), c.image);
        // Set before Enable is clicked, as that click starts the enrolment which shows this code.
        account->enrollment.qrCodeDataUrl = c.dataUrl;
        auto view = show();
        click(view.get(), "settings.twoFactor.enable");
        ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QWidget*>("settings.twoFactor.setup") != nullptr; }));
        settleOrFail();
        // Without a readable image the QR label is not created at all, while the secret below is
        // expected in each case.
        EXPECT_EQ(view->findChild<QLabel*>("settings.twoFactor.qr") != nullptr, c.image);
        EXPECT_EQ(find<ThemedText>(view.get(), "settings.twoFactor.secret")->text(), "JBSWY3DP");
        // Five characters keep Verify off; six digits around a space turn it on.
        auto* code = find<QLineEdit>(view.get(), "settings.twoFactor.code");
        QTest::keyClicks(code, "12345");
        EXPECT_FALSE(find(view.get(), "settings.twoFactor.verify")->isEnabled());
        // Typed on after "12345", giving "12345 6": seven characters but six digits, so the count
        // has to leave out the space.
        QTest::keyClicks(code, " 6");
        EXPECT_TRUE(find(view.get(), "settings.twoFactor.verify")->isEnabled());
        click(view.get(), "settings.twoFactor.cancelSetup");
        EXPECT_EQ(view->findChild<QWidget*>("settings.twoFactor.setup"), nullptr);
        // Cancelling must clear the typed code from the model too, not just take the panel away.
        EXPECT_TRUE(view->viewModel().screenState().twoFactorCode.isEmpty());
    }
}

// The enrolment and then the recovery codes it gives stand in one place under two-factor. Pressed
// by a key, what ends a part hands the keyboard to the part in its place or back to two-factor's
// own control, never down the screen: Cancel Setup to Enable 2FA, Verify and Enable to the codes'
// Copy, the codes' Done to the way to turn two-factor off. Typing the code keeps it in the field.
TEST_F(SettingsViewTest, WhatEndsTheEnrolmentOrItsCodesHandsTheKeyboardToWhatStandsInTheirPlace)
{
    struct Press {
        const char* control;
        const char* lands; // the control, or the part holding it
        // Verify waits off while the code is checked, holding the keyboard unringed meanwhile.
        bool ringed = true;
    };
    struct Case {
        const char* name;
        QList<Press> presses;
    };
    const QList<Case> cases{
        {"cancelled", {{"settings.twoFactor.cancelSetup", "settings.twoFactor.enable"}}},
        {"verified",
         {{"settings.twoFactor.verify", "settings.recoveryCodes.copy", false},
          {"settings.recoveryCodes.done", "settings.twoFactor.disableMethod"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake outlives each view and is switched on further down, so it is reset here for the
        // next case to be offered Enable again.
        account->twoFactorStatus.enabled = false;
        auto view = show();
        QApplication::setActiveWindow(view.get());
        click(view.get(), "settings.twoFactor.enable");
        ASSERT_TRUE(processEventsUntil([&] { return view->findChild<QWidget*>("settings.twoFactor.setup") != nullptr; }));
        settleOrFail();
        // Confirmed, two-factor reads as on.
        account->twoFactorStatus.enabled = true;
        auto* code = find<QLineEdit>(view.get(), "settings.twoFactor.code");
        ASSERT_NE(code, nullptr);
        KeyboardConventions::giveKeyboardWithRing(code);
        QTest::keyClicks(code, "123456");
        settleOrFail();
        ASSERT_EQ(QApplication::focusWidget(), code) << "typing keeps the field";
        // The presses of a case run on in the same view: the codes' Done can be found only because
        // Verify was pressed before it.
        for (const Press& press : c.presses) {
            SCOPED_TRACE(press.control);
            QWidget* control = find(view.get(), press.control);
            ASSERT_TRUE(control && control->isVisible() && control->isEnabled());
            KeyboardConventions::giveKeyboardWithRing(control);
            QTest::keyClick(control, Qt::Key_Space);
            settleOrFail();
            QWidget* focus = QApplication::focusWidget();
            QWidget* lands = find(view.get(), press.lands);
            ASSERT_NE(focus, nullptr);
            // The landing name may be the focused control itself or a part around it, so an
            // ancestor counts as well. Testing lands first avoids a call on null when it isn't
            // found.
            EXPECT_TRUE(focus == lands || (lands && lands->isAncestorOf(focus))) << focus->objectName().toStdString();
            if (press.ringed)
                EXPECT_TRUE(KeyboardConventions::hasRing(focus));
        }
    }
}

TEST_F(SettingsViewTest, DeletionAsksFirstKeepsTheWordOnFailureAndSignsOutOnSuccess)
{
    auto view = show();
    auto* word = find<QLineEdit>(view.get(), "settings.deleteConfirmation");
    auto* remove = find<SorvelButton>(view.get(), "settings.deleteAccount");
    // Five letters keep the button off. The next keys complete "delete " with a trailing space,
    // which must be enough although it is lower case.
    QTest::keyClicks(word, "delet");
    EXPECT_FALSE(remove->isEnabled());
    QTest::keyClicks(word, "e ");
    ASSERT_TRUE(remove->isEnabled()) << "any case, spaces around";

    auto* security = find<SettingsSecuritySection>(view.get(), "settings.security.content");
    // Opens the dialog, presses the named button and waits for the dialog to close and then for a
    // deletion to end. Its ASSERTs leave only the lambda, so the test goes on after one fails.
    const auto answer = [&](const QString& button) {
        click(view.get(), "settings.deleteAccount");
        SorvelSheetHost* dialog = security->deleteConfirmation();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<ThemedText*>("settings.deleteDialog.title")->text(), "Delete account?");
        auto* choice = dialog->findChild<QAbstractButton*>(button);
        ASSERT_NE(choice, nullptr);
        QTest::mouseClick(choice, Qt::LeftButton);
        ASSERT_TRUE(processEventsUntil([&] { return !security->deleteConfirmation(); }));
        ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel().screenState().isDeletingAccount; }));
        settleOrFail();
    };
    answer("settings.deleteCancel");
    EXPECT_FALSE(log->calls().contains("deleteAccount"));

    log->fail({"deleteAccount"});
    answer("settings.deleteForever");
    EXPECT_TRUE(log->calls().contains("deleteAccount"));
    EXPECT_EQ(signOuts, 0);
    EXPECT_EQ(word->text(), "delete ") << "the word stays";
    EXPECT_EQ(find<QWidget>(view.get(), "settings.error")->findChildren<ThemedText*>().last()->text(), "Could not delete account.");

    // Lifts the failure set above. The word is still in its field, so the same button can be
    // pressed again without retyping.
    log->fail({});
    answer("settings.deleteForever");
    EXPECT_EQ(signOuts, 1);
}

// The account is gone once the server took the deletion: the session ends even when the learner
// left the settings screen while the server was still answering.
TEST_F(SettingsViewTest, AnAccountDeletedAfterTheScreenClosedStillSignsOut)
{
    auto view = show();
    QTest::keyClicks(find<QLineEdit>(view.get(), "settings.deleteConfirmation"), "DELETE");
    auto* security = find<SettingsSecuritySection>(view.get(), "settings.security.content");
    log->hold("deleteAccount");
    click(view.get(), "settings.deleteAccount");
    ASSERT_NE(security->deleteConfirmation(), nullptr);
    QTest::mouseClick(security->deleteConfirmation()->findChild<QAbstractButton*>("settings.deleteForever"), Qt::LeftButton);
    // Waits for the request to be made before the view goes, so that it is really under way when
    // the screen closes.
    ASSERT_TRUE(processEventsUntil([&] { return log->calls().contains("deleteAccount"); }));
    // Destroys the view, and with it the section and dialog, while the answer is still held. The
    // security pointer is dead from here on.
    view.reset();
    log->release("deleteAccount");
    // calls() showed that the request was made; answered() shows that its answer came, which can
    // happen only after the view was gone. The sign-out gets a wait of its own because it may
    // follow a little later.
    ASSERT_TRUE(processEventsUntil([&] { return log->answered().contains("deleteAccount"); }));
    EXPECT_TRUE(processEventsUntil([&] { return signOuts == 1; }));
}

TEST_F(SettingsViewTest, AFlippedSwitchSavesAtOnceAndTheNameSavesTrimmed)
{
    auto view = show();
    auto* nudges = find(view.get(), "settings.deadlineNudges");
    // Drops the calls made while loading, so what is found below comes from this test's own input.
    log->clear();
    log->hold("updatePreferences");
    nudges->setFocus();
    QTest::keyClick(nudges, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return log->calls().contains("updatePreferences"); }));
    EXPECT_FALSE(nudges->isEnabled()) << "off while the save runs";
    // One save turns off the other switch as well, so a second change can't start while the first
    // is being written.
    EXPECT_FALSE(find(view.get(), "settings.paceAlerts")->isEnabled());
    log->release("updatePreferences");
    ASSERT_TRUE(processEventsUntil([&] { return nudges->isEnabled(); }));
    EXPECT_TRUE(push->lastWritten && push->lastWritten->deadlineNudgesEnabled);

    auto* name = find<QLineEdit>(view.get(), "settings.displayName");
    auto* save = find<SorvelButton>(view.get(), "settings.saveProfile");
    EXPECT_EQ(name->text(), "Ada");
    // "Ada" with two spaces trims back to the saved name, so there is nothing to save. With "L"
    // added it becomes "Ada  L": the spaces now stand inside the name and are kept.
    QTest::keyClicks(name, "  ");
    EXPECT_FALSE(save->isEnabled()) << "only spaces added";
    QTest::keyClicks(name, "L");
    click(view.get(), "settings.saveProfile");
    ASSERT_TRUE(processEventsUntil([&] { return log->calls().contains("updateProfile name=Ada  L"); }));
}

// The sentences stand in the strip kept for them under the column: an action far down it has
// its sentence in view at once, and the column stays where the learner had it.
TEST_F(SettingsViewTest, ASentenceFromFarDownTheScreenShowsInViewAndMovesNothing)
{
    const struct {
        const char* button;
        const char* callout;
        bool demo;
    } cases[] = {{"settings.twoFactor.enable", "settings.error", true},
                 {"settings.passwordReset", "settings.error", true},
                 {"settings.passwordReset", "settings.status", false}};
    for (const auto& [button, callout, demo] : cases) {
        SCOPED_TRACE(button);
        SCOPED_TRACE(demo ? "demo" : "signed in");
        // Built by hand because show() has no way to choose the demo flag, and its tall window
        // would leave little to scroll.
        auto view = std::make_unique<SettingsView>(dependencies(demo), support, true, [] {});
        view->resize(800, 600);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        settleOrFail();
        auto* scroll = find<QScrollArea>(view.get(), "settings.scroll");
        QWidget* target = find(view.get(), QString::fromLatin1(button));
        scroll->ensureWidgetVisible(target);
        settleOrFail();
        // Read after the button was scrolled into view and the layout settled, so a later
        // difference can come only from the click.
        const int scrolled = scroll->verticalScrollBar()->value();
        ASSERT_GT(scrolled, 0) << "the button is below the first screen";
        // Measured against the view, this also catches a shift of the content that leaves the
        // scroll bar's value unchanged.
        const QPoint place = target->mapTo(view.get(), QPoint(0, 0));
        click(view.get(), QString::fromLatin1(button));
        QWidget* sentence = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (sentence = view->findChild<QWidget*>(callout)) != nullptr; }));
        ASSERT_TRUE(processEventsUntil([&] {
            // isVisible() is also true for a widget scrolled out of sight. Comparing the visible
            // region with the full rectangle proves that no part of the sentence is cut off.
            return sentence->isVisible() && sentence->visibleRegion() == QRegion(sentence->rect());
        })) << "the sentence is on screen, whole";
        // Settled once more so that layout work set off by the new sentence is done before the
        // positions are compared.
        settleOrFail();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled) << "the column stays where it was";
        EXPECT_EQ(target->mapTo(view.get(), QPoint(0, 0)), place) << "the button stays under the pointer";
    }
}
