/*
 * Keeps the planner home in two layers: merged_, built from the cache and the replies, and shown_,
 * which is merged_ with the learner's local task outcomes laid over it. Replies go through apply()
 * and events through follow(); both end in publish(), which rebuilds shown_ and emits the signals.
 * The subject listing is read separately and joined with the home when subjects() is called.
 * Events mark the home or the listing as changed, and one queued readChanged() then reads what was
 * marked. One home read runs at a time, while a newer listing read makes an older reply void.
 */
#include "SorvelFeatureContracts/Stores/PlannerHomeStore.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Diagnostics/LaunchTrace.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelDomain/Foundation/SharedQObject.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"

#include <QHash>

namespace sorvel {

PlannerHomeStore::PlannerHomeStore(PlannerHomeStoreServices services, QObject* parent)
    : QObject(parent), services_(std::move(services))
{
    Q_ASSERT(services_.clock);
    // Needs the clock, which tells the study day. homeAsked_ stays false when a cached home is
    // found, so loadIfNeverLoaded() still reads a fresh one.
    loadCache();
    if (services_.events)
        services_.events->subscribe(this, [this](const SorvelDomainEvent& event) { follow(event); });
}

// The reads' callbacks capture this, so their tasks are cancelled before the members go.
PlannerHomeStore::~PlannerHomeStore() { tasks_.cancelAll(); }

std::shared_ptr<PlannerHomeStore> PlannerHomeStore::make(PlannerHomeStoreServices services)
{
    return sharedOnItsThread(new PlannerHomeStore(std::move(services)));
}

QTimeZone PlannerHomeStore::deviceZone() const
{
    return services_.deviceTimeZone ? services_.deviceTimeZone() : QTimeZone::systemTimeZone();
}

std::optional<QString> PlannerHomeStore::cacheKey(const std::optional<QString>& userId)
{
    if (!userId)
        return std::nullopt;
    // User " u1 " gives "dashboard.plannerHome.v1.u1"; a blank id gives no key, and then nothing
    // is loaded, saved or removed.
    const QString trimmed = text::trimmed(*userId);
    if (trimmed.isEmpty())
        return std::nullopt;
    return QStringLiteral("dashboard.plannerHome.v1.") + trimmed;
}

// ---- the cache ----

void PlannerHomeStore::loadCache()
{
    const std::optional<QString> key = cacheKey(services_.userId);
    if (!key || !services_.preferences)
        return;
    std::optional<PlannerHomeResponse> cached = services_.preferences->loadCodable<PlannerHomeResponse>(PreferenceKey{*key});
    // Another study day's home stays stored until the next reply replaces it.
    if (!cached || cached->date != PlannerStudyDay::dayKey(services_.clock->now(), deviceZone()))
        return;
    merged_ = std::move(cached);
    shown_ = merged_;
    LaunchTrace::mark(LaunchTrace::Milestone::homeCached);
}

// Writes merged_ and not shown_, so a local outcome is never stored as if it had come in a reply.
// A home that fails to encode leaves the earlier entry in place.
void PlannerHomeStore::saveCache() const
{
    const std::optional<QString> key = cacheKey(services_.userId);
    if (!key || !services_.preferences || !merged_)
        return;
    QByteArray bytes;
    try {
        bytes = json::toCompactJson(merged_->toJson());
    } catch (const Error&) {
        return;
    }
    services_.preferences->setData(PreferenceKey{*key}, bytes);
}

// Removes the stored entry alone; merged_ and shown_ keep their values, and the next apply()
// stores a home again.
void PlannerHomeStore::dropCache()
{
    if (const std::optional<QString> key = cacheKey(services_.userId); key && services_.preferences)
        services_.preferences->remove(PreferenceKey{*key});
}

// ---- what is shown ----

std::optional<QList<PlannerHomeSubjectSummary>> PlannerHomeStore::subjects() const { return merged(listing_, shown_); }

// The listing decides which subjects appear and in what order; the home supplies their summaries.
// With b, a, c listed and a home holding a and b, the result is b and a with their summaries, then
// c with its id and name alone. A home subject that is not listed is left out. Without a listing
// the home's subjects stand as they are, and without either there is no value, which differs from
// an empty list.
std::optional<QList<PlannerHomeSubjectSummary>> PlannerHomeStore::merged(const std::optional<QList<FlashcardSet>>& listed,
                                                                         const std::optional<PlannerHomeResponse>& home)
{
    if (!listed)
        return home ? std::optional(home->subjects) : std::nullopt;
    // Holds pointers into home->subjects, valid because home outlives this call. For a repeated
    // subject id the first summary wins.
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

// Merges into merged_, not shown_, so the local outcomes stay a separate layer that publish() can
// drop later. Answers the new home when its subjects or totals changed, else none.
std::optional<PlannerHomeResponse> PlannerHomeStore::apply(const PlannerHomeResponse& reply)
{
    homeAsked_ = true;
    merged_ = mergePlannerHome(merged_, reply);
    LaunchTrace::mark(LaunchTrace::Milestone::home);
    saveCache();
    return publish();
}

std::optional<PlannerHomeResponse> PlannerHomeStore::publish()
{
    if (merged_) {
        const PlannerHomeResponse& home = *merged_;
        // An outcome lives while the home is of its day and still lists the task as to do. Once a
        // reply no longer does, the home speaks for itself and the outcome goes. Without a home,
        // outcomes wait for the first one.
        outcomes_.removeIf([&](const PlannerHomeLocalOutcome& outcome) {
            if (outcome.day != home.date)
                return true;
            return std::none_of(home.subjects.cbegin(), home.subjects.cend(), [&](const PlannerHomeSubjectSummary& subject) {
                return subject.subjectId == outcome.subjectId && listsAsTodo(subject, outcome.taskId);
            });
        });
    }
    // The exchange stores the new home and hands back the old one, so observers of changed()
    // already see the new state and the comparison below has both.
    const std::optional<PlannerHomeResponse> previous =
        std::exchange(shown_, merged_ ? std::optional(applyingLocalOutcomes(*merged_, outcomes_)) : std::nullopt);
    emit changed();
    if (!shown_ || (previous && previous->subjects == shown_->subjects && previous->totals == shown_->totals))
        return std::nullopt;
    emit subjectsOrTotalsChanged(*shown_);
    return shown_;
}

// ---- the road ----

void PlannerHomeStore::follow(const SorvelDomainEvent& event)
{
    using Area = SorvelDomainEvent::Area;
    if (event.taskOutcome) {
        // Uses the home's own day when there is one, since publish() drops outcomes whose day
        // differs from the home's date.
        const QString day = merged_ ? merged_->date : PlannerStudyDay::dayKey(services_.clock->now(), deviceZone());
        for (const QString& subjectId : event.subjectIds) {
            // The latest outcome of a task replaces the earlier one: a task skipped and then done
            // leaves a single entry with skipped false.
            outcomes_.removeIf([&](const PlannerHomeLocalOutcome& outcome) {
                return outcome.subjectId == subjectId && outcome.taskId == event.taskOutcome->taskId;
            });
            outcomes_.append({subjectId, event.taskOutcome->taskId, event.taskOutcome->skipped, day});
        }
        publish();
    }
    // The listing says which folder each subject sits in, as the library does.
    if (event.touches(SorvelDomainEvent::Areas(Area::subjects) | Area::library) && listingAsked_)
        listingChanged_ = true;
    // A cached home is enough to follow changes, even before the first read was asked for.
    if (event.touches(Area::planProgress | Area::planSettings | Area::subjects) && (homeAsked_ || merged_))
        homeChanged_ = true;
    // Several events before the queued call runs lead to one readChanged(). The flag is set only
    // when something is marked, because && stops before the exchange otherwise.
    if ((listingChanged_ || homeChanged_) && !std::exchange(readScheduled_, true))
        QMetaObject::invokeMethod(this, [this] { readChanged(); }, Qt::QueuedConnection);
}

void PlannerHomeStore::readChanged()
{
    // Cleared first, so a change heard from here on can queue another call.
    readScheduled_ = false;
    if (listingChanged_)
        reloadListing();
    if (homeChanged_)
        reload();
}

// ---- reads ----

void PlannerHomeStore::loadIfNeverLoaded()
{
    if (!homeAsked_)
        reload();
    if (!listingAsked_)
        reloadListing();
}

void PlannerHomeStore::reload(std::function<void(std::exception_ptr)> done)
{
    // Set at the request, not at the reply, so loadIfNeverLoaded() does not ask again while a read
    // runs or after it failed.
    homeAsked_ = true;
    if (!services_.repository) {
        if (done)
            done(std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("planner/home"))));
        return;
    }
    // The running read may have been answered before the change that led to this call, so its
    // reply is not enough. Three calls during one read lead to one further read, and their
    // callbacks wait for that one.
    if (reading_) {
        readAgain_ = true;
        if (done)
            waitingForNext_.append(std::move(done));
        return;
    }
    if (done)
        waiting_.append(std::move(done));
    read();
}

