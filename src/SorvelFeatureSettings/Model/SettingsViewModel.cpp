/*
 * Turns what the settings screens ask for into repository calls and folds the answers back into
 * one shared `state_`, with `changed()` telling the screens to read it again. An account action
 * typically raises its running flag and clears the old messages, answers by itself in demo mode,
 * and otherwise copies the values it needs into a flow. The flow works away from the model and
 * touches `state_` only through steps handed back to it. Flows that only read are held in `tasks_`
 * and cancelled with the model, while writes are started outside it. The edit checks compare
 * edited values with baselines, so a load or save has to move the baselines along with the values.
 */
#include "SorvelFeatureSettings/Model/SettingsViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/TovoRepository.h"
#include "SorvelFeatureSettings/Model/SecurityController.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTimeZone>

namespace sorvel {

namespace {

// Looks the text up in the "Settings" translation context; Qt returns the source text itself when
// no translation is found, so the English sentences here double as keys. Changing one detaches it
// from its translations.
QString localized(const char* text) { return QCoreApplication::translate("Settings", text); }

// Runs one repository call of a flow: its failure comes back, a cancellation ends the flow.
std::exception_ptr failureOf(const std::function<void()>& call)
{
    // Null means the call succeeded, so callers can test the result like a flag and still have the
    // original exception for its message. Results of the call itself travel through variables
    // captured by reference, which keep their earlier value when the call throws.
    try {
        call();
        return nullptr;
    } catch (const CancellationError&) {
        // This handler has to stand before the catch-all. Otherwise a cancelled flow would look
        // like a failed call, and the flow would go on to its next call and report an error.
        throw;
    } catch (...) {
        return std::current_exception();
    }
}

// Tells "there is no such record" from other failures: an error carrying status 404 gives true,
// one carrying 500 gives false. An error that does not provide an HTTP status also gives false,
// because the pointer cast then yields null.
bool isNotFound(const std::exception_ptr& error)
{
    bool notFound = false;
    inspectError(error, [&](const std::exception& failure) {
        const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure);
        notFound = status && status->httpStatusCode() == 404;
    });
    return notFound;
}

// Lowers a running flag when the flow ends, however it ends.
auto lowering(const QPointer<SettingsViewModel>& model, std::function<void(SettingsScreenState&)> lower)
{
    // The caller has to keep the returned guard in a named local for the whole flow, since its
    // destructor does the lowering. It runs on a plain return, an early return and a cancellation
    // thrown through the flow alike.
    return qScopeGuard([model, lower = std::move(lower)] {
        // Goes through `edit`, so lowering the flag also announces a change. Several flows have
        // already lowered the same flag together with their result; doing it again leaves the
        // value as it is.
        postToModel(model, [lower](SettingsViewModel& m) { m.edit(lower); });
    });
}

} // namespace

