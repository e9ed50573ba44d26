#pragma once

#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/ThemeColor.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerViewModel.h"
#include "SorvelFeatureFlashcards/Review/FlashcardRatingQueue.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QStackedWidget;

namespace sorvel {


class FlashcardBrowseUndoToast;
class MotionTimeline;
class ReviewCardPanel;
class ReviewCaughtUpPanel;
class ReviewPreparationPanel;
class ReviewSummaryPanel;
class SorvelButton;
class SorvelKeyedSlot;
class SorvelLoadState;
class SorvelProgressBar;
class SorvelToastSlot;
class ThemedText;

// One entry of the rating table the rating bar and the summary share.
struct FlashcardReviewRatingOption {
    FlashcardReviewRating rating;
    QString label;
    QString icon;
    ThemeColor tint;
    ThemeColor fg;
};

// The screen on which a learner reviews flashcards. It owns its view model and draws the frame
// every phase shares (header, save-error line, main area, undo toasts and the saving indicator);
// the main area shows the preparation panel, the card, the summary or the caught-up screen, and
// the toasts have a strip of their own under it.
class FlashcardReviewerView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title{};
        // Start reviewing as soon as the session has loaded (opened from a plan task).
        bool autoStartFromPlan = false;
        std::function<void(const SubjectPlanTask&)> onOpenNextTask{};
        std::function<void()> onBackHome{};
        // Closes the screen; the host that pushed it supplies it.
        std::function<void()> dismiss{};
        FlashcardReviewerViewModel::Environment environment;
    };

    FlashcardReviewerView(FlashcardReviewerInputs inputs, Options options, QWidget* parent = nullptr);
    ~FlashcardReviewerView() override;

    FlashcardReviewerViewModel* viewModel() const { return model_; }

    void leaveSession(bool backToPlan, std::optional<SubjectPlanTask> nextTask);
    void reviewMore();

    static constexpr int newCardUnlockHour = 4;
    static const QList<FlashcardReviewRatingOption>& ratingOptions();
    static QString intervalAccessibilityText(double seconds);
    // The time left until the next `hour` o'clock in `zone`, as "3h 25m" or "42m".
    static QString newCardUnlockText(int hour, const QDateTime& now, const QTimeZone& zone);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    // Brings the keyboard back to the page shown (on a card, to what its next step needs) when it
    // left the screen: a control that went, or a menu or sheet that closed.
    void returnFocus();
    // Where the keyboard goes on the page shown: a card's next step, an end screen's first button.
    QWidget* nextStep() const;
    void landOnTheEndScreen();
    void showPage(QWidget* page);
    void refreshOverlay();
    void setAside(const FlashcardStateChange& change);
    void showSetAside(const std::optional<FlashcardReviewerSetAside>& record);
    void confirmEnd();
    void openCardActions();

    FlashcardReviewerViewModel* model_ = nullptr;
    Options options_;
    bool didAppear_ = false;
    bool didAutoStart_ = false;
    std::optional<FlashcardReviewPhase> shownPhase_;
    std::optional<FlashcardReviewerSetAside> setAside_;

    SorvelButton* back_ = nullptr;
    ThemedText* title_ = nullptr;
    QWidget* counterBox_ = nullptr;
    ThemedText* counter_ = nullptr;
    SorvelProgressBar* progress_ = nullptr;
    // The bar's position in cards, easing between them.
    MotionTimeline* progressMotion_ = nullptr;
    SorvelButton* end_ = nullptr;
    SorvelButton* cardActions_ = nullptr;
    ThemedText* saveError_ = nullptr;
    QStackedWidget* main_ = nullptr;
    SorvelLoadState* loading_ = nullptr;
    // The failed read's page, keyed by its message.
    SorvelKeyedSlot* failed_ = nullptr;
    QWidget* idle_ = nullptr;
    ReviewPreparationPanel* preparation_ = nullptr;
    ReviewCardPanel* card_ = nullptr;
    ReviewSummaryPanel* summary_ = nullptr;
    ReviewCaughtUpPanel* caughtUp_ = nullptr;
    SorvelToastSlot* toasts_ = nullptr;
    FlashcardBrowseUndoToast* setAsideToast_ = nullptr;
    QWidget* undoToast_ = nullptr;
    std::optional<FlashcardRatingQueue::PendingUndo> shownUndo_;
    QWidget* saving_ = nullptr;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet endConfirm_;
};

} // namespace sorvel
