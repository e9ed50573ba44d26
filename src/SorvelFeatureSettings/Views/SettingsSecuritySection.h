#pragma once

#include "SorvelDomain/Account/AccountRecords.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class SorvelSheetHost;

class SettingsViewModel;
class SorvelBadge;
class SorvelButton;
class SorvelKeyedSlot;
class SorvelSegmentedControl;
class ThemedText;

// Password reset, two-factor (status, enrolment with its QR code and code, the recovery codes,
// removal with either kind of code) and the deletion of the account behind the typed word and a
// confirmation. Every action is the model's; the section only shows its state.
class SettingsSecuritySection : public QWidget {
    Q_OBJECT
public:
    // `onSignOut` ends the session once the account has been deleted.
    SettingsSecuritySection(SettingsViewModel& viewModel, std::function<void()> onSignOut, QWidget* parent = nullptr);

    // The deletion's confirmation while it is asked.
    SorvelSheetHost* deleteConfirmation() const;

private:
    QWidget* passwordResetBlock();
    QWidget* twoFactorBlock();
    QWidget* recoveryCodesBlock();
    QWidget* setupBlock(const AccountTwoFactorEnrollment& enrollment);
    QWidget* deleteAccountBlock();
    void render();
    void renderSetup();
    void showCodes(const QList<QString>& codes);
    void confirmDeletion();

    QPointer<SettingsViewModel> viewModel_;
    std::function<void()> onSignOut_;
    SorvelButton* passwordReset_ = nullptr;
    bool resetHadKeyboard_ = false;
    SorvelBadge* twoFactorBadge_ = nullptr;
    ThemedText* pending_ = nullptr;
    QWidget* enabledControls_ = nullptr;
    ThemedText* remaining_ = nullptr;
    SorvelSegmentedControl* disableMethod_ = nullptr;
    QLineEdit* disableInput_ = nullptr;
    SorvelButton* disable_ = nullptr;
    SorvelButton* enable_ = nullptr;
    // The enrolment being set up, or the recovery codes it gave.
    SorvelKeyedSlot* twoFactorNext_ = nullptr;
    QLineEdit* code_ = nullptr;
    SorvelButton* verify_ = nullptr;
    QVBoxLayout* codesColumn_ = nullptr;
    QList<QString> shownCodes_;
    QLineEdit* deleteWord_ = nullptr;
    SorvelButton* delete_ = nullptr;
    QPointer<QWidget> deleteConfirmation_;
};

} // namespace sorvel
