#pragma once

#include "SorvelDomain/Account/AccountRecords.h"

#include <QPointer>
#include <QWidget>

namespace sorvel {

class SettingsViewModel;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

// The account's signed-in devices: "Sign out others", then the rows (or the loading line, or the
// note that there are none). A row names the device, says when it was last active and where, and
// offers "Revoke" unless it is this device.
class SettingsSessionsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSessionsSection(SettingsViewModel& viewModel, QWidget* parent = nullptr);

private:
    void render();

    QPointer<SettingsViewModel> viewModel_;
    SorvelButton* signOutOthers_ = nullptr;
    QWidget* loading_ = nullptr;
    ThemedText* none_ = nullptr;
    SorvelKeyedBox* rows_ = nullptr;
};

} // namespace sorvel
