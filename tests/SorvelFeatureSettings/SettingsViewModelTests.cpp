/*
 * Drives the settings view model against scripted fakes and checks both the calls it makes and the
 * state it shows. A test sets up the fakes, builds a model through makeModel(), changes fields
 * through edit(), starts an action and waits for it to end, mostly with idle(). It then compares
 * the call log, in order, with the expected list and reads the messages and flags from
 * screenState(). Every test gets its own fakes, but models made within one test share them, so
 * calls and scripted failures carry over until they are cleared.
 */
#include "SettingsFakes.h"
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class SettingsViewModelTest : public ::testing::Test, public SettingsFixture {
protected:
    void SetUp() override { ensureCoreApplication(); }

    // Each model gets a bundle built at this moment; a null e-mail stands for an account without
    // an address.
    std::unique_ptr<SettingsViewModel> makeModel(bool demo = false, std::optional<QString> email = QStringLiteral("ada@example.com"))
    {
        return std::make_unique<SettingsViewModel>(dependencies(demo, std::move(email)));
    }

    // Until every running flag of the model is down (and the posted bookkeeping ran).
    static bool idle(const SettingsViewModel& model)
    {
        // The file choice has no flag here, so tests of loadChatFileChoice() and
        // setAskBeforeSearchingFiles() wait for a condition of their own instead.
        const auto quiet = [&] {
            const SettingsScreenState& s = model.screenState();
            return !s.isLoading && !s.isSavingProfile && !s.isSavingPreferences && !s.isSendingPasswordReset
                && !s.isLoadingSessions && !s.isRevokingOtherSessions && !s.terminatingSessionId && !s.isStartingTwoFactor
                && !s.isConfirmingTwoFactor && !s.isDisablingTwoFactor && !s.isDeletingAccount && !s.isSavingTutor;
        };
        const bool done = processEventsUntil(quiet);
        settleOrFail();
        // Checked again because the work settled in between may have raised a flag. False means
        // the model did not come to rest, and callers assert on it.
        return done && quiet();
    }

    // The teaching style and eagerness differ from the "direct" and "balanced" that a learner
    // without a profile gets, so a test can see whether these values survived a save.
    static TovoProfile profile(const QString& tone, const QString& instructions, std::optional<TovoProfileOptions> options = {})
    {
        TovoProfile p;
        p.bot = TovoBotConfig{.emoji = QStringLiteral("🦉"), .tone = tone, .teachingStyle = QStringLiteral("socratic"),
                              .capabilities = {QStringLiteral("quiz")}, .standingInstructions = instructions,
                              .proactiveEagerness = QStringLiteral("eager")};
        p.options = std::move(options);
        return p;
    }
};

} // namespace

TEST_F(SettingsViewModelTest, StartsWithTheDefaultsAndReadsNothing)
{
    const auto model = makeModel();
    const SettingsScreenState& s = model->screenState();
    EXPECT_EQ(s.tutorTone, "friendly");
    EXPECT_EQ(s.notificationReminderHour, 9);
    EXPECT_TRUE(s.generationCompleteEmailEnabled && s.pushStudyRemindersEnabled && s.pushDeadlineNudgesEnabled
                && s.pushPaceAlertsEnabled);
    EXPECT_FALSE(s.statusMessage || s.errorMessage);
    EXPECT_TRUE(s.sessions.isEmpty());
    EXPECT_FALSE(s.twoFactorStatus.enabled);
    EXPECT_TRUE(log->calls().isEmpty());
}

TEST_F(SettingsViewModelTest, ALoadReadsEverythingInTurnAndKeepsTheFirstFailure)
{
    *currentProfile = profile(QStringLiteral("pragmatic"), QStringLiteral("Be brief."));
    // An empty profile, with e-mail preferences present but no choice in them, covers both
    // fallbacks below.
    account->profile = AccountProfile();
    account->profile.emailPreferences = AccountEmailPreferences{};
    auto model = makeModel();
    model->load();
    ASSERT_TRUE(idle(*model));
    // The calls are compared as one ordered list. No tutor read appears in it, since the tutor's
    // values come from the session's profile.
    EXPECT_EQ(log->calls(), (QStringList{"fetchProfile", "fetchPreferences", "fetchTwoFactorStatus", "listSessions"}));
    const SettingsScreenState& s = model->screenState();
    EXPECT_EQ(s.displayName, "") << "no display name";
    EXPECT_TRUE(s.generationCompleteEmailEnabled) << "no e-mail choice reads as on";
    EXPECT_FALSE(s.pushDeadlineNudgesEnabled);
    EXPECT_EQ(s.notificationReminderHour, 18);
    EXPECT_EQ(s.sessions.size(), 2);
    EXPECT_EQ(s.tutorTone, "pragmatic");
    // What was read also becomes the baseline that later edits are compared with.
    EXPECT_FALSE(model->hasNotificationChanges());

    log->clear();
    // Two reads fail and the remaining two must still run: one failure does not end the load.
    log->fail({"fetchProfile", "fetchPreferences"});
    // This ends the first model, so the checks from here on ask the new one and not s.
    model = makeModel();
    model->load();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls(), (QStringList{"fetchProfile", "fetchPreferences", "fetchTwoFactorStatus", "listSessions"}));
    EXPECT_EQ(model->screenState().errorMessage, "fetchProfile failed on the server.") << "only the first failure stays";
    EXPECT_EQ(model->screenState().tutorTone, "pragmatic") << "the tutor profile is applied at the end";
    EXPECT_FALSE(model->screenState().isLoading);
}

