#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlannerHome.h"
#include "SorvelDomain/Plan/PlannerHomeMerge.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <QList>
#include <QObject>
#include <QTimeZone>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class FlashcardSetsRepository;
class PlannerHomeRepository;
class PreferencesStore;

struct PlannerHomeStoreServices {
    // Without one nothing is read; replies still come through `apply`.
    std::shared_ptr<PlannerHomeRepository> repository{};
    // The subjects listing; without one the planner home's subjects stand alone.
    std::shared_ptr<FlashcardSetsRepository> sets{};
    // Where the home is cached for the next start ("dashboard.plannerHome.v1." and the trimmed uid).
    std::shared_ptr<PreferencesStore> preferences{};
    std::optional<QString> userId{};
    // Required.
    std::shared_ptr<Clock> clock{};
    // The device's zone at the moment of the call; the system's when empty.
    std::function<QTimeZone()> deviceTimeZone{};
    // The change road the store follows; none: it follows nothing.
    std::shared_ptr<SorvelDomainEventCenter> events{};
};

// The signed-in learner's day across subjects as every view of it reads it (the dashboard, its plan
// sheet and today, the sidebar): the planner home replies merged into one (`mergePlannerHome`, so a
// late or older reply never takes a subject back), with the task outcomes of this device that a
// reply does not know yet laid over it (`applyingLocalOutcomes`), and the subjects listing beside it.
// It shows the cached home of the current study day at once, reads again whenever the change road
// reports a change of plan progress, plan settings or subjects (an outcome is laid over at once,
// before the read answers), and tells every change with `changed()`.
//
// One per session, on the GUI thread; reads run on the worker pool and reach it while it lives.
class PlannerHomeStore : public QObject {
    Q_OBJECT
public:
    explicit PlannerHomeStore(PlannerHomeStoreServices services, QObject* parent = nullptr);
    ~PlannerHomeStore() override;
    // Shared by the bundles, whose copies the worker flows hold: it goes on its own thread.
    static std::shared_ptr<PlannerHomeStore> make(PlannerHomeStoreServices services);

    // The home as shown: the merged replies with the outcomes laid over; none before a reply or a
    // cached home of today.
    const std::optional<PlannerHomeResponse>& home() const { return shown_; }
    // The last listing read; none before the first read ends.
    const std::optional<QList<FlashcardSet>>& listing() const { return listing_; }
    // The first listing read has ended, read or failed.
    bool isListingSettled() const { return listingSettled_; }
    // The subjects as the sidebar and the dashboard list them (`merged` of the listing and the home).
    std::optional<QList<PlannerHomeSubjectSummary>> subjects() const;
    // A read of the home is under way.
    bool isLoading() const { return reading_; }
    // Outcomes laid over replies that do not know them yet.
    const QList<PlannerHomeLocalOutcome>& localOutcomes() const { return outcomes_; }

    // Folds a reply (of a read of the store's or of the dashboard's live watch) into the home and
    // caches it; the shown home when its subjects or totals changed.
    std::optional<PlannerHomeResponse> apply(const PlannerHomeResponse& reply);
    // Reads the home again; one read at a time, and one asked for while it runs reads once more after
    // it, so a change made meanwhile is never missed. `done` hears each asker's read (a failure
    // changes nothing shown).
    void reload(std::function<void(std::exception_ptr)> done = {});
    void reloadListing();
    // Reads the home and the listing unless either was ever asked for.
    void loadIfNeverLoaded();
    // Drops the cached home; what is shown stays until a reply merges.
    void dropCache();

    // "dashboard.plannerHome.v1." and the trimmed uid; none for an absent or blank uid.
    static std::optional<QString> cacheKey(const std::optional<QString>& userId);
    // The listing, each subject with the planner home's summary when the home knows it (a plain
    // summary without a plan otherwise); without a listing the home's subjects stand alone; none
    // when both are missing.
    static std::optional<QList<PlannerHomeSubjectSummary>> merged(const std::optional<QList<FlashcardSet>>& listed,
                                                                  const std::optional<PlannerHomeResponse>& home);

signals:
    void changed();
    // The shown home's subjects or totals changed.
    void subjectsOrTotalsChanged(const sorvel::PlannerHomeResponse& home);

private:
    QTimeZone deviceZone() const;
    void loadCache();
    void saveCache() const;
    void follow(const SorvelDomainEvent& event);
    // The reads the changes of this turn of the event loop asked for, once each; a read started
    // after a change already answers it.
    void readChanged();
    // Lays the outcomes over the merged replies, dropping those the replies know.
    std::optional<PlannerHomeResponse> publish();
    void read();

    PlannerHomeStoreServices services_;
    std::optional<PlannerHomeResponse> merged_;
    std::optional<PlannerHomeResponse> shown_;
    QList<PlannerHomeLocalOutcome> outcomes_;
    std::optional<QList<FlashcardSet>> listing_;
    bool listingSettled_ = false;
    bool listingAsked_ = false;
    bool homeAsked_ = false;
    bool homeChanged_ = false;
    bool listingChanged_ = false;
    bool readScheduled_ = false;
    qint64 listingGeneration_ = 0;
    bool reading_ = false;
    bool readAgain_ = false;
    QList<std::function<void(std::exception_ptr)>> waiting_;
    QList<std::function<void(std::exception_ptr)>> waitingForNext_;
    TaskBag tasks_; // last member: cancelled first
};

} // namespace sorvel