SettingsViewModel::SettingsViewModel(SettingsFeatureDependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

// Reaches the flows started with `runFlow` and the chat file read. Flows from `runWriteFlow` were
// never put in this bag and carry on.
SettingsViewModel::~SettingsViewModel() { tasks_.cancelAll(); }

QString SettingsViewModel::title(TwoFactorDisableMethod method)
{
    return method == TwoFactorDisableMethod::recoveryCode ? localized("Recovery Code") : localized("Authenticator Code");
}

// The change is applied before the signal, so a listener reading `screenState()` sees the new
// values. The signal is sent even when the callback left everything as it was.
void SettingsViewModel::edit(const std::function<void(SettingsScreenState&)>& change)
{
    change(state_);
    emit changed();
}

// Compares the instructions exactly, so an added trailing space counts as a change. It does not
// look at `isSavingTutor`; `saveTutor` checks that separately.
bool SettingsViewModel::hasTutorChanges() const
{
    return state_.tutorTone != state_.tutorInitialTone || state_.tutorStandingInstructions != state_.tutorInitialStandingInstructions;
}

// Surrounding blanks are ignored on both sides: with "Ann" as the baseline, " Ann " is nothing to
// save and "Anna" is. A save already running also answers no, which keeps a second one from
// starting.
bool SettingsViewModel::canSaveProfile() const
{
    return !state_.isSavingProfile && text::trimmed(state_.displayName) != text::trimmed(state_.initialDisplayName);
}

// One answer covers the email switch and the three push switches, because they are saved together.
// It is false while that save runs, even if a switch differs from its baseline.
bool SettingsViewModel::hasNotificationChanges() const
{
    return !state_.isSavingPreferences
        && (state_.generationCompleteEmailEnabled != state_.initialGenerationCompleteEmailEnabled
            || state_.pushStudyRemindersEnabled != state_.initialPushStudyRemindersEnabled
            || state_.pushDeadlineNudgesEnabled != state_.initialPushDeadlineNudgesEnabled
            || state_.pushPaceAlertsEnabled != state_.initialPushPaceAlertsEnabled);
}

// Six characters is a lower limit after trimming, not a format check: " 12345 " counts as five and
// is refused, "123456" passes, and so would a longer or non-numeric entry, which is left to the
// server to judge.
bool SettingsViewModel::canConfirmTwoFactor() const
{
    return !state_.isConfirmingTwoFactor && text::trimmed(state_.twoFactorCode).size() >= 6;
}

// Only asks for some text after trimming, with no minimum length, since the same field takes
// either an authenticator code or a recovery code.
bool SettingsViewModel::canDisableTwoFactor() const
{
    return !state_.isDisablingTwoFactor && !text::trimmed(state_.twoFactorDisableInput).isEmpty();
}

// The typed word is trimmed and upper-cased before the comparison, so " delete " is accepted while
// "delete it" is not. The word is fixed and does not go through translation.
bool SettingsViewModel::canDeleteAccount() const
{
    return !state_.isDeletingAccount && text::trimmed(state_.deleteAccountConfirmation).toUpper() == QLatin1String("DELETE");
}

// Does not announce the change itself. Callers raise their running flag around it and then emit
// once, so the screen sees the flag and the cleared messages together.
void SettingsViewModel::begin()
{
    state_.statusMessage.reset();
    state_.errorMessage.reset();
}

// Used by the reads, several of which may fail within one load. A message already present wins, so
// the later failures do not replace the first one. The fallback is translated only when the error
// has no sentence of its own. The caller emits `changed()`.
void SettingsViewModel::readingFailure(const std::exception_ptr& error, const char* fallback)
{
    if (state_.errorMessage)
        return;
    const QString message = FeatureLog::userMessage(error);
    state_.errorMessage = message.isEmpty() ? localized(fallback) : message;
}

void SettingsViewModel::applyDemoAccount()
{
    // What the demo said it saved is what it shows again, for as long as the demo session lasts.
    const DemoAccountSettings saved = dependencies_.demoAccount ? *dependencies_.demoAccount : DemoAccountSettings{};
    // Values the demo never saved fall back differently: the name and the email switch get fixed
    // defaults, while the push switches keep whatever the state holds now.
    state_.displayName = saved.displayName.value_or(localized("Demo User"));
    state_.generationCompleteEmailEnabled = saved.generationCompleteEmailEnabled.value_or(true);
    state_.pushStudyRemindersEnabled = saved.pushStudyRemindersEnabled.value_or(state_.pushStudyRemindersEnabled);
    state_.pushDeadlineNudgesEnabled = saved.pushDeadlineNudgesEnabled.value_or(state_.pushDeadlineNudgesEnabled);
    state_.pushPaceAlertsEnabled = saved.pushPaceAlertsEnabled.value_or(state_.pushPaceAlertsEnabled);
    state_.sessions.clear();
    state_.twoFactorStatus = AccountTwoFactorStatus{};
    // Taking both baselines here makes the freshly shown demo values count as unedited, so neither
    // save is offered until something is changed.
    captureProfileBaseline();
    captureNotificationBaselines();
}

// Each save takes as its baseline only what it sent, so an edit of the other kind still counts as
// unsaved.
void SettingsViewModel::captureProfileBaseline() { state_.initialDisplayName = state_.displayName; }

// Takes all four switches at once, matching the four comparisons in `hasNotificationChanges`. A
// switch added to one has to be added to the other, or it would either never count as changed or
// stay changed after a save.
void SettingsViewModel::captureNotificationBaselines()
{
    state_.initialGenerationCompleteEmailEnabled = state_.generationCompleteEmailEnabled;
    state_.initialPushStudyRemindersEnabled = state_.pushStudyRemindersEnabled;
    state_.initialPushDeadlineNudgesEnabled = state_.pushDeadlineNudgesEnabled;
    state_.initialPushPaceAlertsEnabled = state_.pushPaceAlertsEnabled;
}

// The flow is given a `QPointer` rather than `this`, because the model can be destroyed while a
// repository call is still running. Registering with `tasks_` is what lets the destructor cancel
// it.
TaskHandle SettingsViewModel::runFlow(std::function<void(const QPointer<SettingsViewModel>& model)> flow)
{
    return spawnFlow(this, tasks_, [model = QPointer(this), flow = std::move(flow)] { flow(model); });
}

// Differs from `runFlow` in not passing `tasks_`. The flow must therefore own all it needs, such
// as the repository pointer and the values to send, and may not rely on the model still being
// there.
TaskHandle SettingsViewModel::runWriteFlow(std::function<void(const QPointer<SettingsViewModel>& model)> flow)
{
    return spawnOutlivingFlow(this, [model = QPointer(this), flow = std::move(flow)] { flow(model); });
}

// The steps run in a fixed order, but one failed read does not stop the next: each error is caught
// and reported by its own step. A cancellation does end the sequence. In demo mode the state is
// filled at once and the returned handle is empty, as no task was started.
TaskHandle SettingsViewModel::load()
{
    state_.isLoading = true;
    begin();
    if (dependencies_.isDemoMode) {
        applyDemoAccount();
        state_.isLoading = false;
        emit changed();
        return {};
    }
    emit changed();
    return runFlow([account = dependencies_.accountRepository, push = dependencies_.pushNotificationRepository](const auto& model) {
        // Declared ahead of the reads so that it is destroyed when the flow ends: `isLoading`
        // stays up through the security and tutor steps as well.
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isLoading = false; });
        AccountProfile profile;
        const std::exception_ptr profileError = failureOf([&] { profile = account->fetchProfile(); });
        // Captures by copy, so the step holds its own profile and error instead of referring to
        // the flow's locals. After a failure the name, the email switch and their baselines all
        // keep their earlier values.
        onModel(model, [=](SettingsViewModel& m) {
            if (profileError) {
                m.readingFailure(profileError, "Could not load profile settings.");
            } else {
                m.state_.displayName = profile.displayName.value_or(QString());
                // The email switch counts as on when the preferences are missing as a whole or
                // when only this value is missing; just an explicit false turns it off.
                m.state_.generationCompleteEmailEnabled =
                    profile.emailPreferences ? profile.emailPreferences->generationCompleteEmailEnabled.value_or(true) : true;
                m.captureProfileBaseline();
                m.captureNotificationBaselines();
            }
            emit m.changed();
        });
        NotificationPreferences preferences;
        const std::exception_ptr preferencesError = failureOf([&] { preferences = push->fetchPreferences(); });
        onModel(model, [=](SettingsViewModel& m) {
            if (preferencesError) {
                m.readingFailure(preferencesError, "Could not load notification preferences.");
            } else {
                m.state_.pushStudyRemindersEnabled = preferences.studyRemindersEnabled;
                m.state_.pushDeadlineNudgesEnabled = preferences.deadlineNudgesEnabled;
                m.state_.pushPaceAlertsEnabled = preferences.paceAlertsEnabled;
                // Kept only so that `saveNotificationPreferences` can return it unchanged. Without
                // this line a save would send the default of 9 in place of the hour the server
                // holds.
                m.state_.notificationReminderHour = preferences.reminderHourLocal;
                m.captureProfileBaseline();
                m.captureNotificationBaselines();
            }
            emit m.changed();
        });
        securityFlow(model, account);
        // Makes no repository call: it copies the profile the session already has, so it adds no
        // further failure to the load.
        onModel(model, [](SettingsViewModel& m) { m.applyTutorProfile(); });
    });
}