TEST_F(SettingsViewModelTest, ASecurityReadThatFailsHalfwayKeepsTheOtherHalf)
{
    auto model = makeModel();
    model->loadSecurity();
    ASSERT_TRUE(idle(*model));
    ASSERT_EQ(model->screenState().sessions.size(), 2);

    // The list fails: the old rows stay and the status is read on its own.
    account->twoFactorStatus.enabled = true;
    log->fail({"listSessions"});
    log->clear();
    model->loadSecurity();
    ASSERT_TRUE(idle(*model));
    // The pair is read first; when the list fails, the status is asked for again, hence its two
    // entries.
    EXPECT_EQ(log->calls(), (QStringList{"fetchTwoFactorStatus", "listSessions", "fetchTwoFactorStatus"}));
    EXPECT_EQ(model->screenState().sessions.size(), 2);
    EXPECT_TRUE(model->screenState().twoFactorStatus.enabled);
    EXPECT_EQ(model->screenState().errorMessage, "listSessions failed on the server.");

    // The status fails: the list is read on its own.
    account->sessions.removeLast();
    log->fail({"fetchTwoFactorStatus"});
    log->clear();
    model->loadSecurity();
    ASSERT_TRUE(idle(*model));
    // The status fails before the list is asked for, so the list appears once, and its new length
    // of 1 shows that it was taken.
    EXPECT_EQ(log->calls(), (QStringList{"fetchTwoFactorStatus", "listSessions"}));
    EXPECT_EQ(model->screenState().sessions.size(), 1);
}

TEST_F(SettingsViewModelTest, TheNameIsComparedAndSentTrimmed)
{
    auto model = makeModel();
    model->load();
    ASSERT_TRUE(idle(*model));
    // Trimmed, this is "Ada", the stored name, so there is nothing to save and saveProfile() must
    // not make a call.
    model->edit([](SettingsScreenState& s) { s.displayName = QStringLiteral("  Ada \n"); });
    EXPECT_FALSE(model->canSaveProfile()) << "only white space around the stored name";
    log->clear();
    model->saveProfile();
    EXPECT_TRUE(log->calls().isEmpty());

    model->edit([](SettingsScreenState& s) { s.displayName = QStringLiteral("  Ada L. "); });
    ASSERT_TRUE(model->canSaveProfile());
    model->saveProfile();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls(), QStringList{"updateProfile name=Ada L."});
    EXPECT_EQ(model->screenState().displayName, "  Ada L. ") << "the field keeps what was typed";
    EXPECT_EQ(model->screenState().statusMessage, "Profile updated.");
    // The trimmed name is now the baseline: the field's "  Ada L. " trims to the same text and no
    // longer counts as a change.
    EXPECT_FALSE(model->canSaveProfile());

    log->fail({"updateProfile"});
    model->edit([](SettingsScreenState& s) { s.displayName = QStringLiteral("Lovelace"); });
    model->saveProfile();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(model->screenState().errorMessage, "Could not save profile settings.");
    EXPECT_TRUE(model->canSaveProfile()) << "still unsaved";
}

