#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"

#include <QWidget>
#include <functional>

class QBoxLayout;

namespace sorvel {

// Due, new for today and new for later days, as three count cells: side by side, or stacked at
// accessibility text sizes (the same cells, re-laid in place).
class FlashcardTodayCounts : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardTodayCounts(const FlashcardShelf& shelf, QWidget* parent = nullptr);
    bool isStacked() const;

private:
    void relayout();
    QBoxLayout* layout_ = nullptr;
};

// The head of a subject's flashcards: today's headline and main button, the subject's bucket bar and
// counts, and the secondary actions. It keeps no state; which buttons exist follows the shelf.
class FlashcardTodayBand : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onReview{};
        std::function<void()> onGenerate{};
        std::function<void()> onImport{};
        std::function<void()> onCreate{};
        std::function<void()> onExtraReview{};
        std::function<void()> onBrowseAll{};
    };

    enum class MainButton { makeFlashcards, review, extraReview };

    FlashcardTodayBand(const FlashcardShelf& shelf, Actions actions, QWidget* parent = nullptr);

    // Which main button the shelf gets, and whether Review is enabled.
    static MainButton mainButton(const FlashcardShelf& shelf);
    static bool mainButtonEnabled(const FlashcardShelf& shelf);
};

} // namespace sorvel
