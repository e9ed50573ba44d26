#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class ActivityIndicator;
class SorvelButton;
class SymbolView;
class ThemedText;

// The inset under every step: one message line, then the secondary control (Back, Clear or
// "Not now") and the primary button with its spinner, title and chevron.
class OnboardingFooter : public QWidget {
    Q_OBJECT
public:
    enum class Secondary { none, clear, notNow, back };

    struct State {
        std::optional<QString> message;
        ThemeColor messageColor;
        Secondary secondary = Secondary::none;
        bool secondaryEnabled = true;
        bool secondaryBusy = false;
        QString primaryTitle;
        QString primaryName;
        bool primaryEnabled = true;
        bool primaryBusy = false;
        bool primaryChevron = true;
        // Every control off (the materials step is working).
        bool disabled = false;
    };

    struct Actions {
        std::function<void()> clear;
        std::function<void()> notNow;
        std::function<void()> back;
        std::function<void()> primary;
    };

    explicit OnboardingFooter(Actions actions, QWidget* parent = nullptr);

    void show(const State& state);

    ThemedText* message() const { return message_; }
    SorvelButton* primary() const { return primary_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions actions_;
    Secondary secondary_ = Secondary::none;
    ThemedText* message_;
    SorvelButton* clear_;
    SorvelButton* notNow_;
    ActivityIndicator* notNowSpinner_;
    SorvelButton* back_;
    SorvelButton* primary_;
    ActivityIndicator* primarySpinner_;
    ThemedText* primaryTitle_;
    SymbolView* chevron_;
};

} // namespace sorvel
