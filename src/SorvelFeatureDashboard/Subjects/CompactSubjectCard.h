#pragma once

#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/LatePart.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Plan/PlannerHomeSubjectSummary.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace sorvel {

class SorvelButton;
class SorvelKeyedBox;
class SorvelProgressBar;
class SymbolView;
class ThemedText;

// What one subject's card shows of it, worked out afresh from the summary and the task the Up
// next bar holds (left out of the queue, so it is not listed twice).
struct CompactSubjectCardValues {
    bool examDatePassed = false;
    QList<PlannerHomeTaskSummary> visibleTasks{};
    bool hidesExcludedTask = false;
    // Today's open tasks that neither the bar nor the first row shows; never below 0.
    qint64 moreCount = 0;
    QString examLabel{};

    static CompactSubjectCardValues make(const PlannerHomeSubjectSummary& subject, const std::optional<QString>& excludedTaskId);
    // "Exam " and the day and short month of the exam's first ten characters, or "Exam not set".
    static QString examLabelFor(const std::optional<QString>& nextAssessmentDate);
};

// The compact card of one subject: the header that opens it (title, exam line, today's progress)
// with its menu (rename, delete), the state of its plan, and today's queue, folded behind "+N
// more". Rename and delete run at most once at a time; a refusal keeps the learner's input and
// shows its sentence. A new summary of the same subject keeps the card's states. The card is the
// rounded group its one row lies in. Each part is made the first time it shows (most cards never
// show an exam passed, an empty day or a refusal) and then kept and changed in place: a new
// summary, the queue folding or unfolding and a delete under way change the texts and what shows,
// so the control the keyboard is on stays.
class CompactSubjectCard : public SorvelRowGroup {
    Q_OBJECT
public:
    // The outcome of a change: null when it worked.
    using Completion = std::function<void(std::exception_ptr error)>;

    struct Actions {
        std::function<void()> onOpen{};
        std::function<void(const PlannerHomeTaskSummary& task)> onStart{};
        std::function<void(Completion done)> onDelete{};
        std::function<void(const QString& name, Completion done)> onRename{};
        // Why the subject cannot be deleted, when it cannot: told in place of the confirmation.
        std::function<std::optional<QString>()> deleteRefusal{};
    };

    CompactSubjectCard(PlannerHomeSubjectSummary subject, std::optional<QString> excludedTaskId, Actions actions,
                       QWidget* parent = nullptr);
    ~CompactSubjectCard() override;

    const PlannerHomeSubjectSummary& subject() const { return subject_; }
    void setSubject(PlannerHomeSubjectSummary subject, std::optional<QString> excludedTaskId);

    bool moreExpanded() const { return moreExpanded_; }
    bool isDeleting() const { return isDeleting_; }
    const std::optional<QString>& deletionError() const { return deletionError_; }
    bool isRenaming() const { return isRenaming_; }
    const std::optional<QString>& renameError() const { return renameError_; }
    const QString& renameText() const { return renameText_; }
    // The open rename sheet or delete confirmation, if any.
    QWidget* renameSheet() const;
    QWidget* deleteConfirmation() const;

    // The menu's items and the confirmation's action. Delete asks to confirm, or tells at once why
    // the subject cannot be deleted.
    void openRename();
    void openDeleteConfirmation();
    void startDelete();
    void submitRename();

protected:
    // A refusal is told while the learner is here; one who left and came back finds the card as it is.
    void hideEvent(QHideEvent* event) override;

private:
    void build();
    void refreshParts();
    QWidget* makeHeader();
    void makeStateArea();
    QWidget* makeExamPassed(QWidget* parent);
    SorvelButton* makeQueueToggle(QWidget* parent);
    QWidget* makeUnfolded(QWidget* parent);
    void updateHeader(const CompactSubjectCardValues& values);
    void updateStateArea(const CompactSubjectCardValues& values);
    void updateQueue(const CompactSubjectCardValues& values);
    void setTaskRows(SorvelKeyedBox* box, const QList<PlannerHomeTaskSummary>& tasks);
    void renderRenameSheet();

    PlannerHomeSubjectSummary subject_;
    std::optional<QString> excludedTaskId_;
    Actions actions_;
    QVBoxLayout* body_ = nullptr;
    SorvelButton* menu_ = nullptr;
    // The header's parts; the exam line and today's progress lie in a layout of the header's.
    SorvelButton* header_ = nullptr;
    ThemedText* title_ = nullptr;
    SymbolView* examSymbol_ = nullptr;
    ThemedText* examText_ = nullptr;
    ThemedText* progressText_ = nullptr;
    SorvelProgressBar* progressBar_ = nullptr;
    // The state area's parts: one shows at a time, with the attention line above it.
    SorvelLatePart<QWidget> examPassed_;
    SorvelLatePart<ThemedText> attention_;
    SorvelLatePart<SorvelKeyedBox> firstTask_;
    SorvelLatePart<QWidget> todayDone_;
    SorvelLatePart<QWidget> empty_;
    ThemedText* emptyText_ = nullptr;
    SorvelLatePart<ThemedText> deletionErrorText_;
    // The queue's toggle and what it unfolds.
    SorvelLatePart<SorvelButton> queueToggle_;
    ThemedText* queueText_ = nullptr;
    SymbolView* queueChevron_ = nullptr;
    SorvelLatePart<QWidget> unfolded_;
    SorvelKeyedBox* unfoldedRows_ = nullptr;
    SorvelButton* openAll_ = nullptr;

    bool moreExpanded_ = false;
    bool isDeleting_ = false;
    std::optional<QString> deletionError_;
    QString renameText_;
    bool isRenaming_ = false;
    std::optional<QString> renameError_;
    QLineEdit* renameField_ = nullptr;
    ThemedText* renameErrorText_ = nullptr;
    SorvelButton* renameSave_ = nullptr;
    SorvelButton* renameCancel_ = nullptr;
    // Last: the sheets go before what they read.
    SorvelHeldSheet renameHost_;
    SorvelHeldSheet deleteHost_;
};

} // namespace sorvel