TEST_F(SettingsViewModelTest, NotificationSwitchesSaveThroughTheProfileThenThePushPreferences)
{
    auto model = makeModel();
    model->load();
    ASSERT_TRUE(idle(*model));
    // Changes are judged against the values last read or saved, not by whether a switch was
    // touched.
    model->edit([](SettingsScreenState& s) { s.pushPaceAlertsEnabled = false; });
    model->edit([](SettingsScreenState& s) { s.pushPaceAlertsEnabled = true; });
    EXPECT_FALSE(model->hasNotificationChanges()) << "set back to the baseline";
    log->clear();
    model->saveNotificationPreferences();
    EXPECT_TRUE(log->calls().isEmpty());

    // A failing e-mail write leaves the push preferences unwritten and the change unsaved.
    log->fail({"updateProfile"});
    model->edit([](SettingsScreenState& s) { s.pushDeadlineNudgesEnabled = true; });
    model->saveNotificationPreferences();
    ASSERT_TRUE(idle(*model));
    // The e-mail choice is sent even though only a push switch changed; it is off because the fake
    // profile has it off. The push write comes second, so its absence shows that the failure
    // stopped the sequence.
    EXPECT_EQ(log->calls(), QStringList{"updateProfile email=off"});
    EXPECT_EQ(model->screenState().errorMessage, "Could not update notification preferences.");
    EXPECT_TRUE(model->hasNotificationChanges());

    log->fail({});
    log->clear();
    model->saveNotificationPreferences();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls(), (QStringList{"updateProfile email=off", "updatePreferences"}));
    ASSERT_TRUE(push->lastWritten);
    // The nudge edit from the failed attempt is still in place and goes out with this one.
    EXPECT_TRUE(push->lastWritten->deadlineNudgesEnabled);
    EXPECT_EQ(push->lastWritten->reminderHourLocal, 18) << "the hour read is sent back";
    EXPECT_FALSE(push->lastWritten->timezone.isEmpty());
    EXPECT_EQ(model->screenState().statusMessage, "Notification preferences updated.");
    EXPECT_FALSE(model->hasNotificationChanges());
}

// Each save takes only its own values as saved: a name typed and not saved stays unsaved when a
// switch saves, and a switch whose save failed stays unsaved when the name saves.
TEST_F(SettingsViewModelTest, ASaveOfOneKindLeavesTheOtherKindsEditsUnsaved)
{
    auto model = makeModel();
    model->load();
    ASSERT_TRUE(idle(*model));
    model->edit([](SettingsScreenState& s) {
        s.displayName = QStringLiteral("Typed, not saved");
        s.pushStudyRemindersEnabled = false;
    });
    // The switch save goes through while the typed name still differs from the stored one.
    model->saveNotificationPreferences();
    ASSERT_TRUE(idle(*model));
    EXPECT_TRUE(model->canSaveProfile());

    log->fail({"updatePreferences"});
    model->edit([](SettingsScreenState& s) { s.pushPaceAlertsEnabled = false; });
    // This save fails on its second call, after the e-mail write went through, and the pace switch
    // stays changed.
    model->saveNotificationPreferences();
    ASSERT_TRUE(idle(*model));
    log->fail({});
    model->saveProfile();
    ASSERT_TRUE(idle(*model));
    // The name save moves its own baseline only; had it taken the whole screen as saved, the pace
    // switch would look saved without ever reaching the server.
    EXPECT_TRUE(model->hasNotificationChanges());
}

TEST_F(SettingsViewModelTest, AWriteAnsweredAfterTheSettingsClosedStillReachesTheServer)
{
    // The learner saves, then leaves the settings before the server answers.
    struct Case {
        // First word of the logged call, used for holding, finding and releasing it.
        const char* held;
        std::function<void(SettingsViewModel&)> write;
    };
    const Case cases[] = {
        {"updateProfile",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.displayName = QStringLiteral("Grace"); });
             m.saveProfile();
         }},
        {"updatePreferences",
         [](SettingsViewModel& m) {
             // Flipping gives a change whatever the value is at this point.
             m.edit([](SettingsScreenState& s) { s.pushPaceAlertsEnabled = !s.pushPaceAlertsEnabled; });
             m.saveNotificationPreferences();
         }},
        {"updateTovoProfile",
         [this](SettingsViewModel& m) {
             *currentProfile = profile(QStringLiteral("friendly"), QStringLiteral("Short."));
             // Takes over the session's profile first, so that the tone set next is a change
             // against "friendly".
             m.applyTutorProfile();
             m.edit([](SettingsScreenState& s) { s.tutorTone = QStringLiteral("brutally_honest"); });
             m.saveTutor();
         }},
        {"updateFileChoice", [](SettingsViewModel& m) { m.setAskBeforeSearchingFiles(false); }},
        {"revokeOtherSessions", [](SettingsViewModel& m) { m.signOutOtherSessions(); }},
        {"revokeSession", [](SettingsViewModel& m) { m.revokeSession(QStringLiteral("s2")); }},
        {"sendPasswordReset", [](SettingsViewModel& m) { m.sendPasswordReset(); }},
        {"confirmTwoFactor",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.twoFactorCode = QStringLiteral("123456"); });
             m.confirmTwoFactorSetup();
         }},
        {"disableTwoFactor",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.twoFactorDisableInput = QStringLiteral("123456"); });
             m.disableTwoFactor();
         }},
        {"deleteAccount",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.deleteAccountConfirmation = QStringLiteral("DELETE"); });
             m.deleteAccount({});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        const QString name = QString::fromLatin1(c.held);
        auto model = makeModel();
        // Cleared per case so that a size of 1 below can only come from this case.
        handedBack->clear();
        log->hold(name);
        c.write(*model);
        // The call must have reached the fake before the model goes, otherwise the test would only
        // cover a write that had not started. The prefix match is needed because calls carry
        // arguments, as in "updateProfile name=Grace".
        ASSERT_TRUE(processEventsUntil([&] {
            const QStringList calls = log->calls();
            return std::any_of(calls.cbegin(), calls.cend(), [&](const QString& call) { return call.startsWith(name); });
        }));
        model.reset();
        log->release(name);
        // A cancelled call leaves record() with CancellationError before its name is added to the
        // answered ones, so finding the name proves that destroying the model did not cancel the
        // write. Names are never removed from that list, which works because each case holds a
        // different one.
        EXPECT_TRUE(processEventsUntil([&] { return log->answered().contains(name); })) << "the server took it";
        if (name == QLatin1String("updateTovoProfile"))
            EXPECT_TRUE(processEventsUntil([&] { return handedBack->size() == 1; })) << "the session keeps the saved tutor";
    }
}

