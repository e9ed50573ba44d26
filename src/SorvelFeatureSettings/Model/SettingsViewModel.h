#pragma once

#include "SorvelDomain/Account/AccountRecords.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

enum class TwoFactorDisableMethod { authenticatorCode, recoveryCode };

// Everything the account settings and the tutor settings show. The edited values sit beside their
// baselines (the values last loaded or saved), which exist only to tell what changed.
struct SettingsScreenState {
    bool isLoading = false;
    bool isSavingProfile = false;
    bool isSavingPreferences = false;
    bool isSendingPasswordReset = false;
    bool isLoadingSessions = false;
    bool isRevokingOtherSessions = false;
    std::optional<QString> terminatingSessionId;
    bool isStartingTwoFactor = false;
    bool isConfirmingTwoFactor = false;
    bool isDisablingTwoFactor = false;
    bool isDeletingAccount = false;
    std::optional<QString> statusMessage;
    std::optional<QString> errorMessage;
    QString displayName;
    bool generationCompleteEmailEnabled = true;
    bool pushStudyRemindersEnabled = true;
    bool pushDeadlineNudgesEnabled = true;
    bool pushPaceAlertsEnabled = true;
    QString tutorTone = QStringLiteral("friendly");
    QString tutorStandingInstructions;
    bool isSavingTutor = false;
    QString tutorInitialTone = QStringLiteral("friendly");
    QString tutorInitialStandingInstructions;
    // Nothing until the tutor profile was read.
    std::optional<bool> askBeforeSearchingFiles;
    QList<AccountSession> sessions;
    AccountTwoFactorStatus twoFactorStatus;
    std::optional<AccountTwoFactorEnrollment> twoFactorSetup;
    QList<QString> recoveryCodes;
    QString twoFactorCode;
    TwoFactorDisableMethod twoFactorDisableMethod = TwoFactorDisableMethod::authenticatorCode;
    QString twoFactorDisableInput;
    QString deleteAccountConfirmation;
    QString initialDisplayName;
    bool initialGenerationCompleteEmailEnabled = true;
    bool initialPushStudyRemindersEnabled = true;
    bool initialPushDeadlineNudgesEnabled = true;
    bool initialPushPaceAlertsEnabled = true;
    // Read with the push preferences and sent back with them; no screen edits it.
    qint64 notificationReminderHour = 9;

    bool operator==(const SettingsScreenState&) const = default;
};

// The model of the account settings screen and of the tutor settings sheet; each screen owns one.
// Every action clears both sentences when it starts and ends with a fixed success sentence in
// `statusMessage` or a fixed failure sentence in `errorMessage` (reads show the error's own
// sentence, and only the first failure of a read stays). In demo mode the account actions make no
// call and say so. Repository calls run on the worker pool, one after another within an action;
// results come back on the GUI thread while the model lives.
class SettingsViewModel : public QObject {
    Q_OBJECT
public:
    explicit SettingsViewModel(SettingsFeatureDependencies dependencies, QObject* parent = nullptr);
    ~SettingsViewModel() override;

    static QString title(TwoFactorDisableMethod method);

    const SettingsFeatureDependencies& dependencies() const { return dependencies_; }
    const SettingsScreenState& screenState() const { return state_; }
    // What the screens' controls write; announced as a change.
    void edit(const std::function<void(SettingsScreenState&)>& change);

    bool hasTutorChanges() const;
    bool canSaveProfile() const;
    bool hasNotificationChanges() const;
    bool canConfirmTwoFactor() const;
    bool canDisableTwoFactor() const;
    bool canDeleteAccount() const;

    // The profile, the notification preferences, then the security and the tutor profile. The
    // handle belongs to the screen that asked, which cancels it when it goes away.
    TaskHandle load();
    void saveProfile();
    void saveNotificationPreferences();
    // The session's current tutor profile into the tone and instructions and their baselines;
    // nothing without one.
    void applyTutorProfile();
    void saveTutor();
    TaskHandle loadChatFileChoice();
    void setAskBeforeSearchingFiles(bool ask);
    void loadSecurity();
    void signOutOtherSessions();
    void revokeSession(const QString& sessionId);
    void sendPasswordReset();
    void startTwoFactorSetup();
    void confirmTwoFactorSetup();
    void disableTwoFactor();
    void copyRecoveryCodes();
    // `done` learns, on the GUI thread, whether the account is gone.
    void deleteAccount(std::function<void(bool deleted)> done);

signals:
    void changed();

private:
    void begin();
    void readingFailure(const std::exception_ptr& error, const char* fallback);
    void applyDemoAccount();
    void captureProfileBaseline();
    void captureNotificationBaselines();
    TaskHandle runFlow(std::function<void(const QPointer<SettingsViewModel>& model)> flow);
    // The same for a write the learner asked for (a save, a revocation, a deletion): releasing the
    // model does not cancel it, so it reaches the server; its steps on the model end it once the
    // model is gone.
    TaskHandle runWriteFlow(std::function<void(const QPointer<SettingsViewModel>& model)> flow);
    static void securityFlow(const QPointer<SettingsViewModel>& model, const std::shared_ptr<AccountRepository>& account);

    SettingsFeatureDependencies dependencies_;
    SettingsScreenState state_;
    TaskBag tasks_; // last: cancelled first when the model goes
};

} // namespace sorvel
