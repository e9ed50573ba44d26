#include "SorvelFeatureDashboard/DashboardSubjectList.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QHash>
#include <QTimeZone>

namespace sorvel {

namespace {

struct Reads {
    std::optional<QList<FlashcardSet>> listed;
    std::optional<PlannerHomeResponse> home;
};

// A read that fails counts as not read; cancellation ends the load.
template <class Read>
auto attempt(Read read) -> std::optional<decltype(read())>
{
    try {
        return read();
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

DashboardSubjectList::DashboardSubjectList(DashboardFeatureDependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies))
{
}

DashboardSubjectList::~DashboardSubjectList() { tasks_.cancelAll(); }

void DashboardSubjectList::reload()
{
    const qint64 generation = ++generation_;
    tasks_.add(runTask(
        this,
        [sets = dependencies_.flashcardSetsRepository, planner = dependencies_.plannerHomeRepository] {
            Reads reads;
            if (sets)
                reads.listed = attempt([&] { return sets->fetchFlashcardSets(); });
            if (planner) {
                const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
                reads.home = attempt([&] { return planner->fetchPlannerHome(QString(), zone); });
            }
            return reads;
        },
        [this, generation](const Reads& reads) {
            const auto subjects = merged(reads.listed, reads.home);
            if (generation != generation_ || !subjects || subjects == subjects_)
                return;
            subjects_ = subjects;
            emit subjectsChanged();
        },
        [](const std::exception_ptr&) {}));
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
