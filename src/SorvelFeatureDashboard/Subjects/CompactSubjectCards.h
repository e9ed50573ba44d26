#pragma once

#include "SorvelFeatureDashboard/Subjects/CompactSubjectCard.h"

#include <QHash>
#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace sorvel {

// One compact card per subject, in the order given (never sorted). A card lives as long as its
// subject stays in the list, so its states (the unfolded queue, a rename under way) survive new
// planner homes.
class CompactSubjectCards : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const PlannerHomeSubjectSummary& subject)> onOpen{};
        std::function<void(const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task)> onStart{};
        std::function<void(const PlannerHomeSubjectSummary& subject, CompactSubjectCard::Completion done)> onDelete{};
        std::function<void(const PlannerHomeSubjectSummary& subject, const QString& name, CompactSubjectCard::Completion done)> onRename{};
    };

    explicit CompactSubjectCards(Actions actions, QWidget* parent = nullptr);

    void setSubjects(const QList<PlannerHomeSubjectSummary>& subjects, const std::optional<QString>& excludedTaskId);
    QList<CompactSubjectCard*> cards() const;
    CompactSubjectCard* card(const QString& subjectId) const { return cards_.value(subjectId); }

private:
    CompactSubjectCard* makeCard(const PlannerHomeSubjectSummary& subject, const std::optional<QString>& excludedTaskId);

    Actions actions_;
    QVBoxLayout* column_ = nullptr;
    QHash<QString, CompactSubjectCard*> cards_;
};

} // namespace sorvel
