#pragma once

#include "SorvelDomain/Flashcards/FlashcardShelf.h"

#include <QWidget>
#include <functional>

class QBoxLayout;

namespace sorvel {

class FlashcardBucketBar;
class FlashcardBucketCounts;
class FlashcardSetAsideCounts;
class SorvelButton;
class ThemedText;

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
// counts, and the secondary actions. It keeps no state; which buttons show follows the shelf, and a
// new shelf sets its values on the same widgets.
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
    void setShelf(const FlashcardShelf& shelf);

    // Which main button the shelf gets, and whether Review is enabled.
    static MainButton mainButton(const FlashcardShelf& shelf);
    static bool mainButtonEnabled(const FlashcardShelf& shelf);

private:
    Actions actions_;
    FlashcardShelf shelf_;
    QWidget* noCards_;
    QWidget* toReview_;
    ThemedText* toReviewCount_;
    ThemedText* toReviewLabel_;
    QWidget* caughtUp_;
    SorvelButton* main_;
    QWidget* totals_;
    QWidget* filler_;
    ThemedText* total_;
    FlashcardBucketBar* bar_;
    FlashcardBucketCounts* counts_;
    FlashcardSetAsideCounts* setAside_;
    SorvelButton* make_;
    SorvelButton* create_;
    SorvelButton* browse_;
};

} // namespace sorvel