// Shared by the load, the security reload and both kinds of revocation. It is static and takes the
// model as a guarded pointer because it runs inside a flow, where the model may already be gone.
// It tries the combined refresh first, and if one half failed it reports that half and reads the
// other by itself, so one failing read does not hide the data of both.
void SettingsViewModel::securityFlow(const QPointer<SettingsViewModel>& model, const std::shared_ptr<AccountRepository>& account)
{
    // Raised here too, since `load` and the revocations arrive without having set it.
    onModel(model, [](SettingsViewModel& m) { m.edit([](SettingsScreenState& s) { s.isLoadingSessions = true; }); });
    const auto lower = lowering(model, [](SettingsScreenState& s) { s.isLoadingSessions = false; });
    // After the try block exactly one of these three holds something, unless a cancellation left
    // the flow. The branches below depend on that: the last two read `refreshError` without
    // testing it, because the other two outcomes are already ruled out.
    std::optional<SecurityController::Security> security;
    std::optional<SecurityController::RefreshError> refreshError;
    std::exception_ptr otherError;
    try {
        security = SecurityController::refresh(*account);
    } catch (const SecurityController::RefreshError& error) {
        // Copied out of the handler because the kind and the underlying error are needed after the
        // exception itself is gone.
        refreshError = error;
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        otherError = std::current_exception();
    }
    if (security) {
        onModel(model, [=](SettingsViewModel& m) {
            m.state_.twoFactorStatus = security->twoFactorStatus;
            m.state_.sessions = security->sessions;
            emit m.changed();
        });
    } else if (otherError) {
        onModel(model, [=](SettingsViewModel& m) {
            m.readingFailure(otherError, "Could not load security settings.");
            emit m.changed();
        });
    } else if (refreshError->kind() == SecurityController::RefreshError::Kind::status) {
        onModel(model, [=](SettingsViewModel& m) {
            m.readingFailure(refreshError->underlying(), "Could not load two-factor status.");
            emit m.changed();
        });
        // The refresh stops at a failed status, so the sessions have not been asked for yet and
        // are read here. If this read fails too, `readingFailure` keeps the status message already
        // shown.
        QList<AccountSession> sessions;
        const std::exception_ptr error = failureOf([&] { sessions = account->listSessions(); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error)
                m.readingFailure(error, "Could not load active sessions.");
            else
                m.state_.sessions = sessions;
            emit m.changed();
        });
    } else {
        // The status the refresh read is not kept: it is read again beside the failed list.
        onModel(model, [=](SettingsViewModel& m) {
            m.readingFailure(refreshError->underlying(), "Could not load active sessions.");
            emit m.changed();
        });
        AccountTwoFactorStatus status;
        const std::exception_ptr error = failureOf([&] { status = account->fetchTwoFactorStatus(); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error)
                m.readingFailure(error, "Could not load two-factor status.");
            else
                m.state_.twoFactorStatus = status;
            emit m.changed();
        });
    }
}

