/*
 * Lets settings tests script the server's behaviour and see afterwards which calls were made. Each
 * logged fake method first passes its name and arguments to one shared call log, which may block
 * or throw there, so a failed or cancelled call never reaches the fake's own state.
 * SettingsFixture creates the log, hands it to the three fakes and wraps them in the dependency
 * bundle a screen is built from. Writes do not change what later reads return. A few methods, such
 * as registerDevice and fetchBootstrap, skip the log and so never appear in a test's list of
 * calls.
 */
#pragma once

// Scripted account, push and tutor repositories for the settings tests: every call is logged by
// name, a call named in `failing` throws, and a call named in `held` waits until released.
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/AccountRepository.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelDomain/Repositories/TovoRepository.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QSet>
#include <QStringList>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// A failure with an HTTP status, as the REST client raises one.
class StatusError : public Error, public HTTPStatusProviding {
public:
    explicit StatusError(qint64 status) : Error(QStringLiteral("HTTP %1").arg(status)), status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    qint64 status_;
};

// The calls of all three fakes, in order, with their arguments.
class SettingsCallLog {
public:
    // A held call waits for its release; one whose task is cancelled meanwhile leaves with
    // CancellationError, as a cancelled request does.
    void record(const QString& call)
    {
        const auto token = currentCancellationToken();
        CancellationToken::Registration registration;
        // Registered before the lock below is taken, and released after it, since the callback
        // locks the same non-recursive mutex. Without a token, a held call can be ended by
        // release() alone.
        if (token)
            registration = token->onCancel([this] {
                { std::lock_guard lock(mutex_); }
                // Passing through the mutex first closes a gap: a waiter that has just found the
                // token not cancelled still holds the mutex, so the notification cannot come
                // before it sleeps and be lost.
                changed_.notify_all();
            });
        std::unique_lock lock(mutex_);
        calls_ << call;
        // Holds and failures go by the first word alone: "revokeSession s2" is matched as
        // "revokeSession", whatever its argument.
        const QString name = call.section(QLatin1Char(' '), 0, 0);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_.contains(name) || (token && token->isCancelled()); });
        // The wait can end with the name still held only through cancellation. A cancelled call
        // throws even if it was never held, and stays out of answered_.
        if (held_.contains(name) || (token && token->isCancelled()))
            throw CancellationError();
        // Added before the failure check, so a call that then throws its scripted error still
        // counts as answered.
        answered_ << name;
        if (failing_.contains(name)) {
            // The 404 needs both settings: notFound_ has no effect unless fetchTovoProfile is also
            // listed in failing_.
            if (name == QLatin1String("fetchTovoProfile") && notFound_)
                throw StatusError(404);
            throw SorvelError::validation(QStringLiteral("%1 failed on the server.").arg(name));
        }
    }
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // The names of the calls that got past their hold (a cancelled one never does).
    QStringList answered() const
    {
        std::lock_guard lock(mutex_);
        return answered_;
    }
    // Replaces the whole set, so fail({}) ends all scripted failures and a new list drops the
    // earlier names.
    void fail(const QStringList& names)
    {
        std::lock_guard lock(mutex_);
        failing_ = QSet<QString>(names.begin(), names.end());
    }
    // The tutor profile read fails with 404 (a learner without a profile).
    void answerNotFound(bool notFound)
    {
        std::lock_guard lock(mutex_);
        notFound_ = notFound;
    }
    void hold(const QString& name)
    {
        std::lock_guard lock(mutex_);
        held_.insert(name);
    }
    void release(const QString& name)
    {
        std::lock_guard lock(mutex_);
        held_.remove(name);
        changed_.notify_all();
    }
    // Forgets just the list of calls; answered names, failures and holds carry on.
    void clear()
    {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    QStringList calls_;
    QStringList answered_;
    QSet<QString> failing_;
    QSet<QString> held_;
    bool notFound_ = false;
};

class FakeAccountRepository final : public AccountRepository {
public:
    explicit FakeAccountRepository(std::shared_ptr<SettingsCallLog> log) : log_(std::move(log)) {}

    // The e-mail choice is off here while a fresh screen starts with it on, so a test can tell a
    // loaded value from a default.
    AccountProfile profile = [] {
        AccountProfile p;
        p.displayName = QStringLiteral("Ada");
        p.emailPreferences = AccountEmailPreferences{.generationCompleteEmailEnabled = false};
        return p;
    }();
    QList<AccountSession> sessions{session(QStringLiteral("s1"), true), session(QStringLiteral("s2"), false, QStringLiteral("Laptop"))};
    // Guards sessions in listSessions() and setSessions(). Code that changes the field directly
    // must first wait until no read is running.
    std::mutex sessionsMutex_;

