#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {
class SorvelBadge;
class SorvelButton;
class ThemedText;
}

namespace sorvel {

// The verdict of a loaded coverage preview: a badge saying whether the plan fits and the main
// sentence, then the second sentence or, on the leave-parts-out page, the kept study time with a
// way back to the daily time. An outdated preview is dimmed and shows no badge. Its lines are made
// once and set in place, so a new preview keeps the keyboard on "Change".
class CoverageResultView : public QWidget {
    Q_OBJECT
public:
    struct State {
        CoveragePreviewLoaded loaded{};
        bool current = true;
        bool keepsNone = false; // every part is left out: a warning stands in for badge and title
        bool inParts = false;
        std::function<void()> onChange{};
    };

    explicit CoverageResultView(QWidget* parent = nullptr);
    void setState(State state);

private:
    ThemedText* keepOne_ = nullptr;
    SorvelBadge* badge_ = nullptr;
    ThemedText* title_ = nullptr;
    QWidget* keptRow_ = nullptr;
    ThemedText* kept_ = nullptr;
    SorvelButton* change_ = nullptr;
    ThemedText* detail_ = nullptr;
    std::function<void()> onChange_{};
};

// The text of a failed save, in the warning colour; takes no space without one.
class CoverageSaveFailure : public QWidget {
    Q_OBJECT
public:
    explicit CoverageSaveFailure(QWidget* parent = nullptr);
    void setText(const std::optional<QString>& text);

private:
    ThemedText* label_ = nullptr;
};

} // namespace sorvel