// Raises the flag before the flow starts, so the screen can show the loading state at once instead
// of waiting for the first step of `securityFlow`. The demo has neither sessions nor a two-factor
// status to read and shows empty values.
void SettingsViewModel::loadSecurity()
{
    state_.isLoadingSessions = true;
    if (dependencies_.isDemoMode) {
        state_.twoFactorStatus = AccountTwoFactorStatus{};
        state_.sessions.clear();
        state_.isLoadingSessions = false;
        emit changed();
        return;
    }
    emit changed();
    runFlow([account = dependencies_.accountRepository](const auto& model) { securityFlow(model, account); });
}

// Does nothing when there is no change to save or a save is running, so callers need not check
// first.
void SettingsViewModel::saveProfile()
{
    if (!canSaveProfile())
        return;
    state_.isSavingProfile = true;
    begin();
    if (dependencies_.isDemoMode) {
        captureProfileBaseline();
        // Stored in the demo account as well as in the state, so that a later `load`, even by
        // another model sharing that account, shows the saved name again through
        // `applyDemoAccount`.
        if (dependencies_.demoAccount)
            dependencies_.demoAccount->displayName = state_.displayName;
        state_.statusMessage = localized("Saved in demo mode.");
        state_.isSavingProfile = false;
        emit changed();
        return;
    }
    emit changed();
    // Only the name is filled in. The email switch belongs to the other save, so an unsaved edit
    // of it is not sent along with the name.
    const AccountProfileUpdate update{.displayName = text::trimmed(state_.displayName), .locale = std::nullopt,
                                      .generationCompleteEmailEnabled = std::nullopt};
    runWriteFlow([account = dependencies_.accountRepository, update](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isSavingProfile = false; });
        const std::exception_ptr error = failureOf([&] { account->updateProfile(update); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error) {
                m.state_.errorMessage = localized("Could not save profile settings.");
            } else {
                m.captureProfileBaseline();
                m.state_.statusMessage = localized("Profile updated.");
            }
            // Lowered in the same step as the result, so the message and the end of the save reach
            // the screen in one change. The guard remains for the flow that ends before this step.
            m.state_.isSavingProfile = false;
            emit m.changed();
        });
    });
}