    static AccountSession session(const QString& id, bool current, std::optional<QString> deviceName = std::nullopt)
    {
        AccountSession s;
        s.sessionId = id;
        s.deviceName = std::move(deviceName);
        if (current)
            s.isCurrent = true;
        return s;
    }
    // Confirming or disabling two-factor does not change this; a test sets it to what the next
    // status read should say.
    AccountTwoFactorStatus twoFactorStatus{};
    AccountTwoFactorEnrollment enrollment{.secret = QStringLiteral("JBSWY3DP"), .otpauthUrl = QStringLiteral("otpauth://x"),
                                          .qrCodeDataUrl = QString()};
    QList<QString> recoveryCodes{QStringLiteral("aaaa-1111"), QStringLiteral("bbbb-2222")};
    QList<AccountProfileUpdate> updates;

    std::optional<QString> currentSessionId() const override { return QStringLiteral("s1"); }
    void bootstrapAccount(const std::optional<InfluencerAttribution>&) override { log_->record(QStringLiteral("bootstrapAccount")); }
    void registerSession() override { log_->record(QStringLiteral("registerSession")); }
    AccountProfile fetchProfile() override
    {
        log_->record(QStringLiteral("fetchProfile"));
        return profile;
    }
    // An absent field adds nothing to the logged text, so the log shows which fields were sent: a
    // name alone gives "updateProfile name=Ada L.", an e-mail choice of false alone gives
    // "updateProfile email=off".
    void updateProfile(const AccountProfileUpdate& update) override
    {
        log_->record(QStringLiteral("updateProfile ")
                     + (update.displayName ? QStringLiteral("name=") + *update.displayName : QString())
                     + (update.generationCompleteEmailEnabled
                            ? QStringLiteral("email=") + (*update.generationCompleteEmailEnabled ? "on" : "off")
                            : QString()));
    }
    QList<AccountSession> listSessions() override
    {
        log_->record(QStringLiteral("listSessions"));
        std::lock_guard lock(sessionsMutex_);
        return sessions;
    }
    // For a test that changes the sessions while a screen's refresh may still read them.
    void setSessions(QList<AccountSession> list)
    {
        std::lock_guard lock(sessionsMutex_);
        sessions = std::move(list);
    }
    void revokeSession(const QString& sessionId) override { log_->record(QStringLiteral("revokeSession ") + sessionId); }
    void revokeOtherSessions() override { log_->record(QStringLiteral("revokeOtherSessions")); }
    AccountTwoFactorStatus fetchTwoFactorStatus() override
    {
        log_->record(QStringLiteral("fetchTwoFactorStatus"));
        return twoFactorStatus;
    }
    AccountTwoFactorEnrollment startTwoFactorEnrollment() override
    {
        log_->record(QStringLiteral("startTwoFactorEnrollment"));
        return enrollment;
    }
    QList<QString> confirmTwoFactor(const QString& code) override
    {
        // The brackets make white space at either end of the code visible in the log.
        log_->record(QStringLiteral("confirmTwoFactor [") + code + QLatin1Char(']'));
        return recoveryCodes;
    }
    void disableTwoFactor(const std::optional<QString>& code, const std::optional<QString>& recoveryCode) override
    {
        // A dash stands for an absent argument, which shows whether the value went as a code or as
        // a recovery code.
        log_->record(QStringLiteral("disableTwoFactor token=") + code.value_or(QStringLiteral("-")) + QStringLiteral(" recovery=")
                     + recoveryCode.value_or(QStringLiteral("-")));
    }
    void sendPasswordReset(const QString& email) override { log_->record(QStringLiteral("sendPasswordReset ") + email); }
    void deleteAccount() override { log_->record(QStringLiteral("deleteAccount")); }

private:
    std::shared_ptr<SettingsCallLog> log_;
};

class FakePushNotificationRepository final : public PushNotificationRepository {
public:
    explicit FakePushNotificationRepository(std::shared_ptr<SettingsCallLog> log) : log_(std::move(log)) {}

    // Deadline nudges off and hour 18 differ from a fresh screen's defaults of on and 9, which
    // makes a successful read visible.
    NotificationPreferences preferences{.studyRemindersEnabled = true, .deadlineNudgesEnabled = false,
                                        .paceAlertsEnabled = true, .reminderHourLocal = 18, .timezone = QStringLiteral("UTC")};
    std::optional<NotificationPreferences> lastWritten;