TEST_F(SettingsViewModelTest, DeletionNeedsTheWordAndSaysWhetherTheAccountIsGone)
{
    struct Case {
        const char* typed;
        bool enables;
    };
    // White space at the ends and letter case do not matter, while a missing letter, an extra
    // character or an inner space does.
    for (const Case& c : {Case{"DELETE", true}, Case{"  delete \n", true}, Case{"DeLeTe", true}, Case{"DELET", false},
                          Case{"DELETE!", false}, Case{"DEL ETE", false}, Case{"", false}}) {
        auto model = makeModel();
        model->edit([&](SettingsScreenState& s) { s.deleteAccountConfirmation = QString::fromUtf8(c.typed); });
        EXPECT_EQ(model->canDeleteAccount(), c.enables) << c.typed;
    }

    auto model = makeModel();
    std::optional<bool> answer;
    model->edit([](SettingsScreenState& s) { s.deleteAccountConfirmation = QStringLiteral("DELET"); });
    // The callback writes to a local variable by reference, so each asynchronous attempt below
    // must be waited for before the test may end.
    model->deleteAccount([&](bool deleted) { answer = deleted; });
    EXPECT_EQ(answer, false) << "at once, without a call";
    EXPECT_TRUE(log->calls().isEmpty());

    log->fail({"deleteAccount"});
    model->edit([](SettingsScreenState& s) { s.deleteAccountConfirmation = QStringLiteral("delete"); });
    answer.reset();
    model->deleteAccount([&](bool deleted) { answer = deleted; });
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(model->screenState().errorMessage, "Could not delete account.");
    EXPECT_EQ(model->screenState().deleteAccountConfirmation, "delete") << "the word stays";

    log->fail({});
    answer.reset();
    // The word typed before is still in the field, so the second attempt needs no new edit.
    model->deleteAccount([&](bool deleted) { answer = deleted; });
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(model->screenState().statusMessage, "Account deleted.");
}

TEST_F(SettingsViewModelTest, TwoFactorConfirmationNeedsSixCharactersAndSendsTheInnerSpace)
{
    auto model = makeModel();
    // The ends are trimmed before the length is judged: " 12345 " has seven characters but counts
    // as five and is refused. "123 456" passes with its inner space, and "abcdef" shows that
    // digits are not required.
    for (const auto& [typed, enables] : {std::pair{"12345", false}, {" 12345 ", false}, {"123 456", true}, {"abcdef", true}}) {
        // The init capture copies the structured binding, which a lambda could not capture
        // directly before C++20.
        model->edit([typed = typed](SettingsScreenState& s) { s.twoFactorCode = QString::fromUtf8(typed); });
        EXPECT_EQ(model->canConfirmTwoFactor(), enables) << typed;
    }
    model->startTwoFactorSetup();
    ASSERT_TRUE(idle(*model));
    ASSERT_TRUE(model->screenState().twoFactorSetup);
    EXPECT_EQ(model->screenState().statusMessage, "Scan the QR code and enter the 6-digit code.");

    model->edit([](SettingsScreenState& s) { s.twoFactorCode = QStringLiteral("\t123 456 \n"); });
    // The fake does not switch this on by itself; it is set before confirming so that the status
    // read after the confirmation reports it.
    account->twoFactorStatus.enabled = true;
    log->clear();
    model->confirmTwoFactorSetup();
    ASSERT_TRUE(idle(*model));
    // The tab, the outer space and the line break are gone, while the space between the groups is
    // sent.
    EXPECT_EQ(log->calls(), (QStringList{"confirmTwoFactor [123 456]", "fetchTwoFactorStatus"}));
    EXPECT_EQ(model->screenState().recoveryCodes, (QList<QString>{"aaaa-1111", "bbbb-2222"}));
    EXPECT_FALSE(model->screenState().twoFactorSetup);
    EXPECT_TRUE(model->screenState().twoFactorCode.isEmpty());
    EXPECT_TRUE(model->screenState().twoFactorStatus.enabled);
    EXPECT_EQ(model->screenState().statusMessage, "Two-factor enabled.");
}