// One action over two repositories: the email switch is part of the account profile, the push
// switches belong to the notification preferences. Both requests are built before the flow starts,
// so switches flipped while it runs do not alter what is sent.
void SettingsViewModel::saveNotificationPreferences()
{
    if (!hasNotificationChanges())
        return;
    state_.isSavingPreferences = true;
    begin();
    if (dependencies_.isDemoMode) {
        captureNotificationBaselines();
        if (const auto& saved = dependencies_.demoAccount) {
            saved->generationCompleteEmailEnabled = state_.generationCompleteEmailEnabled;
            saved->pushStudyRemindersEnabled = state_.pushStudyRemindersEnabled;
            saved->pushDeadlineNudgesEnabled = state_.pushDeadlineNudgesEnabled;
            saved->pushPaceAlertsEnabled = state_.pushPaceAlertsEnabled;
        }
        state_.statusMessage = localized("Saved in demo mode.");
        state_.isSavingPreferences = false;
        emit changed();
        return;
    }
    emit changed();
    const AccountProfileUpdate email{.displayName = std::nullopt, .locale = std::nullopt,
                                     .generationCompleteEmailEnabled = state_.generationCompleteEmailEnabled};
    // The request carries the whole set of push values, not only the changed ones. The reminder
    // hour is the one last read, and the time zone is the system's current identifier, which gives
    // that local hour its meaning.
    const NotificationPreferences preferences{.studyRemindersEnabled = state_.pushStudyRemindersEnabled,
                                              .deadlineNudgesEnabled = state_.pushDeadlineNudgesEnabled,
                                              .paceAlertsEnabled = state_.pushPaceAlertsEnabled,
                                              .reminderHourLocal = state_.notificationReminderHour,
                                              .timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId())};
    runWriteFlow([account = dependencies_.accountRepository, push = dependencies_.pushNotificationRepository, email,
             preferences](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isSavingPreferences = false; });
        std::exception_ptr error = failureOf([&] { account->updateProfile(email); });
        // The push preferences are sent only after the email switch was accepted. If the second
        // call fails, the first has already taken effect, yet no baseline moves: all the edits
        // still count as unsaved, and a retry sends both requests again.
        if (!error)
            error = failureOf([&] { push->updatePreferences(preferences); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error) {
                m.state_.errorMessage = localized("Could not update notification preferences.");
            } else {
                m.captureNotificationBaselines();
                m.state_.statusMessage = localized("Notification preferences updated.");
            }
            m.state_.isSavingPreferences = false;
            emit m.changed();
        });
    });
}

void SettingsViewModel::applyTutorProfile()
{
    // The callback itself may be unset, which is treated the same as a session without a profile:
    // the fields and baselines stay as they are.
    const std::optional<TovoProfile> profile =
        dependencies_.currentTovoProfile ? dependencies_.currentTovoProfile() : std::nullopt;
    if (!profile)
        return;
    const QString tone = TovoProfileOptions::resolveTone(profile->bot.tone, profile->options);
    // Edited value and baseline receive the same resolved tone. If the baseline took the raw value
    // instead, a tone that resolves to something else would show up as an unsaved change at once.
    // Unsaved edits of both fields are replaced here.
    state_.tutorTone = state_.tutorInitialTone = tone;
    state_.tutorStandingInstructions = state_.tutorInitialStandingInstructions = profile->bot.standingInstructions;
    emit changed();
}

// Sends the complete bot configuration although the screen edits just the tone and the
// instructions; the remaining settings are carried over from the current profile. That profile is
// taken before the flow starts, and the flow is `mutable` because it may have to fill in the copy
// itself.
void SettingsViewModel::saveTutor()
{
    if (!hasTutorChanges() || state_.isSavingTutor)
        return;
    state_.isSavingTutor = true;
    state_.errorMessage.reset();
    emit changed();
    std::optional<TovoProfile> current = dependencies_.currentTovoProfile ? dependencies_.currentTovoProfile() : std::nullopt;
    runWriteFlow([tovo = dependencies_.tovoRepository, current, tone = state_.tutorTone,
                  instructions = state_.tutorStandingInstructions,
                  onUpdated = dependencies_.onTovoProfileUpdated](const auto& model) mutable {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isSavingTutor = false; });
        const auto fail = [&] {
            onModel(model, [](SettingsViewModel& m) {
                m.state_.errorMessage = localized("Couldn't save tutor. Please try again.");
                m.state_.isSavingTutor = false;
                emit m.changed();
            });
        };
        // Without the session's profile the bot's other settings are read first, so a save never
        // overwrites them with defaults; only a learner who has no profile yet gets the defaults.
        if (!current) {
            const std::exception_ptr error = failureOf([&] { current = tovo->fetchProfile(); });
            // A 404 leaves `current` empty and the flow goes on to create a profile from the
            // defaults below. Another failure, say a 500, says nothing about whether a profile
            // exists, so the save stops before anything is written.
            if (error && !isNotFound(error))
                return fail();
        }
        const TovoProfileUpdate update{
            .bot = TovoBotConfig{.emoji = current ? current->bot.emoji : QString(),
                                 .tone = tone,
                                 .teachingStyle = current ? current->bot.teachingStyle : QStringLiteral("direct"),
                                 .capabilities = current ? current->bot.capabilities : QList<QString>(),
                                 .standingInstructions = instructions,
                                 .proactiveEagerness = current ? current->bot.proactiveEagerness : QStringLiteral("balanced")},
            .reminders = std::nullopt,
        };
        TovoProfile saved;
        // A non-null result means the update failed, in which case `saved` holds no reply and must
        // not reach the steps below.
        if (failureOf([&] { saved = tovo->updateProfile(update); }))
            return fail();
        // The session's copy of the tutor follows the server whether or not this screen still shows.
        if (onUpdated) {
            // Posted to the application object rather than the model, and ahead of the model step,
            // because that step ends the flow once the model is gone. In the opposite order a
            // closed screen would keep the session from learning about the new profile.
            if (QCoreApplication* app = QCoreApplication::instance())
                postCall(app, [onUpdated, saved] { onUpdated(saved); });
        }
        onModel(model, [=](SettingsViewModel& m) {
            // The baselines come from the server's reply and the edited fields are left alone. If
            // "friendly" was sent and the learner picked another tone meanwhile, the baseline
            // becomes "friendly" and the newer choice still counts as unsaved.
            m.state_.tutorInitialTone = saved.bot.tone;
            m.state_.tutorInitialStandingInstructions = saved.bot.standingInstructions;
            m.state_.statusMessage = localized("Tutor saved.");
            m.state_.isSavingTutor = false;
            emit m.changed();
        });
    });
}

