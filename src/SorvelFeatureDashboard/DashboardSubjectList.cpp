#include "SorvelFeatureDashboard/DashboardSubjectList.h"

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"

#include <QHash>

namespace sorvel {

DashboardSubjectList::DashboardSubjectList(DashboardFeatureDependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

DashboardSubjectList::~DashboardSubjectList() { tasks_.cancelAll(); }

void DashboardSubjectList::reload()
{
    const std::shared_ptr<FlashcardSetsRepository> sets = dependencies_.flashcardSetsRepository;
    if (!sets) {
        if (!std::exchange(settled_, true))
            emit listingChanged();
        return;
    }
    const qint64 generation = ++generation_;
    tasks_.add(runTask(
        this, [sets] { return sets->fetchFlashcardSets(); },
        [this, generation](const QList<FlashcardSet>& listed) {
            const bool first = !std::exchange(settled_, true);
            if (generation != generation_ || (listing_ == listed && !first))
                return;
            listing_ = listed;
            emit listingChanged();
        },
        [this](const std::exception_ptr&) {
            if (!std::exchange(settled_, true))
                emit listingChanged();
        }));
}

std::optional<QList<PlannerHomeSubjectSummary>> DashboardSubjectList::merged(const std::optional<QList<FlashcardSet>>& listed,
                                                                             const std::optional<PlannerHomeResponse>& home)
{
    if (!listed)
        return home ? std::optional(home->subjects) : std::nullopt;
    QHash<QString, const PlannerHomeSubjectSummary*> planned;
    if (home) {
        for (const PlannerHomeSubjectSummary& summary : home->subjects) {
            if (!planned.contains(summary.subjectId))
                planned.insert(summary.subjectId, &summary);
        }
    }
    QList<PlannerHomeSubjectSummary> subjects;
    subjects.reserve(listed->size());
    for (const FlashcardSet& set : *listed) {
        if (const PlannerHomeSubjectSummary* summary = planned.value(set.id)) {
            subjects << *summary;
            continue;
        }
        PlannerHomeSubjectSummary plain;
        plain.subjectId = set.id;
        plain.title = set.name;
        subjects << plain;
    }
    return subjects;
}

} // namespace sorvel

#include "moc_DashboardSubjectList.cpp"
