#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QImage;
class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class NotificationPermissionControl;
class SettingsMessages;
class SettingsViewModel;
class SorvelBadge;
class SorvelButton;
class SupportViewModel;
struct AccountSession;
struct SettingsScreenState;

// The account settings of the signed-in learner: one scrolling column of cards for the account,
// the study e-mail, the push notifications with the desktop's permission, the device sessions,
// password, two-factor and deletion, the support conversation (when the session offers it) and the
// display name. Every change goes through the screen's own settings model; the screen reloads it
// each time it comes on screen and, while shown, counts as a host of the support conversation.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // `onSignOut` is called once the account has been deleted.
    SettingsView(SettingsFeatureDependencies dependencies, SupportViewModel& support, bool showsSupport,
                 std::function<void()> onSignOut, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsViewModel& viewModel() const { return *viewModel_; }
    // The desktop brought the application to the front again: the permission may have changed.
    void applicationBecameActive();
    // The support conversation's sheet while it is shown.
    QWidget* supportSheet() const;

    // "This device", else the device name, else the platform, else "Unknown device".
    static QString sessionDisplayName(const AccountSession& session);
    // The last-seen time in the locale's short form, the text as received when it is no internet
    // date-time, "unknown" without one.
    static QString lastActiveText(const std::optional<QString>& lastSeenAt);
    // The enrolment's QR code from a data URL (the payload after the first comma) or bare strict
    // Base64; a null image when it cannot be read.
    static QImage qrImage(const QString& qrCodeDataUrl);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* accountCard();
    QWidget* emailCard();
    QWidget* pushCard();
    QWidget* supportCard();
    QWidget* profileCard();
    void addSwitch(QVBoxLayout* column, const QString& title, const std::optional<QString>& detail, const QString& name,
                   bool SettingsScreenState::*field);
    void render();
    void presentSupport();

    std::unique_ptr<SettingsViewModel> viewModel_;
    QPointer<SupportViewModel> support_;
    bool showsSupport_;
    std::function<void()> onSignOut_;
    TaskHandle loadTask_;
    bool read_ = false;
    QWidget* loading_ = nullptr;
    SettingsMessages* messages_ = nullptr;
    QList<std::pair<QCheckBox*, bool SettingsScreenState::*>> switches_;
    NotificationPermissionControl* permission_ = nullptr;
    SorvelBadge* unreadBadge_ = nullptr;
    SorvelButton* talkToSupport_ = nullptr;
    QLineEdit* displayName_ = nullptr;
    SorvelButton* saveProfile_ = nullptr;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet supportSheet_;
};

} // namespace sorvel