// The handle goes both into the bag and to the caller, so either the model's end or the caller can
// cancel the read. No failure callback is given here, so a failed read does not change the choice
// shown.
TaskHandle SettingsViewModel::loadChatFileChoice()
{
    TaskHandle handle = runTask(
        this, [tovo = dependencies_.tovoRepository] { return tovo->fetchProfile(); },
        [this](const TovoProfile& profile) {
            // A profile without a stored choice shows as unknown, not as off. Otherwise "auto"
            // means do not ask, and any other value, "ask" included, means ask.
            if (!profile.chatFileChoice)
                state_.askBeforeSearchingFiles.reset();
            else
                state_.askBeforeSearchingFiles = *profile.chatFileChoice != QLatin1String("auto");
            emit changed();
        },
        "settings.chatFileChoice.load");
    tasks_.add(handle);
    return handle;
}

// Shows the new choice at once and takes it back if the server refuses. The earlier value is kept
// as an optional, so a choice that was still unknown returns to unknown rather than to false.
void SettingsViewModel::setAskBeforeSearchingFiles(bool ask)
{
    const std::optional<bool> previous = state_.askBeforeSearchingFiles;
    state_.askBeforeSearchingFiles = ask;
    state_.errorMessage.reset();
    emit changed();
    // Not in the bag: the choice reaches the server even when the settings close first.
    runTask(
        this,
        [tovo = dependencies_.tovoRepository, ask] { tovo->updateFileChoice(ask ? QStringLiteral("ask") : QStringLiteral("auto")); },
        [] {},
        [this, previous](const std::exception_ptr& error) {
            state_.askBeforeSearchingFiles = previous;
            state_.errorMessage = FeatureLog::userMessage(error);
            emit changed();
        });
}

// A successful revocation is followed by a fresh security read, so the list shows what the server
// now holds. The running flag is lowered by the guard alone and thus stays up until that read has
// ended.
void SettingsViewModel::signOutOtherSessions()
{
    state_.isRevokingOtherSessions = true;
    begin();
    if (dependencies_.isDemoMode) {
        state_.statusMessage = localized("No other demo sessions.");
        state_.isRevokingOtherSessions = false;
        emit changed();
        return;
    }
    emit changed();
    runWriteFlow([account = dependencies_.accountRepository](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isRevokingOtherSessions = false; });
        const std::exception_ptr error = failureOf([&] { account->revokeOtherSessions(); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error)
                m.state_.errorMessage = localized("Could not sign out other sessions.");
            else
                m.state_.statusMessage = localized("Signed out other sessions.");
            emit m.changed();
        });
        if (!error)
            securityFlow(model, account);
    });
}

// An empty id is ignored before anything changes. Otherwise the id marks the row being revoked and
// is copied into the flow, which can outlast the caller's string. On success the sessions are read
// again instead of removing the row locally.
void SettingsViewModel::revokeSession(const QString& sessionId)
{
    if (sessionId.isEmpty())
        return;
    state_.terminatingSessionId = sessionId;
    begin();
    if (dependencies_.isDemoMode) {
        state_.statusMessage = localized("No active demo sessions.");
        state_.terminatingSessionId.reset();
        emit changed();
        return;
    }
    emit changed();
    runWriteFlow([account = dependencies_.accountRepository, sessionId](const auto& model) {
        // Another row's revocation started since keeps its mark.
        const auto lower = lowering(model, [sessionId](SettingsScreenState& s) {
            // If A is being revoked and B is started, the mark holds B; when A's flow ends, the
            // ids differ and B keeps its mark until its own flow ends. Clearing it without the
            // test would make B look finished too early.
            if (s.terminatingSessionId == sessionId)
                s.terminatingSessionId.reset();
        });
        const std::exception_ptr error = failureOf([&] { account->revokeSession(sessionId); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error)
                m.state_.errorMessage = localized("Could not revoke this session.");
            else
                m.state_.statusMessage = localized("Session revoked.");
            emit m.changed();
        });
        if (!error)
            securityFlow(model, account);
    });
}