// Two-factor is on once the confirmation succeeded: a failed status read after it must not tell
// the learner otherwise, beside the new recovery codes.
TEST_F(SettingsViewModelTest, AConfirmationWhoseStatusReadFailsStillSaysTwoFactorIsOn)
{
    auto model = makeModel();
    model->startTwoFactorSetup();
    ASSERT_TRUE(idle(*model));
    model->edit([](SettingsScreenState& s) { s.twoFactorCode = QStringLiteral("123456"); });
    // Enrolment has already started, so this hits only the read that follows the confirmation.
    log->fail({"fetchTwoFactorStatus"});
    model->confirmTwoFactorSetup();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(model->screenState().statusMessage, "Two-factor enabled.");
    EXPECT_FALSE(model->screenState().errorMessage);
    EXPECT_EQ(model->screenState().recoveryCodes.size(), 2);
    EXPECT_FALSE(model->screenState().twoFactorStatus.enabled) << "the status waits for the next read";

    // A refused confirmation keeps the code and the enrolment.
    log->fail({"confirmTwoFactor"});
    // The successful confirmation closed the earlier enrolment, so a new one is started before the
    // refusal.
    model->startTwoFactorSetup();
    ASSERT_TRUE(idle(*model));
    model->edit([](SettingsScreenState& s) { s.twoFactorCode = QStringLiteral("654321"); });
    model->confirmTwoFactorSetup();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(model->screenState().errorMessage, "Could not confirm two-factor setup.");
    EXPECT_EQ(model->screenState().twoFactorCode, "654321");
    EXPECT_TRUE(model->screenState().twoFactorSetup);
}

TEST_F(SettingsViewModelTest, DisablingSendsTheCodeAsTheChosenKind)
{
    auto model = makeModel();
    model->edit([](SettingsScreenState& s) {
        // The chosen kind decides which argument is filled: the trimmed "rc-1" goes out as the
        // recovery code and the other argument stays absent, logged as a dash.
        s.twoFactorDisableMethod = TwoFactorDisableMethod::recoveryCode;
        s.twoFactorDisableInput = QStringLiteral(" rc-1 ");
        s.recoveryCodes = {QStringLiteral("x")};
    });
    model->disableTwoFactor();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls(), (QStringList{"disableTwoFactor token=- recovery=rc-1", "fetchTwoFactorStatus"}));
    EXPECT_EQ(model->screenState().statusMessage, "Two-factor disabled.");
    EXPECT_TRUE(model->screenState().twoFactorDisableInput.isEmpty() && model->screenState().recoveryCodes.isEmpty());

    // The removal keeps its sentence when only the status read after it failed.
    log->fail({"fetchTwoFactorStatus"});
    model->edit([](SettingsScreenState& s) {
        s.twoFactorDisableMethod = TwoFactorDisableMethod::authenticatorCode;
        s.twoFactorDisableInput = QStringLiteral("123456");
    });
    log->clear();
    model->disableTwoFactor();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls().first(), "disableTwoFactor token=123456 recovery=-");
    EXPECT_EQ(model->screenState().errorMessage, "Could not disable two-factor.");
}

TEST_F(SettingsViewModelTest, RecoveryCodesGoToTheClipboardAsASecret)
{
    auto model = makeModel();
    model->copyRecoveryCodes();
    EXPECT_EQ(model->screenState().errorMessage, "No recovery codes to copy.");
    EXPECT_TRUE(copied->isEmpty()) << "the clipboard is never asked for nothing";

    model->edit([](SettingsScreenState& s) {
        s.recoveryCodes = {QStringLiteral("aaaa"), QStringLiteral("bbbb")};
        s.errorMessage.reset();
    });
    model->copyRecoveryCodes();
    // All codes go out as one text with a line break between them, not as a copy per code.
    EXPECT_EQ(*copied, QStringList{"aaaa\nbbbb"});
    EXPECT_EQ(model->screenState().statusMessage, "Recovery codes copied.");

    clipboardWorks = false;
    // The bundle took its copy of clipboardWorks when the first model was made, so the failure
    // needs a new model.
    model = makeModel();
    model->edit([](SettingsScreenState& s) { s.recoveryCodes = {QStringLiteral("aaaa")}; });
    model->copyRecoveryCodes();
    EXPECT_EQ(model->screenState().errorMessage, "Clipboard is unavailable in this build.");
}

