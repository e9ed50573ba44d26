#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <optional>

namespace sorvel {

// The learner's subjects as the dashboard reports them to its host: the subjects listing, each
// subject with the planner home's summary when the planner home knows it (a plain summary without a
// plan otherwise), so a subject the planner has not planned yet is reported too. Without a listing
// the planner home's subjects stand alone. The listing is read on the worker pool; a read that ends
// after a newer one began is dropped, and one that fails keeps the last listing.
class DashboardSubjectList : public QObject {
    Q_OBJECT
public:
    explicit DashboardSubjectList(DashboardFeatureDependencies dependencies, QObject* parent = nullptr);
    ~DashboardSubjectList() override;

    // The last listing read; none before the first read ends.
    const std::optional<QList<FlashcardSet>>& listing() const { return listing_; }
    // The first read has ended, read or failed (then the planner home's subjects stand alone).
    bool isSettled() const { return settled_; }
    void reload();

    // Either source may be missing (not read); none when both are.
    static std::optional<QList<PlannerHomeSubjectSummary>> merged(const std::optional<QList<FlashcardSet>>& listed,
                                                                  const std::optional<PlannerHomeResponse>& home);

signals:
    // A new listing, or the first read ended without one.
    void listingChanged();

private:
    DashboardFeatureDependencies dependencies_;
    std::optional<QList<FlashcardSet>> listing_;
    bool settled_ = false;
    qint64 generation_ = 0;
    TaskBag tasks_; // last member: cancelled first
};

} // namespace sorvel