void SettingsViewModel::sendPasswordReset()
{
    const QString email = dependencies_.user.email.value_or(QString());
    // Checked before the demo case, so a demo user without an email gets this sentence. It returns
    // before `begin()`, which is why it clears the status message by hand.
    if (email.isEmpty()) {
        state_.errorMessage = localized("No email is associated with this account.");
        state_.statusMessage.reset();
        emit changed();
        return;
    }
    state_.isSendingPasswordReset = true;
    begin();
    // The demo sends no mail: refused at once, as two-factor setup is, not a send that failed.
    if (dependencies_.isDemoMode) {
        state_.errorMessage = localized("Password reset is unavailable in demo mode.");
        state_.isSendingPasswordReset = false;
        emit changed();
        return;
    }
    emit changed();
    runWriteFlow([account = dependencies_.accountRepository, email](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isSendingPasswordReset = false; });
        const std::exception_ptr error = failureOf([&] { account->sendPasswordReset(email); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error)
                m.state_.errorMessage = localized("Could not send password reset email.");
            else
                m.state_.statusMessage = localized("Password reset email sent.");
            m.state_.isSendingPasswordReset = false;
            emit m.changed();
        });
    });
}

// Started as a read flow, so closing the screen cancels it, unlike the confirmation, which is what
// turns two-factor on.
void SettingsViewModel::startTwoFactorSetup()
{
    state_.isStartingTwoFactor = true;
    begin();
    if (dependencies_.isDemoMode) {
        state_.errorMessage = localized("Two-factor setup is unavailable in demo mode.");
        state_.isStartingTwoFactor = false;
        emit changed();
        return;
    }
    emit changed();
    runFlow([account = dependencies_.accountRepository](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isStartingTwoFactor = false; });
        AccountTwoFactorEnrollment enrollment;
        const std::exception_ptr error = failureOf([&] { enrollment = account->startTwoFactorEnrollment(); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error) {
                m.state_.errorMessage = localized("Could not start two-factor setup.");
            } else {
                // A new enrollment makes the earlier codes and the half-typed digits obsolete, so
                // they are cleared together with its arrival. After a failure none of this is
                // touched, and an enrollment already on screen stays.
                m.state_.twoFactorSetup = enrollment;
                m.state_.recoveryCodes.clear();
                m.state_.twoFactorCode.clear();
                m.state_.statusMessage = localized("Scan the QR code and enter the 6-digit code.");
            }
            m.state_.isStartingTwoFactor = false;
            emit m.changed();
        });
    });
}

// The code is trimmed and copied before the flow starts, so typing in the field afterwards does
// not change what is confirmed. After a refusal the enrollment and the typed code remain, and the
// learner can correct the code without starting over.
void SettingsViewModel::confirmTwoFactorSetup()
{
    if (!canConfirmTwoFactor())
        return;
    const QString code = text::trimmed(state_.twoFactorCode);
    state_.isConfirmingTwoFactor = true;
    begin();
    if (dependencies_.isDemoMode) {
        state_.errorMessage = localized("Two-factor setup is unavailable in demo mode.");
        state_.isConfirmingTwoFactor = false;
        emit changed();
        return;
    }
    emit changed();
    runWriteFlow([account = dependencies_.accountRepository, code](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isConfirmingTwoFactor = false; });
        QList<QString> codes;
        const std::exception_ptr error = failureOf([&] { codes = account->confirmTwoFactor(code); });
        // Two-factor is on once the confirmation succeeded, whatever the status read after it says:
        // a failed read leaves the status for the next load.
        onModel(model, [=](SettingsViewModel& m) {
            if (error) {
                m.state_.errorMessage = localized("Could not confirm two-factor setup.");
            } else {
                // The recovery codes come only with this reply, so they are stored in the same
                // step that closes the enrollment; the status read that follows does not bring
                // them.
                m.state_.recoveryCodes = codes;
                m.state_.twoFactorCode.clear();
                m.state_.twoFactorSetup.reset();
                m.state_.statusMessage = localized("Two-factor enabled.");
            }
            emit m.changed();
        });
        if (error)
            return;
        AccountTwoFactorStatus status;
        if (!failureOf([&] { status = account->fetchTwoFactorStatus(); }))
            onModel(model, [=](SettingsViewModel& m) { m.edit([&](SettingsScreenState& s) { s.twoFactorStatus = status; }); });
    });
}