TEST_F(SettingsViewModelTest, SessionsAreRevokedAndTheListReadAgain)
{
    auto model = makeModel();
    // An empty id is dropped without a call and without a message.
    model->revokeSession(QString());
    EXPECT_TRUE(log->calls().isEmpty());
    EXPECT_FALSE(model->screenState().statusMessage || model->screenState().errorMessage);

    // The hold keeps the call open, so that the id being ended can be checked before the model
    // clears it.
    log->hold(QStringLiteral("revokeSession"));
    model->revokeSession(QStringLiteral("s2"));
    EXPECT_EQ(model->screenState().terminatingSessionId, "s2");
    log->release(QStringLiteral("revokeSession"));
    ASSERT_TRUE(idle(*model));
    // A successful revocation is followed by the same reads as loadSecurity(): status first, then
    // the list.
    EXPECT_EQ(log->calls(), (QStringList{"revokeSession s2", "fetchTwoFactorStatus", "listSessions"}));
    EXPECT_EQ(model->screenState().statusMessage, "Session revoked.");

    log->fail({"revokeOtherSessions"});
    log->clear();
    model->signOutOtherSessions();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls(), QStringList{"revokeOtherSessions"}) << "no reload after a failure";
    EXPECT_EQ(model->screenState().errorMessage, "Could not sign out other sessions.");
}

TEST_F(SettingsViewModelTest, APasswordResetGoesToTheAccountsAddress)
{
    // An account without an address gets an error at once and nothing is sent.
    auto model = makeModel(false, std::nullopt);
    model->sendPasswordReset();
    EXPECT_EQ(model->screenState().errorMessage, "No email is associated with this account.");
    EXPECT_TRUE(log->calls().isEmpty());

    model = makeModel();
    model->sendPasswordReset();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(log->calls(), QStringList{"sendPasswordReset ada@example.com"});
    EXPECT_EQ(model->screenState().statusMessage, "Password reset email sent.");
}

TEST_F(SettingsViewModelTest, TheDemoAnswersWithoutCalls)
{
    auto model = makeModel(true);
    // The demo fills the screen within load(), so the checks follow without a wait.
    model->load();
    EXPECT_EQ(model->screenState().displayName, "Demo User");
    EXPECT_FALSE(model->screenState().isLoading);

    struct Case {
        const char* name;
        std::function<void(SettingsViewModel&)> act;
        std::optional<QString> status;
        std::optional<QString> error;
    };
    // All cases run on one model in this order. Each expects one message set and the other empty,
    // so an action must also clear what the one before it left: "setup" follows "revoke" and
    // expects the status gone.
    const QList<Case> cases{
        {"profile",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.displayName = QStringLiteral("New"); });
             m.saveProfile();
         },
         QStringLiteral("Saved in demo mode."), std::nullopt},
        {"switches",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.pushPaceAlertsEnabled = false; });
             m.saveNotificationPreferences();
         },
         QStringLiteral("Saved in demo mode."), std::nullopt},
        {"others", [](SettingsViewModel& m) { m.signOutOtherSessions(); }, QStringLiteral("No other demo sessions."), std::nullopt},
        {"revoke", [](SettingsViewModel& m) { m.revokeSession(QStringLiteral("s2")); }, QStringLiteral("No active demo sessions."),
         std::nullopt},
        {"setup", [](SettingsViewModel& m) { m.startTwoFactorSetup(); }, std::nullopt,
         QStringLiteral("Two-factor setup is unavailable in demo mode.")},
        {"confirm",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.twoFactorCode = QStringLiteral("123456"); });
             m.confirmTwoFactorSetup();
         },
         std::nullopt, QStringLiteral("Two-factor setup is unavailable in demo mode.")},
        {"disable",
         [](SettingsViewModel& m) {
             m.edit([](SettingsScreenState& s) { s.twoFactorDisableInput = QStringLiteral("1"); });
             m.disableTwoFactor();
         },
         std::nullopt, QStringLiteral("Two-factor settings are unavailable in demo mode.")},
        // Refused at once, in the demo's words, not as a send that failed.
        {"password reset", [](SettingsViewModel& m) { m.sendPasswordReset(); }, std::nullopt,
         QStringLiteral("Password reset is unavailable in demo mode.")},
    };
    for (const Case& c : cases) {
        c.act(*model);
        EXPECT_EQ(model->screenState().statusMessage, c.status) << c.name;
        EXPECT_EQ(model->screenState().errorMessage, c.error) << c.name;
    }
    EXPECT_FALSE(model->hasNotificationChanges() || model->canSaveProfile()) << "the demo takes the edits as saved";
    model->edit([](SettingsScreenState& s) { s.deleteAccountConfirmation = QStringLiteral("DELETE"); });
    std::optional<bool> answer;
    model->deleteAccount([&](bool deleted) { answer = deleted; });
    // Even with the right word typed, the demo refuses within the call and reports the account as
    // not deleted.
    EXPECT_EQ(answer, false);
    EXPECT_EQ(model->screenState().errorMessage, "Account deletion is unavailable in demo mode.");
    EXPECT_TRUE(log->calls().isEmpty());
}

