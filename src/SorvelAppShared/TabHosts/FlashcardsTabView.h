#pragma once

#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerViewModel.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectTabContexts.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QStackedWidget;

namespace sorvel {

class FlashcardDetailView;
class FlashcardReviewerView;
struct SubjectPlanTask;

// The flashcards side of a subject's practice place. So far its root offers the subject-wide review
// and a new card; a link or a plan task in the payload opens the reviewer at once. The reviewer and
// the card editor are pushed over the root and popped when they close; the tab a reviewer's next
// plan task belongs to is selected through the workspace.
class FlashcardsTabView : public QWidget {
    Q_OBJECT
public:
    FlashcardsTabView(SubjectFlashcardsTabContext context, FlashcardsFeatureDependencies dependencies,
                      std::optional<PlanFeatureDependencies> planDependencies,
                      FlashcardReviewerEnvironment reviewerEnvironment = {}, QWidget* parent = nullptr);

    // The reviewer pushed over the root, if any.
    FlashcardReviewerView* reviewer() const;
    // The card editor pushed over the root, if any.
    FlashcardDetailView* editor() const;

    // The workspace tab (and its payload) that opens a plan task offered as the next one.
    static std::pair<SubjectTab, std::optional<SubjectTabPayload>> nextTaskSelection(const SubjectPlanTask& task);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Opening { planTaskOrLink, subjectWide };

    void applyPayload(const std::optional<SubjectTabPayload>& payload);
    void openReviewer(Opening opening);
    void popReviewer();
    void openNewCard();
    void popEditor();
    void popScreen(QWidget* screen);
    void openNextTask(const SubjectPlanTask& task);
    void selectTab(SubjectTab tab, const std::optional<SubjectTabPayload>& payload);
    void selectTabAfterPop(SubjectTab tab, const std::optional<SubjectTabPayload>& payload);
    void deliverSelectionAfterPop();

    SubjectFlashcardsTabContext context_;
    FlashcardsFeatureDependencies dependencies_;
    std::optional<PlanFeatureDependencies> planDependencies_;
    FlashcardReviewerEnvironment reviewerEnvironment_;
    QStackedWidget* stack_;
    QWidget* root_;
    QPointer<FlashcardReviewerView> reviewer_;
    QPointer<FlashcardDetailView> editor_;
    bool reviewFromLink_ = false;
    std::optional<QString> openReviewerPlanTaskId_;
    std::optional<qint64> openReviewerObservedGeneration_;
    std::optional<std::pair<SubjectTab, std::optional<SubjectTabPayload>>> selectionAfterPop_;
    bool payloadApplied_ = false;
};

} // namespace sorvel
