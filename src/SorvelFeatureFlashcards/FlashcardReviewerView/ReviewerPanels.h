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
    // A rating was given and the card it rated has gone; the next one is not in yet.
    bool isAdvancing() const { return advancing_; }
    // The keyboard where the next step starts: Show Answer, else the card (Tab goes on to the
    // ratings); the panel itself while neither can take it, until one can.
    void focusNextStep();
    // That control; none while none can take it.
    QWidget* nextStep() const;

signals:
    // The card rated has given way to the next one, now drawn.
    void advanced();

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
    // The model has been seen rating since the rating was given.
    bool ratingSeen_ = false;
    std::optional<bool> twoRows_;
    // What the last refresh showed, so only changes move.
    std::optional<bool> shownAnswer_;
    std::optional<bool> shownHydrating_;
    MotionTimeline* faceFade_ = nullptr;
    MotionTimeline* barReveal_ = nullptr;
    MotionTimeline* barDim_ = nullptr;
};

// The buttons that end a finished review: "Next task" when there is one, "Review more" on the
// summary, then "Plan" (opened from a plan task) or "Done". Made once; the next task and the
// session's state show through `refresh`. The main one (primary, where the keyboard lands) is
// decided once the plan has answered the review's end: until then none is, and the keyboard
// landing on the screen waits on the buttons as a whole, so a Return meant for "Next task" never
// starts another round.
class ReviewLeaveButtons : public QWidget {
    Q_OBJECT
public:
    ReviewLeaveButtons(const FlashcardReviewerViewModel& model, ReviewerLeaveActions actions, bool withReviewMore,
                       QWidget* parent = nullptr);
    void refresh();
    // The keyboard landed on `page` as it opened: while the plan's answer is out it waits here.
    void landed(QWidget* page);
    // Whether the main button waits for the plan's answer to the review's end.
    bool waitsForThePlan() const;

private:
    const FlashcardReviewerViewModel& model_;
    ReviewerLeaveActions actions_;
    bool withReviewMore_ = false;
    SorvelButton* next_ = nullptr;
    SorvelButton* reviewMore_ = nullptr;
    SorvelButton* leave_ = nullptr;
    bool waited_ = false;
};

// The summary after a review: time, counts per rating, the plan-task retry and the next steps.
// Made once: the session's figures, coming as its end is logged, fill rows kept for them.
class ReviewSummaryPanel : public QWidget {
    Q_OBJECT
public:
    ReviewSummaryPanel(FlashcardReviewerViewModel* model, ReviewerLeaveActions actions, QWidget* parent = nullptr);
    void refresh();
    ReviewLeaveButtons* buttons() const { return leaveButtons_; }

protected:
    // Each time the summary comes on screen the seal springs to its size and the counts roll up.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showCounts();

    FlashcardReviewerViewModel* model_;
    ReviewerLeaveActions actions_;
    std::pair<QWidget*, ThemedText*> totalTime_{};
    std::pair<QWidget*, ThemedText*> averageTime_{};
    QWidget* reviewedRow_ = nullptr;
    QWidget* planError_ = nullptr;
    ThemedText* planErrorText_ = nullptr;
    QList<QWidget*> tileViews_;
    ReviewLeaveButtons* leaveButtons_ = nullptr;
    MotionTimeline* sealSpring_ = nullptr;
    MotionTimeline* countUp_ = nullptr;
    // The count texts ("Cards reviewed", then the four tiles) and the values they roll up to.
    QList<std::pair<ThemedText*, qint64>> counts_;
};

// Nothing to review: the countdown to the next new cards and the way out.
class ReviewCaughtUpPanel : public QWidget {
    Q_OBJECT
public:
    ReviewCaughtUpPanel(FlashcardReviewerViewModel* model, ReviewerLeaveActions actions,
                        std::function<QString()> countdown, QWidget* parent = nullptr);
    // Reads the clock again when `rebuild`; otherwise only a new next task does.
    void refresh(bool rebuild = false);
    ReviewLeaveButtons* buttons() const { return buttons_; }

private:
    FlashcardReviewerViewModel* model_;
    ReviewerLeaveActions actions_;
    std::function<QString()> countdown_;
    ThemedText* sentence_ = nullptr;
    ReviewLeaveButtons* buttons_ = nullptr;
    std::optional<QString> shownKey_;
};

} // namespace sorvel