    void registerDevice(const QString&) override {}
    void unregisterDevice(const QString&) override {}
    NotificationPreferences fetchPreferences() override
    {
        log_->record(QStringLiteral("fetchPreferences"));
        return preferences;
    }
    // Echoes what was sent without storing it in preferences, so a later fetch returns the old
    // values; lastWritten is what a test checks.
    NotificationPreferences updatePreferences(const NotificationPreferences& written) override
    {
        log_->record(QStringLiteral("updatePreferences"));
        lastWritten = written;
        return written;
    }
    void reportAuthorization(const QString&) override {}

private:
    std::shared_ptr<SettingsCallLog> log_;
};

class FakeTovoRepository final : public TovoRepository {
public:
    explicit FakeTovoRepository(std::shared_ptr<SettingsCallLog> log) : log_(std::move(log)) {}

    TovoProfile stored;
    std::optional<TovoProfileUpdate> lastUpdate;
    // The tone the server keeps, when it changes what it was sent.
    std::optional<QString> savedTone;

    TovoBootstrapResponse fetchBootstrap() override { return {}; }
    TovoProfile fetchProfile() override
    {
        // Logged under its own name to keep it apart from the account's fetchProfile.
        log_->record(QStringLiteral("fetchTovoProfile"));
        return stored;
    }
    TovoProfile updateProfile(const TovoProfileUpdate& update) override
    {
        log_->record(QStringLiteral("updateTovoProfile"));
        lastUpdate = update;
        TovoProfile saved = stored;
        if (update.bot)
            saved.bot = *update.bot;
        if (savedTone)
            saved.bot.tone = *savedTone;
        return saved;
    }
    QString updateFileChoice(const QString& fileChoice) override
    {
        log_->record(QStringLiteral("updateFileChoice ") + fileChoice);
        return fileChoice;
    }

private:
    std::shared_ptr<SettingsCallLog> log_;
};

// A bundle over the three fakes; the session's tutor profile is `currentProfile`.
struct SettingsFixture {
    // Must stay ahead of the fakes: their initialisers below use it, and members are initialised
    // in declaration order.
    std::shared_ptr<SettingsCallLog> log = std::make_shared<SettingsCallLog>();
    std::shared_ptr<FakeAccountRepository> account = std::make_shared<FakeAccountRepository>(log);
    std::shared_ptr<FakePushNotificationRepository> push = std::make_shared<FakePushNotificationRepository>(log);
    std::shared_ptr<FakeTovoRepository> tovo = std::make_shared<FakeTovoRepository>(log);
    // Read anew through the pointer at each request, so a test may set or replace the profile
    // after the screen exists.
    std::shared_ptr<std::optional<TovoProfile>> currentProfile = std::make_shared<std::optional<TovoProfile>>();
    std::shared_ptr<QList<TovoProfile>> handedBack = std::make_shared<QList<TovoProfile>>();
    std::shared_ptr<QStringList> copied = std::make_shared<QStringList>();
    bool clipboardWorks = true;

    // The demo session's saved account settings, shared by every screen made here.
    std::shared_ptr<DemoAccountSettings> demoAccount = std::make_shared<DemoAccountSettings>();

    SettingsFeatureDependencies dependencies(bool demo = false, std::optional<QString> email = QStringLiteral("ada@example.com"))
    {
        // The callbacks hold the shared pointers and not this fixture, so they stay usable in work
        // that outlives it.
        const auto copiedTexts = copied;
        // Copied here, so a change of clipboardWorks counts only for bundles made afterwards.
        const bool works = clipboardWorks;
        return SettingsFeatureDependencies{
            .isDemoMode = demo,
            .demoAccount = demo ? demoAccount : nullptr,
            .user = SettingsSessionIdentity{QStringLiteral("uid-1"), std::move(email)},
            .accountRepository = account,
            .pushNotificationRepository = push,
            .tovoRepository = tovo,
            .clipboard = ClipboardClient{[](const QString&) { return false; },
                                         [copiedTexts, works](const QString& text) {
                                             // Recorded even when the copy is reported as failed.
                                             // The first clipboard function records nothing, so
                                             // copied lists only texts sent through this one.
                                             copiedTexts->append(text);
                                             return works;
                                         }},
            .currentTovoProfile = [profile = currentProfile] { return *profile; },
            .onTovoProfileUpdated = [back = handedBack](const TovoProfile& p) { back->append(p); },
        };
    }
};

} // namespace sorvel::testing