// Passes the typed value as either an authenticator token or a recovery code, never both. With the
// recovery method chosen, " abcd " becomes the recovery code "abcd" and the token stays empty;
// with the other method it is the reverse.
void SettingsViewModel::disableTwoFactor()
{
    if (!canDisableTwoFactor())
        return;
    const QString value = text::trimmed(state_.twoFactorDisableInput);
    const bool byRecoveryCode = state_.twoFactorDisableMethod == TwoFactorDisableMethod::recoveryCode;
    const std::optional<QString> token = byRecoveryCode ? std::nullopt : std::optional(value);
    const std::optional<QString> recoveryCode = byRecoveryCode ? std::optional(value) : std::nullopt;
    state_.isDisablingTwoFactor = true;
    begin();
    if (dependencies_.isDemoMode) {
        state_.errorMessage = localized("Two-factor settings are unavailable in demo mode.");
        state_.isDisablingTwoFactor = false;
        emit changed();
        return;
    }
    emit changed();
    runWriteFlow([account = dependencies_.accountRepository, token, recoveryCode](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isDisablingTwoFactor = false; });
        std::exception_ptr error = failureOf([&] { account->disableTwoFactor(token, recoveryCode); });
        if (!error) {
            // Done as soon as the server has accepted, ahead of the status read: the typed value
            // has served its purpose and the recovery codes belong to the setup just switched off.
            onModel(model, [](SettingsViewModel& m) {
                m.edit([](SettingsScreenState& s) {
                    s.twoFactorDisableInput.clear();
                    s.recoveryCodes.clear();
                });
            });
        }
        AccountTwoFactorStatus status;
        // The status shown is read from the server instead of being set to off locally, and it is
        // read only after the disable call went through.
        if (!error)
            error = failureOf([&] { status = account->fetchTwoFactorStatus(); });
        onModel(model, [=](SettingsViewModel& m) {
            if (error) {
                m.state_.errorMessage = localized("Could not disable two-factor.");
            } else {
                m.state_.twoFactorStatus = status;
                m.state_.statusMessage = localized("Two-factor disabled.");
            }
            m.state_.isDisablingTwoFactor = false;
            emit m.changed();
        });
    });
}

void SettingsViewModel::copyRecoveryCodes()
{
    if (state_.recoveryCodes.isEmpty()) {
        state_.errorMessage = localized("No recovery codes to copy.");
        emit changed();
        return;
    }
    // One code per line, with no line break after the last one.
    const QString codes = state_.recoveryCodes.join(QLatin1Char('\n'));
    const auto& copy = dependencies_.clipboard.copySecretString;
    // A copy function that is not set and one that reports failure lead to the same message; the
    // test for the first has to come before the call.
    if (copy && copy(codes))
        state_.statusMessage = localized("Recovery codes copied.");
    else
        state_.errorMessage = localized("Clipboard is unavailable in this build.");
    emit changed();
}

// `done` may be empty, which the small wrapper absorbs. The two refusals, a missing confirmation
// word and demo mode, answer false before this method returns, so a caller must be ready for
// `done` to run during the call. Otherwise the answer follows the server's reply.
void SettingsViewModel::deleteAccount(std::function<void(bool deleted)> done)
{
    const auto answer = [done](bool deleted) {
        if (done)
            done(deleted);
    };
    if (!canDeleteAccount())
        return answer(false);
    state_.isDeletingAccount = true;
    begin();
    if (dependencies_.isDemoMode) {
        state_.errorMessage = localized("Account deletion is unavailable in demo mode.");
        state_.isDeletingAccount = false;
        emit changed();
        return answer(false);
    }
    emit changed();
    runWriteFlow([account = dependencies_.accountRepository, answer](const auto& model) {
        const auto lower = lowering(model, [](SettingsScreenState& s) { s.isDeletingAccount = false; });
        const std::exception_ptr error = failureOf([&] { account->deleteAccount(); });
        // The answer does not wait for the screen: an account gone on the server ends the session
        // even when settings closed meanwhile.
        settle(model, [&](SettingsViewModel* m) {
            if (m) {
                if (error)
                    m->state_.errorMessage = localized("Could not delete account.");
                else
                    m->state_.statusMessage = localized("Account deleted.");
                m->state_.isDeletingAccount = false;
                emit m->changed();
            }
            answer(!error);
        });
    });
}

} // namespace sorvel
