#pragma once

#include "SorvelDesignSystem/Coverage/CoveragePreviewLoading.h"

#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace sorvel {
class ThemedText;
}

namespace sorvel {

// The verdict of a loaded coverage preview: a badge saying whether the plan fits and the main
// sentence, then the second sentence or, on the leave-parts-out page, the kept study time with a
// way back to the daily time. An outdated preview is dimmed and shows no badge.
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
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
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
