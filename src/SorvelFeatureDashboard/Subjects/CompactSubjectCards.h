#pragma once

#include "SorvelFeatureDashboard/Subjects/CompactSubjectCard.h"

#include <QList>
#include <QWidget>

namespace sorvel {

class SorvelLazyColumn;

// One compact card per subject, in the order given (never sorted). A card is made when it comes
// near the dashboard's viewport (none before the cards are shown; every card once shown outside a
// scroll area) and lives as long as its subject stays in the list, so its states (the unfolded
// queue, a rename under way) survive new planner homes.
class CompactSubjectCards : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const PlannerHomeSubjectSummary& subject)> onOpen{};
        std::function<void(const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task)> onStart{};
        std::function<void(const PlannerHomeSubjectSummary& subject, CompactSubjectCard::Completion done)> onDelete{};
        std::function<void(const PlannerHomeSubjectSummary& subject, const QString& name, CompactSubjectCard::Completion done)> onRename{};
        std::function<std::optional<QString>(const PlannerHomeSubjectSummary& subject)> deleteRefusal{};
    };

    explicit CompactSubjectCards(Actions actions, QWidget* parent = nullptr);

    void setSubjects(const QList<PlannerHomeSubjectSummary>& subjects, const std::optional<QString>& excludedTaskId);
    // The cards made so far, in order.
    QList<CompactSubjectCard*> cards() const;
    // The subject's card once it is made.
    CompactSubjectCard* card(const QString& subjectId) const;

private:
    CompactSubjectCard* makeCard(const PlannerHomeSubjectSummary& subject, const std::optional<QString>& excludedTaskId);

    Actions actions_;
    SorvelLazyColumn* column_ = nullptr;
    // What the cards not yet made are made from, in order.
    QList<PlannerHomeSubjectSummary> subjects_;
    std::optional<QString> excludedTaskId_;
};

} // namespace sorvel
