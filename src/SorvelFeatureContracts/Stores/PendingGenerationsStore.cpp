#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"

#include <QCoreApplication>
#include <QUuid>
#include <algorithm>

namespace sorvel {

namespace {

std::shared_ptr<PreferencesStore>& sharedPreferences()
{
    static std::shared_ptr<PreferencesStore> preferences;
    return preferences;
}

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

} // namespace

PendingGenerationsStore::PendingGenerationsStore(std::shared_ptr<PreferencesStore> preferences,
                                                 std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), preferences_(std::move(preferences)), clock_(std::move(clock))
{
    load();
}

PendingGenerationsStore::~PendingGenerationsStore() { expiryTimer_.cancel(); }

PendingGenerationsStore& PendingGenerationsStore::shared()
{
    // Kept for the whole run; never destroyed, so no QObject outlives the application object.
    static auto* store = new PendingGenerationsStore(sharedPreferences(), Clock::system());
    return *store;
}

void PendingGenerationsStore::setSharedPreferences(std::shared_ptr<PreferencesStore> preferences)
{
    sharedPreferences() = std::move(preferences);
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

void PendingGenerationsStore::begin(const QString& setId, PendingGenerationKind kind, const QString& label)
{
    const QString id = newUuidText().toUpper();
    QList<PendingGenerationRecord> records = records_;
    records.append({.id = id, .setId = setId, .kind = kind, .label = label, .startedAt = clock_->now()});
    assign(std::move(records));
    expiries_.append({id, clock_->uptime() + placeholderLifetime});
    scheduleExpiry();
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
        return record.setId == setId && record.kind == kind && !record.hasRequest();
    });
    assign(std::move(records));
}

} // namespace sorvel
