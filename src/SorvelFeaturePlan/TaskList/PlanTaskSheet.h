#pragma once

#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeaturePlan/TaskList/PlanRowNarrationStatus.h"

#include <QWidget>
#include <functional>

class QBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelKeyedBox;
class SorvelPeekSheet;
class ThemedText;

// The peek sheet of one task: its title and meta line, the narration, Mark done and Skip actions
// (each asks first, in place: Mark done says what the task counts, as nothing timed it) and a
// Start footer. A task the plan will not start says why in place
// of Start, with the way it offers instead as the footer, where the keyboard lands. It only
// remembers whether it is asking.
class PlanTaskSheet : public QWidget {
    Q_OBJECT
public:
    struct NarrationAction {
        QString title;
        QString symbol;
        bool enabled = false;
        bool operator==(const NarrationAction&) const = default;
    };
    // Why the task does not start, and the way offered instead (a place where it can be done).
    struct StartRefusal {
        QString sentence;
        QString insteadTitle;
        std::function<void()> onInstead;
    };

    PlanTaskSheet(SubjectPlanTask task, bool isCompleting, PlanRowNarrationStatus narrationStatus,
                  std::function<void()> onPrepareNarration, std::function<void()> onComplete,
                  std::function<void()> onSkip, std::function<void()> onStart,
                  std::optional<StartRefusal> refusal = std::nullopt, QWidget* parent = nullptr);

    // What the narration action shows; nothing when it is hidden.
    static std::optional<NarrationAction> narrationAction(PlanRowNarrationStatus status);
    // Reading and reflection tasks are marked done by hand; the others finish in their study flow.
    static bool offersMarkDone(const PlanTaskKind& kind);

    enum class Asking { nothing, skip, complete };
    bool isConfirmingSkip() const { return asking_ == Asking::skip; }
    bool isConfirmingComplete() const { return asking_ == Asking::complete; }
    // "Mark done? It counts its 20 planned min.", or without minutes "Mark this task done?".
    static QString completeQuestionText(const SubjectPlanTask& task);
    SorvelPeekSheet* peekSheet() const { return sheet_; }
    SorvelButton* narrationButton() const { return narration_; }
    SorvelButton* completeButton() const { return complete_; }
    SorvelButton* skipButton() const { return skip_; }
    SorvelButton* keepButton() const { return skipQuestion_.keep; }
    SorvelButton* skipConfirmButton() const { return skipQuestion_.answer; }
    SorvelButton* completeConfirmButton() const { return completeQuestion_.answer; }
    // Start, or the way offered instead of it when the task is refused.
    SorvelButton* startButton() const { return start_; }
    ThemedText* refusalText() const { return refusal_; }
    QWidget* confirmation() const { return skipQuestion_.row; }
    QWidget* completeQuestion() const { return completeQuestion_.row; }
    // True while the question shares one line with its two buttons.
    bool confirmationIsOneLine() const;
    // The narration row says why no narration is made, and offers nothing.
    void refuseNarration(const QString& sentence);
    // Swaps the Skip row for its question (and back), as the row and Keep do.
    void setConfirmingSkip(bool on);
    // Swaps the row asked about for its question, the other question back for its row.
    void ask(Asking asking);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row's question standing in its place.
    struct Question {
        QWidget* row = nullptr;
        QBoxLayout* layout = nullptr;
        QWidget* buttons = nullptr;
        ThemedText* text = nullptr;
        SorvelButton* keep = nullptr;
        SorvelButton* answer = nullptr;
    };
    void arrangeQuestions();
    static void arrange(Question& question);

    SubjectPlanTask task_;
    Asking asking_ = Asking::nothing;
    SorvelPeekSheet* sheet_ = nullptr;
    SorvelKeyedBox* actions_ = nullptr;
    SorvelButton* narration_ = nullptr;
    SorvelButton* complete_ = nullptr;
    SorvelButton* skip_ = nullptr;
    Question skipQuestion_;
    Question completeQuestion_;
    SorvelButton* start_ = nullptr;
    ThemedText* refusal_ = nullptr;
};

} // namespace sorvel
