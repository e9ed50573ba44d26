#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QWidget>
#include <functional>

namespace sorvel {

class SupportViewModel;

// The account settings. So far a titled page with sign-out; the account, notifications, tutor and
// support sections come with the settings feature.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    SettingsView(SettingsFeatureDependencies dependencies, SupportViewModel& support, bool showsSupport,
                 std::function<void()> onSignOut, QWidget* parent = nullptr);

private:
    SettingsFeatureDependencies dependencies_;
};

// The tutor (chat) settings. So far a titled page with its "Done" button.
class ChatSettingsView : public QWidget {
    Q_OBJECT
public:
    ChatSettingsView(SettingsFeatureDependencies dependencies, std::function<void()> onDone, QWidget* parent = nullptr);

private:
    SettingsFeatureDependencies dependencies_;
};

} // namespace sorvel
