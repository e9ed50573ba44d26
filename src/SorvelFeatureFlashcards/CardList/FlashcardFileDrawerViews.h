#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardFileDrawer.h"

#include <QWidget>
#include <functional>

namespace sorvel {

class SorvelButton;
class ThemedText;

// The drawer's bar: step to the previous or next tile (wrapping), the current tile's name over its
// card count and position (cut to one line each, so the bar keeps its height), and Close.
// Made once; `showTile` puts a tile in it (the steps staying where the keyboard is).
class FlashcardFileDrawerToolbar : public SorvelSheetBar {
    Q_OBJECT
public:
    FlashcardFileDrawerToolbar(FlashcardFileDrawer drawer, std::function<void(const FlashcardShelfTile&)> onSelect,
                               std::function<void()> onClose, QWidget* parent = nullptr);
    void showTile(const FlashcardShelfTile& tile, qint64 cardCount);

private:
    FlashcardFileDrawer drawer_;
    std::function<void(const FlashcardShelfTile&)> onSelect_;
    FlashcardShelfTile tile_{};
    SorvelButton* steps_[2] = {nullptr, nullptr};
};

// The head of a drawer's list: new, due and done chips, the set-aside counts, and pills that jump
// to a page (0-based indexes, shown from 1).
class FlashcardFileDrawerSummary : public QWidget {
    Q_OBJECT
public:
    FlashcardFileDrawerSummary(const QuickStats& stats, const QList<qint64>& pages, std::function<void(qint64)> onJump,
                               QWidget* parent = nullptr);
};

// The footer of an empty PDF tile: choose pages to generate cards from.
class FlashcardFileDrawerGenerateFooter : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardFileDrawerGenerateFooter(std::function<void()> onGenerate, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sorvel
