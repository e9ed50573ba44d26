#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Generation/GenerationSendScope.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUuid>
#include <algorithm>

namespace sorvel {

namespace {

QString newUuidText() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A failure that sending again cannot cure: the record goes.
bool isFinalTrackFailure(std::exception_ptr error)
{
    bool final = false;
    inspectError(error, [&](const std::exception& e) {
        if (const auto* failure = dynamic_cast<const SorvelError*>(&e)) {
            const auto kind = failure->errorCase();
            final = kind == SorvelError::Case::notConfigured || kind == SorvelError::Case::validation ||
                    kind == SorvelError::Case::unauthorized;
            if (final)
                return;
        }
        // A server rejection provides its status through the same port.
        if (const auto* http = dynamic_cast<const HTTPStatusProviding*>(&e)) {
            const auto status = http->httpStatusCode();
            final = status && *status >= 400 && *status <= 499;
        }
    });
    return final;
}

// The kind of generation whose results land in these areas.
std::optional<PendingGenerationKind> kindOfResults(SorvelDomainEvent::Areas areas)
{
    using Area = SorvelDomainEvent::Area;
    if (areas & Area::cards)
        return PendingGenerationKind::flashcards;
    if (areas & Area::quizzes)
        return PendingGenerationKind::quiz;
    if (areas & Area::notes)
        return PendingGenerationKind::studyGuide;
    return std::nullopt;
}

} // namespace

PendingGenerationsStore::PendingGenerationsStore(std::shared_ptr<PreferencesStore> preferences, std::shared_ptr<Clock> clock,
                                                 std::shared_ptr<SorvelDomainEventCenter> road, QObject* parent)
    : QObject(parent), preferences_(std::move(preferences)), clock_(std::move(clock)), road_(std::move(road))
{
    load();
    if (road_)
        road_->subscribe(this, [this](const SorvelDomainEvent& event) { follow(event); });
}

PendingGenerationsStore::~PendingGenerationsStore() { expiryTimer_.cancel(); }

void PendingGenerationsStore::follow(const SorvelDomainEvent& event)
{
    if (!event.generationEnd || !event.touches(SorvelDomainEvent::Area::generations))
        return;
    for (const QString& setId : event.subjectIds)
        applyEnd(setId, event.areas, *event.generationEnd);
}

void PendingGenerationsStore::end(const QString& setId, const QString& id, SorvelDomainEvent::Areas results,
                                  std::optional<QString> error)
{
    const SorvelDomainEvent event = SorvelDomainEvent::generationEnded(setId, id, results, std::move(error));
    if (road_)
        road_->post(event);
    else
        follow(event);
}

void PendingGenerationsStore::applyEnd(const QString& setId, const SorvelDomainEvent::Areas areas,
                                       const SorvelDomainEvent::GenerationEnd& end)
{
    // A job ends its own row: named by the row's id or by an id the server gave the job.
    const auto named = std::find_if(records_.cbegin(), records_.cend(), [&](const PendingGenerationRecord& record) {
        return !end.generationId.isEmpty()
               && (record.id == end.generationId || jobIdsByRecord_.value(record.id).contains(end.generationId));
    });
    if (named != records_.cend()) {
        const QString id = named->id;
        // The job has ended: the same end heard again (a second listener, a list read again) ends
        // no other row.
        endedJobIds_.insert(end.generationId);
        if (end.error)
            markFailed(id, *end.error, std::nullopt);
        else
            remove(id);
        return;
    }
    // Results that name no row (a job of the server's whose id no start told) end one row: the
    // oldest placeholder of their kind in the subject whose job is not known by another id, a
    // notice that said nothing had come back included. The rows started after it wait for their own
    // results; a start that failed and a tracked import follow their own ends.
    const std::optional<PendingGenerationKind> kind = kindOfResults(areas);
    if (!kind || end.error || endedJobIds_.contains(end.generationId))
        return;
    const auto waiting = [&](const PendingGenerationRecord& record) {
        return record.setId == setId && record.kind == *kind && !record.hasRequest() &&
               (!record.error || *record.error == noResultsText());
    };
    auto oldest = std::find_if(records_.cbegin(), records_.cend(), [&](const PendingGenerationRecord& record) {
        return waiting(record) && !jobIdsByRecord_.contains(record.id);
    });
    // Every row known by its job: the server's ids are not those its starts told, so the oldest
    // row is the best guess still.
    if (oldest == records_.cend())
        oldest = std::find_if(records_.cbegin(), records_.cend(), waiting);
    if (oldest == records_.cend())
        return;
    if (!end.generationId.isEmpty())
        endedJobIds_.insert(end.generationId);
    remove(oldest->id);
}

void PendingGenerationsStore::load()
{
    if (!preferences_)
        return;
    const auto bytes = preferences_->data(PreferenceKey{QString::fromLatin1(storageKey)});
    QList<PendingGenerationRecord> loaded;
    if (bytes) {
        const auto parsed = json::parse(*bytes);
        if (!parsed || !parsed->isArray())
            return; // unreadable as a whole: left as it is until the list changes
        for (const QJsonValue& element : parsed->toArray()) {
            try {
                loaded.append(PendingGenerationRecord::fromJson(element));
            } catch (const DecodingError&) {
                unreadRecords_.append(element);
            }
        }
    }
    const QDateTime now = clock_->now();
    const qint64 lifetime = std::chrono::milliseconds(savedLifetime).count();
    // A record exactly a day old stays, and so does one dated in the future.
    loaded.removeIf([&](const PendingGenerationRecord& record) { return now.msecsTo(record.startedAt) < -lifetime; });
    records_ = std::move(loaded);
    persist();
}

void PendingGenerationsStore::setRecords(QList<PendingGenerationRecord> records) { assign(std::move(records)); }

void PendingGenerationsStore::assign(QList<PendingGenerationRecord> records)
{
    emit recordsAboutToChange();
    records_ = std::move(records);
    persist();
    emit recordsChanged();
}

void PendingGenerationsStore::persist()
{
    if (!preferences_)
        return;
    QJsonArray saved;
    for (const PendingGenerationRecord& record : std::as_const(records_)) {
        if (!record.hasRequest())
            continue;
        // A record that cannot be encoded stays in memory only; the others are still saved.
        const QJsonValue encoded = record.toJson();
        try {
            json::toCompactJson(encoded);
        } catch (const Error&) {
            continue;
        }
        saved.append(encoded);
    }
    for (const QJsonValue& unread : std::as_const(unreadRecords_))
        saved.append(unread);
    preferences_->setData(PreferenceKey{QString::fromLatin1(storageKey)}, json::toCompactJson(saved));
}

QList<PendingGenerationRecord> PendingGenerationsStore::records(const QString& setId, PendingGenerationKind kind) const
{
    QList<PendingGenerationRecord> matching;
    for (const PendingGenerationRecord& record : records_)
        if (record.setId == setId && record.kind == kind)
            matching.append(record);
    return matching;
}

QString PendingGenerationsStore::begin(const QString& setId, PendingGenerationKind kind, const QString& label,
                                       std::optional<QString> given)
{
    const QString id = given.value_or(newUuidText().toUpper());
    QList<PendingGenerationRecord> records = records_;
    records.append({.id = id, .setId = setId, .kind = kind, .label = label, .startedAt = clock_->now()});
    assign(std::move(records));
    expiries_.append({id, clock_->uptime() + placeholderLifetime});
    scheduleExpiry();
    return id;
}

QString PendingGenerationsStore::start(const QString& setId, PendingGenerationKind kind, const QString& label, Job job,
                                       std::function<void(std::exception_ptr)> done)
{
    const QString id = begin(setId, kind, label);
    restarts_.insert(id, Restart{setId, kind, label, job});
    runTask(
        this,
        [send = job.send, id] {
            // The start's own end, when its results come with it, names this row, and the ids
            // the server gave the job are told back: its later end names the row by them.
            GenerationSendScope scope(id);
            send();
            return scope.jobIds();
        },
        [this, id, done](const QList<QString>& jobIds) {
            const bool waits = std::any_of(records_.cbegin(), records_.cend(),
                                           [&](const PendingGenerationRecord& record) { return record.id == id; });
            if (waits && !jobIds.isEmpty())
                jobIdsByRecord_.insert(id, jobIds);
            if (done)
                done(nullptr);
        },
        [this, setId, id, describe = job.describe, done](const std::exception_ptr& error) {
            end(setId, id, {}, describe(error));
            if (done)
                done(error);
        });
    return id;
}

bool PendingGenerationsStore::canStartAgain(const QString& id) const { return restarts_.contains(id); }

std::function<void()> PendingGenerationsStore::startAgainAction(PendingGenerationsStore* store, const QString& id)
{
    if (!store || !store->canStartAgain(id))
        return {};
    return [store = QPointer(store), id] {
        if (store)
            store->startAgain(id);
    };
}

void PendingGenerationsStore::startAgain(const QString& id)
{
    const auto it = restarts_.constFind(id);
    if (it == restarts_.cend())
        return;
    const Restart restart = *it;
    remove(id);
    start(restart.setId, restart.kind, restart.label, restart.job);
}

// One timer for all placeholders: it sleeps until the earliest deadline (later ones are never
// earlier, as every placeholder lives equally long), so waiting placeholders hold one worker at most.
void PendingGenerationsStore::scheduleExpiry()
{
    if (expiryScheduled_ || expiries_.isEmpty())
        return;
    expiryScheduled_ = true;
    const auto wait = expiries_.first().deadline - clock_->uptime();
    expiryTimer_ = runTask(
        this,
        [clock = clock_, wait] {
            if (wait > std::chrono::nanoseconds::zero())
                clock->sleep(wait);
        },
        [this] {
            expiryScheduled_ = false;
            expireDue();
        },
        [this](std::exception_ptr) {
            expiryScheduled_ = false;
            expireDue();
        });
}

QString PendingGenerationsStore::noResultsText()
{
    return QCoreApplication::translate("Generation", "Nothing has come back from this yet. It may have stopped; start it "
                                                     "again, or dismiss this notice.");
}

// A job the learner started ends with its result or a notice: the placeholder is not dropped unseen.
void PendingGenerationsStore::expireDue()
{
    const auto now = clock_->uptime();
    while (!expiries_.isEmpty() && expiries_.first().deadline <= now)
        markFailed(expiries_.takeFirst().id, noResultsText(), std::nullopt);
    scheduleExpiry();
}

void PendingGenerationsStore::track(const QString& setId, const QString& label, const QuizGenerationRequest& request,
                                    std::shared_ptr<GenerationRepository> repository,
                                    std::function<void(std::exception_ptr)> done)
{
    QuizGenerationRequest stored = request;
    stored.requestId.reset();
    const auto existing = std::find_if(records_.cbegin(), records_.cend(), [&](const PendingGenerationRecord& record) {
        return record.setId == setId && record.request == stored && !record.error;
    });
    const QString id = existing != records_.cend() ? existing->id : newUuidText();

    remove(id);
    QList<PendingGenerationRecord> records = records_;
    records.append({.id = id,
                    .setId = setId,
                    .kind = PendingGenerationKind::quiz,
                    .label = label,
                    .startedAt = clock_->now(),
                    .request = stored});
    assign(std::move(records));

    QuizGenerationRequest sent = stored;
    sent.requestId = id;
    runTask(
        this, [repository = std::move(repository), sent] { return repository->startQuizGeneration(sent); },
        [this, id, setId, label, sent, done](const QuizGenerationStart& start) {
            // The list may have changed while the request ran: look the record up again.
            const auto it = std::find_if(records_.cbegin(), records_.cend(),
                                         [&](const PendingGenerationRecord& record) { return record.id == id; });
            if (start.requestId && *start.requestId != id && it != records_.cend()) {
                QList<PendingGenerationRecord> rekeyed = records_;
                rekeyed[it - records_.cbegin()] = {.id = *start.requestId,
                                                   .setId = setId,
                                                   .kind = PendingGenerationKind::quiz,
                                                   .label = label,
                                                   .startedAt = clock_->now(),
                                                   .request = sent};
                assign(std::move(rekeyed));
            }
            if (done)
                done(nullptr);
        },
        [this, id, done](std::exception_ptr error) {
            if (isFinalTrackFailure(error))
                remove(id);
            if (done)
                done(error);
        });
}

void PendingGenerationsStore::remove(const QString& id)
{
    restarts_.remove(id);
    jobIdsByRecord_.remove(id);
    QList<PendingGenerationRecord> records = records_;
    records.removeIf([&](const PendingGenerationRecord& record) { return record.id == id; });
    assign(std::move(records));
}

void PendingGenerationsStore::markFailed(const QString& id, const QString& error,
                                         std::optional<QuizImportFailureReason> failureReason)
{
    // Each step finds the record again: an observer told of the first change may change the list.
    auto update = [&](const std::function<void(PendingGenerationRecord&)>& change) {
        QList<PendingGenerationRecord> records = records_;
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const PendingGenerationRecord& record) { return record.id == id; });
        if (it == records.end())
            return false;
        change(*it);
        assign(std::move(records));
        return true;
    };
    if (update([&](PendingGenerationRecord& record) { record.error = error; }))
        update([&](PendingGenerationRecord& record) { record.failureReason = failureReason; });
}

void PendingGenerationsStore::insert(const PendingGenerationRecord& record, const QString& error)
{
    PendingGenerationRecord copy = record;
    copy.error = error;
    copy.failureReason.reset();
    QList<PendingGenerationRecord> records = records_;
    records.append(std::move(copy));
    assign(std::move(records));
}

void PendingGenerationsStore::finish(const QString& setId, PendingGenerationKind kind)
{
    QList<PendingGenerationRecord> records = records_;
    records.removeIf([&](const PendingGenerationRecord& record) {
        const bool ends = record.setId == setId && record.kind == kind && !record.hasRequest();
        if (ends)
            restarts_.remove(record.id);
        return ends;
    });
    assign(std::move(records));
}

} // namespace sorvel
