#pragma once

#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace sorvel {

class ActivityIndicator;

class CardHTMLView;
class FlashcardReviewerViewModel;
class MotionTimeline;
class SorvelButton;
class SymbolView;
class ThemedText;

// What the end screens do when a button is pressed; the reviewer screen supplies them.
struct ReviewerLeaveActions {
    // back to plan, next task
    std::function<void(bool, std::optional<SubjectPlanTask>)> leave;
    std::function<void()> reviewMore;
};

// The panel before a review starts: the session's counts and the start button.
class ReviewPreparationPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReviewPreparationPanel(FlashcardReviewerViewModel* model, QWidget* parent = nullptr);
    void refresh();

private:
    struct Tile {
        QWidget* frame = nullptr;
        ThemedText* value = nullptr;
        QString label;
    };
    Tile addTile(QWidget* row, const QString& label, bool primaryValue, const ThemeColor& color);

    FlashcardReviewerViewModel* model_;
    QList<Tile> tiles_;
    SorvelButton* start_ = nullptr;
};

// The card shown, "Show Answer" and the rating bar.
class ReviewCardPanel : public QWidget {
    Q_OBJECT
public:
    explicit ReviewCardPanel(FlashcardReviewerViewModel* model, QWidget* parent = nullptr);
    void refresh();
    // Set when a rating is given, cleared once the next card is ready or the review leaves reviewing.
    void setAdvancing(bool advancing);
    // The keyboard where the next step starts: Show Answer, else the card (Tab goes on to the
    // ratings); the panel itself while neither can take it, until one can.
    void focusNextStep();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void reveal();
    void layOutRatingBar(bool twoRows);
    void applyBarOpacity();

    FlashcardReviewerViewModel* model_;
    QWidget* face_ = nullptr;
    CardHTMLView* card_ = nullptr;
    ActivityIndicator* hydrating_ = nullptr;
    SorvelButton* showAnswer_ = nullptr;
    QWidget* ratingBar_ = nullptr;
    QGridLayout* ratingLayout_ = nullptr;
    QList<SorvelButton*> ratingButtons_;
    QList<ThemedText*> intervalTexts_;
    bool advancing_ = false;
    bool wasPreparing_ = false;
    std::optional<bool> twoRows_;
    // What the last refresh showed, so only changes move.
    std::optional<bool> shownAnswer_;
    std::optional<bool> shownHydrating_;
    MotionTimeline* faceFade_ = nullptr;
    MotionTimeline* barReveal_ = nullptr;
    MotionTimeline* barDim_ = nullptr;
};

// The summary after a review: time, counts per rating, the plan-task retry and the next steps.
class ReviewSummaryPanel : public QWidget {
    Q_OBJECT
public:
    ReviewSummaryPanel(FlashcardReviewerViewModel* model, ReviewerLeaveActions actions, QWidget* parent = nullptr);
    void refresh();

protected:
    // Each time the summary comes on screen the seal springs to its size and the counts roll up.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showCounts();

    FlashcardReviewerViewModel* model_;
    ReviewerLeaveActions actions_;
    QVBoxLayout* stats_ = nullptr;
    QWidget* planError_ = nullptr;
    ThemedText* planErrorText_ = nullptr;
    QWidget* tiles_ = nullptr;
    QWidget* buttons_ = nullptr;
    QString shownKey_;
    MotionTimeline* sealSpring_ = nullptr;
    MotionTimeline* countUp_ = nullptr;
    // The count texts and the values they roll up to.
    QList<std::pair<ThemedText*, qint64>> counts_;
};

// Nothing to review: the countdown to the next new cards and the way out.
class ReviewCaughtUpPanel : public QWidget {
    Q_OBJECT
public:
    ReviewCaughtUpPanel(FlashcardReviewerViewModel* model, ReviewerLeaveActions actions,
                        std::function<QString()> countdown, QWidget* parent = nullptr);
    // Reads the clock again when `rebuild`; otherwise only a new next task rebuilds it.
    void refresh(bool rebuild = false);

private:
    FlashcardReviewerViewModel* model_;
    ReviewerLeaveActions actions_;
    std::function<QString()> countdown_;
    ThemedText* sentence_ = nullptr;
    QWidget* buttons_ = nullptr;
    std::optional<QString> shownKey_;
};

// The buttons that end a finished review: "Next task" when there is one, "Review more" on the
// summary, then "Plan" (opened from a plan task) or "Done".
QWidget* makeReviewLeaveButtons(const FlashcardReviewerViewModel& model, const ReviewerLeaveActions& actions,
                                bool withReviewMore, QWidget* parent);

} // namespace sorvel
