#pragma once

#include <QWidget>

namespace sorvel {

class AppEnvironment;
class SorvelButton;

// The window's content while a learner is signed in: the navigation menu in the sidebar and the
// screens of the study tab beside it. So far the menu holds its "Sign out" entry and the detail
// column stays empty; the dashboard, the subjects and the settings come with their screens.
class AppMainView : public QWidget {
    Q_OBJECT
public:
    explicit AppMainView(AppEnvironment* environment, QWidget* parent = nullptr);

    SorvelButton* signOutButton() const { return signOut_; }

private:
    AppEnvironment* environment_;
    SorvelButton* signOut_ = nullptr;
};

} // namespace sorvel
