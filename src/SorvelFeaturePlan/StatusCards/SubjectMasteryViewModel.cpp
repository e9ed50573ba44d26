/*
 * Loads the objectives overview and the build status facet in tasks and publishes both to the view
 * model in one step. loadFlow is the shared path: it marks a load as begun, fetches with its own
 * copies of the inputs, then applies the result and emits changed. load runs it once, while
 * startFollowing repeats it until no objectives await publication. Numbers handed out at the start
 * put overlapping loads in order.
 */
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryViewModel.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Repositories/MasteryRepository.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"

namespace sorvel {

SubjectMasteryViewModel::SubjectMasteryViewModel(PlanFeatureDependencies dependencies, QString setId,
                                                 std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId)), clock_(std::move(clock))
{
}

SubjectMasteryViewModel::~SubjectMasteryViewModel()
{
    following_.cancel();
    tasks_.cancelAll();
}

LearningObjectivesCardModel SubjectMasteryViewModel::cardModel() const
{
    return LearningObjectivesCardModel::build(objectivesFacet_, overview_, {}, {});
}

void SubjectMasteryViewModel::loadFlow(const QPointer<SubjectMasteryViewModel>& model,
                                       const PlanFeatureDependencies& dependencies, const QString& setId)
{
    // Numbers start at 1, so the first reply is newer than the initial appliedLoad_ of 0. Clearing
    // the error here lets a retry show the loading page.
    const quint64 load = onModel(model, [](SubjectMasteryViewModel& m) {
        m.isLoading_ = true;
        m.errorMessage_.reset();
        emit m.changed();
        return ++m.newestLoad_;
    });

    std::optional<SubjectLoOverview> overview;
    bool overviewFailed = false;
    try {
        if (!dependencies.masteryRepository)
            throw SorvelError::notConfigured(QStringLiteral("masteryRepository"));
        // A missing overview becomes an empty one, so a successful load always leaves an overview
        // to show.
        overview = dependencies.masteryRepository->fetchLoOverview(setId).value_or(SubjectLoOverview{});
    } catch (const CancellationError&) {
        // Must come before the catch-all, which would report a cancelled load as a failed one.
        throw;
    } catch (...) {
        overviewFailed = true;
    }

    std::optional<SubjectBuildStatus::Facet> facet;
    // Without a repository, metadata or build status the facet stays empty, and the overview is
    // applied all the same.
    if (dependencies.setFilesRepository) {
        bestEffort("mastery.buildMetadata.read", [&] {
            const auto metadata = dependencies.setFilesRepository->fetchSubjectBuildMetadata(setId);
            if (metadata && metadata->buildStatus)
                facet = metadata->buildStatus->objectives;
        });
    }

    onModel(model, [load, overview, overviewFailed, facet](SubjectMasteryViewModel& m) {
        // The newest request wins: a reply older than the one on screen keeps none of its answers.
        if (load <= m.appliedLoad_)
            return;
        m.appliedLoad_ = load;
        // A failure leaves an earlier overview in place and only adds the message.
        if (overviewFailed)
            m.errorMessage_ = StatusCardTexts::text("Couldn't load learning objectives.");
        else
            m.overview_ = overview;
        m.objectivesFacet_ = facet;
        // With loads 1 and 2 under way, reply 1 is shown if it lands first, but loading stays on
        // until reply 2.
        if (load == m.newestLoad_)
            m.isLoading_ = false;
        emit m.changed();
    });
}

void SubjectMasteryViewModel::load()
{
    tasks_.add(runTask(
        this, [model = QPointer(this), dependencies = dependencies_, setId = setId_] { loadFlow(model, dependencies, setId); },
        [] {}, "plan.mastery.load"));
}

void SubjectMasteryViewModel::startFollowing()
{
    // Ends the earlier loop first, so that two never poll side by side.
    following_.cancel();
    following_ = runTask(
        this,
        [model = QPointer(this), dependencies = dependencies_, setId = setId_, clock = clock_] {
            loadFlow(model, dependencies, setId);
            // Asked anew after each load; the loop ends by itself once nothing is awaited.
            while (onModel(model, [](SubjectMasteryViewModel& m) {
                return LearningObjectivesCardModel::awaitsPublishedObjectives(m.objectivesFacet_, m.overview_);
            })) {
                clock->sleep(followInterval);
                loadFlow(model, dependencies, setId);
            }
        },
        [] {}, "plan.mastery.follow");
    tasks_.add(following_);
}

void SubjectMasteryViewModel::stopFollowing()
{
    // Loads started by load() are not touched.
    following_.cancel();
}

bool SubjectMasteryViewModel::isFollowing() const
{
    // Also true during the pause between two reloads.
    return following_.isValid() && !following_.isFinished() && !following_.isCancelled();
}

} // namespace sorvel

#include "moc_SubjectMasteryViewModel.cpp"