void PlannerHomeStore::read()
{
    reading_ = true;
    homeChanged_ = false;
    const auto finish = [this](std::exception_ptr error) {
        reading_ = false;
        // Takes this read's callbacks out before waiting_ is refilled for the next read. A failure
        // is logged when no callback is there to receive it.
        const QList<std::function<void(std::exception_ptr)>> waiting = std::exchange(waiting_, {});
        if (error && waiting.isEmpty())
            Log::info(QStringLiteral("plannerHome.read.failed"), {{QStringLiteral("error"), errorDescription(error)}});
        if (std::exchange(readAgain_, false)) {
            waiting_ = std::exchange(waitingForNext_, {});
            read();
        } else {
            emit changed();
        }
        // Callbacks run last, when the flags are settled, so one that calls reload() starts a read
        // or joins the queue correctly.
        for (const auto& done : waiting)
            done(error);

    };
    // The job holds copies of the repository pointer and the zone id and does not touch the store.
    tasks_.add(runTask(
        this,
        [repository = services_.repository, zone = QString::fromUtf8(deviceZone().id())] {
            return repository->fetchPlannerHome(QString(), zone);
        },
        [this, finish](const PlannerHomeResponse& reply) {
            // Applied before finish, so the waiting callbacks find the new home in place.
            apply(reply);
            finish(nullptr);
        },
        [finish](const std::exception_ptr& error) { finish(error); }));
}

void PlannerHomeStore::reloadListing()
{
    listingAsked_ = true;
    listingChanged_ = false;
    const std::shared_ptr<FlashcardSetsRepository> sets = services_.sets;
    if (!sets) {
        if (!std::exchange(listingSettled_, true))
            emit changed();
        return;
    }
    // Each read takes the next number. If read 2 starts while read 1 runs, the reply of read 1 no
    // longer matches and does not replace listing_.
    const qint64 generation = ++listingGeneration_;
    tasks_.add(runTask(
        this, [sets] { return sets->fetchFlashcardSets(); },
        [this, generation](const QList<FlashcardSet>& listed) {
            const bool first = !std::exchange(listingSettled_, true);
            if (generation != listingGeneration_ || (listing_ == listed && !first))
                return;
            listing_ = listed;
            emit changed();
        },
        [this](const std::exception_ptr& error) {
            // The last listing stays; the first failed read lets the home's subjects stand alone.
            Log::info(QStringLiteral("plannerHome.listing.failed"), {{QStringLiteral("error"), errorDescription(error)}});
            if (!std::exchange(listingSettled_, true))
                emit changed();
        }));
}

} // namespace sorvel

#include "moc_PlannerHomeStore.cpp"