// Within one demo session, what the screen said it saved is what it shows when opened again: the
// name and every switch, each saved alone; a screen left unsaved changes nothing.
TEST_F(SettingsViewModelTest, TheDemoShowsWhatItSavedWhenOpenedAgain)
{
    {
        // The inner scope ends the first model, so what the second one shows can only come from
        // the demo settings both bundles share.
        auto first = makeModel(true);
        first->load();
        first->edit([](SettingsScreenState& s) {
            s.pushStudyRemindersEnabled = false;
            s.generationCompleteEmailEnabled = false;
        });
        // Study reminders and the e-mail choice are saved here, the name in a second save; neither
        // may undo the other.
        first->saveNotificationPreferences();
        ASSERT_EQ(first->screenState().statusMessage, "Saved in demo mode.");
        first->edit([](SettingsScreenState& s) { s.displayName = QStringLiteral("Ada"); });
        first->saveProfile();
        ASSERT_EQ(first->screenState().statusMessage, "Saved in demo mode.");
        first->edit([](SettingsScreenState& s) { s.pushPaceAlertsEnabled = false; }); // left unsaved
    }
    auto again = makeModel(true);
    again->load();
    const SettingsScreenState& s = again->screenState();
    EXPECT_EQ(s.displayName, "Ada");
    EXPECT_FALSE(s.pushStudyRemindersEnabled);
    EXPECT_FALSE(s.generationCompleteEmailEnabled);
    EXPECT_TRUE(s.pushDeadlineNudgesEnabled);
    EXPECT_TRUE(s.pushPaceAlertsEnabled) << "an edit never saved is not shown as saved";
    EXPECT_FALSE(again->hasNotificationChanges() || again->canSaveProfile());
    EXPECT_TRUE(log->calls().isEmpty());
}

TEST_F(SettingsViewModelTest, TheTutorSavesOverTheSessionsProfile)
{
    *currentProfile = profile(QStringLiteral("friendly"), QStringLiteral("Short."));
    // The server's answer is made to differ from the sent tone, to show which of the two the model
    // keeps as its baseline.
    tovo->savedTone = QStringLiteral("pragmatic");
    auto model = makeModel();
    model->applyTutorProfile();
    model->edit([](SettingsScreenState& s) { s.tutorTone = QStringLiteral("brutally_honest"); });
    model->saveTutor();
    ASSERT_TRUE(idle(*model));
    // With a session profile at hand, no read comes first.
    EXPECT_EQ(log->calls(), QStringList{"updateTovoProfile"});
    ASSERT_TRUE(tovo->lastUpdate && tovo->lastUpdate->bot);
    // Emoji and teaching style were never edited and come from the session's profile; only the
    // tone is the learner's.
    EXPECT_EQ(tovo->lastUpdate->bot->emoji, "🦉");
    EXPECT_EQ(tovo->lastUpdate->bot->teachingStyle, "socratic");
    EXPECT_EQ(tovo->lastUpdate->bot->tone, "brutally_honest");
    // Reminders are left out of the update, as nothing on this path changes them.
    EXPECT_FALSE(tovo->lastUpdate->reminders);
    ASSERT_EQ(handedBack->size(), 1);
    EXPECT_EQ(model->screenState().statusMessage, "Tutor saved.");
    EXPECT_EQ(model->screenState().tutorInitialTone, "pragmatic") << "as the server kept it";
    EXPECT_TRUE(model->hasTutorChanges()) << "the saved tone differs from the typed one";

    log->fail({"updateTovoProfile"});
    model->saveTutor();
    ASSERT_TRUE(idle(*model));
    EXPECT_EQ(model->screenState().errorMessage, "Couldn't save tutor. Please try again.");
    EXPECT_EQ(model->screenState().tutorTone, "brutally_honest");
}

