#pragma once

#include <QWidget>
#include <functional>

namespace sorvel {

class OnboardingProgressBar;
class SorvelButton;
class ThemedText;

// The bar above every step: the step's title, "Step 2 of 4", "Sign out" and the progress capsules.
class OnboardingHeader : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString title;
        // 0-based; a step outside the list counts as the first.
        int position = 0;
        int count = 0;
        bool signOutEnabled = true;
    };

    explicit OnboardingHeader(std::function<void()> onSignOut, QWidget* parent = nullptr);

    void show(const State& state);
    static QString stepCountText(int position, int count);

    ThemedText* countText() const { return count_; }
    SorvelButton* signOutButton() const { return signOut_; }
    OnboardingProgressBar* progressBar() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemedText* title_;
    ThemedText* count_;
    SorvelButton* signOut_;
    OnboardingProgressBar* progress_;
};

} // namespace sorvel