// Without the session's profile a save must not overwrite the bot's other settings with defaults:
// the profile is read first; only a learner without one (404) gets the defaults, and any other
// failure leaves the profile unwritten.
TEST_F(SettingsViewModelTest, ATutorSaveWithoutTheSessionsProfileReadsItFirst)
{
    struct Case {
        const char* name;
        QStringList failing;
        bool notFound;
        QStringList calls;
        QString teachingStyle; // empty: nothing written
    };
    // The 404 needs the read listed as failing too, so the second row sets both: the read throws
    // 404 and the defaults are used. The third row fails with a validation error instead, and
    // nothing is written.
    const QList<Case> cases{
        {"read", {}, false, {"fetchTovoProfile", "updateTovoProfile"}, "socratic"},
        {"no profile yet", {"fetchTovoProfile"}, true, {"fetchTovoProfile", "updateTovoProfile"}, "direct"},
        {"read fails", {"fetchTovoProfile"}, false, {"fetchTovoProfile"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log->clear();
        log->fail(c.failing);
        log->answerNotFound(c.notFound);
        tovo->stored = profile(QStringLiteral("friendly"), QString());
        // The fake outlives each case; without the reset, a write from an earlier row would be
        // taken for one in the last.
        tovo->lastUpdate.reset();
        auto model = makeModel();
        model->edit([](SettingsScreenState& s) { s.tutorStandingInstructions = QStringLiteral("  Show formulas. "); });
        // The fixture's session profile is empty in this test, which is what sends the save down
        // the path with the read.
        model->saveTutor();
        ASSERT_TRUE(idle(*model));
        EXPECT_EQ(log->calls(), c.calls);
        if (c.teachingStyle.isEmpty()) {
            EXPECT_FALSE(tovo->lastUpdate);
            EXPECT_EQ(model->screenState().errorMessage, "Couldn't save tutor. Please try again.");
            continue;
        }
        ASSERT_TRUE(tovo->lastUpdate && tovo->lastUpdate->bot);
        EXPECT_EQ(tovo->lastUpdate->bot->teachingStyle, c.teachingStyle);
        EXPECT_EQ(tovo->lastUpdate->bot->proactiveEagerness, c.notFound ? "balanced" : "eager");
        EXPECT_EQ(tovo->lastUpdate->bot->standingInstructions, "  Show formulas. ") << "untrimmed";
    }
}

TEST_F(SettingsViewModelTest, TheFileChoiceReadsAsAskUnlessAuto)
{
    // An absent choice stays absent and is not turned into a yes or no. Of the values present,
    // "auto" alone means false; an unknown word such as "whenever" falls back to asking.
    for (const auto& [choice, expected] :
         {std::pair{std::optional<QString>(), std::optional<bool>()}, {QStringLiteral("auto"), false},
          {QStringLiteral("ask"), true}, {QStringLiteral("whenever"), true}}) {
        tovo->stored.chatFileChoice = choice;
        auto model = makeModel();
        model->loadChatFileChoice();
        // A plain copy, since the lambda below could not capture the structured binding directly
        // before C++20.
        const std::optional<bool> wanted = expected;
        // In the first row the state matches before anything was read, so the condition also asks
        // for a logged call.
        processEventsUntil([&] { return log->calls().size() > 0 && model->screenState().askBeforeSearchingFiles == wanted; });
        EXPECT_EQ(model->screenState().askBeforeSearchingFiles, expected) << choice.value_or("absent").toStdString();
        log->clear();
    }
}

TEST_F(SettingsViewModelTest, AFailingFileChoiceSwitchGoesBackToWhatItWas)
{
    auto model = makeModel();
    log->fail({"updateFileChoice"});
    model->setAskBeforeSearchingFiles(true);
    EXPECT_EQ(model->screenState().askBeforeSearchingFiles, true) << "at once";
    // No flag in idle() covers this switch, so the arrival of the error is the sign that the call
    // ended.
    ASSERT_TRUE(processEventsUntil([&] { return model->screenState().errorMessage.has_value(); }));
    // Checked without a further wait, so the old value must be back by the time the error shows.
    EXPECT_EQ(model->screenState().askBeforeSearchingFiles, std::nullopt) << "back to absent";
    EXPECT_EQ(model->screenState().errorMessage, "updateFileChoice failed on the server.");
    // True is sent as "ask", and false further down as "auto".
    EXPECT_EQ(log->calls(), QStringList{"updateFileChoice ask"});

    log->fail({});
    log->clear();
    model->setAskBeforeSearchingFiles(false);
    // Starting a new change clears the error of the previous one at once.
    EXPECT_FALSE(model->screenState().errorMessage);
    ASSERT_TRUE(processEventsUntil([&] { return log->calls().size() == 1; }));
    EXPECT_EQ(log->calls(), QStringList{"updateFileChoice auto"});
}
