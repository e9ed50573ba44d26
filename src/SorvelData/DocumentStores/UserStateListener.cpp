/*
 * Turns snapshots of a user document into a sorted list of recent generation jobs and hands it to
 * a callback. listen() registers with the database; each snapshot then goes through
 * processingGenerations(), which decodes the map's entries with decodeGeneration(), drops jobs by
 * age and sorts the rest. The read helpers accept several stored forms of a value, so a badly
 * typed field gives a default or nothing instead of an error. The listener itself keeps just the
 * cancel function, guarded by lock_.
 */
#include "SorvelData/DocumentStores/UserStateListener.h"

#include "SorvelData/DocumentDatabase/DocumentDatabase.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

QString trimmedText(const DocumentFields& entry, const char* key)
{
    const QString* value = stringValue(documentField(entry, QString::fromLatin1(key)));
    return value ? text::trimmed(*value) : QString();
}

// Seconds since 1970 as a moment, when it is one a date can hold.
std::optional<QDateTime> fromSeconds(double seconds)
{
    constexpr double limit = 253402300800.0; // 10000-01-01T00:00:00Z
    // Must come before the cast below: converting NaN, infinity or a number too large for qint64
    // is undefined. The limit itself is refused, on both sides of 1970.
    if (!std::isfinite(seconds) || std::abs(seconds) >= limit)
        return std::nullopt;
    // Rounds to the earlier millisecond, before 1970 too: 1.2345 gives 1234 ms and -1.2345 gives
    // -1235 ms.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000)), QTimeZone::utc());
}

} // namespace

UserStateListener::UserStateListener(std::function<void()> cancelFn) : cancelFn_(std::move(cancelFn)) {}

UserStateListener::~UserStateListener() { cancel(); }

void UserStateListener::cancel()
{
    std::function<void()> cancelFn;
    {
        std::lock_guard guard(lock_);
        // Emptying the member under the lock lets a single caller take the function; later calls,
        // the destructor's included, find nothing to run.
        cancelFn = std::exchange(cancelFn_, {});
    }
    // Runs with lock_ released, so a cancel() made from within this call returns instead of
    // deadlocking on the mutex.
    if (cancelFn)
        cancelFn();
}

std::optional<qint64> UserStateListener::readInt(const DocumentValue* value) { return firestoreIntValue(value); }

std::optional<QDateTime> UserStateListener::readDate(const DocumentValue* value)
{
    if (auto date = timestampDate(value))
        return date;
    if (const auto seconds = numberAsDouble(value))
        return fromSeconds(*seconds);
    if (const QString* text = stringValue(value)) {
        if (const auto seconds = parseDecimalDouble(*text))
            return fromSeconds(*seconds);
    }
    return std::nullopt;
}

std::pair<ProcessingGeneration, bool> UserStateListener::decodeGeneration(const QString& id, const DocumentFields& entry)
{
    const auto field = [&](const char* key) { return documentField(entry, QString::fromLatin1(key)); };
    // Present but unreadable counts as 0; absent as nothing.
    const auto overall = [&](const char* key) -> std::optional<qint64> {
        return field(key) ? std::optional<qint64>(readInt(field(key)).value_or(0)) : std::nullopt;
    };
    QString setId = trimmedText(entry, "flashcardSetId");
    if (setId.isEmpty())
        setId = trimmedText(entry, "setId");
    auto startedAt = readDate(field("startedAt"));
    // The second spelling is also tried when the first is present but unreadable.
    if (!startedAt)
        startedAt = readDate(field("started_at"));
    const QString message = trimmedText(entry, "generationMessage");
    ProcessingGeneration generation{.id = id,
                                    .flashcardSetId = setId,
                                    .fileHash = trimmedText(entry, "fileHash"),
                                    .fileName = trimmedText(entry, "fileName"),
                                    .generationType = trimmedText(entry, "generationType"),
                                    .totalChunks = readInt(field("totalChunks")).value_or(0),
                                    .processedChunks = readInt(field("processedChunks")).value_or(0),
                                    .startedAt = startedAt.value_or(QDateTime::fromMSecsSinceEpoch(
                                        DocumentTimestamp::minimumSeconds * 1000, QTimeZone::utc())),
                                    .generationMessage = message.isEmpty() ? std::nullopt : std::optional(message),
                                    .overallDone = overall("overallDone"),
                                    .overallTotal = overall("overallTotal")};
    // Without a readable start, startedAt holds a filler built from
    // DocumentTimestamp::minimumSeconds; callers must test the bool, not the date.
    return {std::move(generation), startedAt.has_value()};
}

QList<ProcessingGeneration> UserStateListener::processingGenerations(const std::optional<DocumentFields>& document,
                                                                     qint64 maxAgeSeconds, const QDateTime& now)
{
    QList<ProcessingGeneration> kept;
    const DocumentFields* entries = document ? mapValue(documentField(*document, QStringLiteral("processingGenerations"))) : nullptr;
    if (!entries)
        return kept;
    // A negative age counts as 0, and one whose milliseconds would overflow becomes the largest
    // qint64; 3600 gives 3600000.
    const qint64 limitMs = std::max<qint64>(maxAgeSeconds, 0) > std::numeric_limits<qint64>::max() / 1000
        ? std::numeric_limits<qint64>::max()
        : std::max<qint64>(maxAgeSeconds, 0) * 1000;
    for (auto it = entries->cbegin(); it != entries->cend(); ++it) {
        const DocumentFields* entry = it.value().asMap();
        if (!entry)
            continue;
        // The limit is inclusive: at 60000 ms, a job aged 60000 stays and one aged 60001 goes. A
        // start later than `now` has a negative age and stays.
        auto [generation, hasStart] = decodeGeneration(it.key(), *entry);
        // A job without a readable start time is never shown.
        if (hasStart && now.toMSecsSinceEpoch() - generation.startedAt.toMSecsSinceEpoch() <= limitMs)
            kept.append(std::move(generation));
    }
    std::sort(kept.begin(), kept.end(), [](const ProcessingGeneration& a, const ProcessingGeneration& b) {
        if (a.startedAt != b.startedAt)
            return a.startedAt > b.startedAt;
        // Ids are the map's keys, so they settle equal start times and the order does not depend
        // on how the sort treats ties.
        return a.id > b.id;
    });
    return kept;
}

std::unique_ptr<UserStateListener> UserStateListener::listen(qint64 maxAgeSeconds, const QString& uid, UpdateHandler onUpdate,
                                                             FailureHandler onFailure, std::shared_ptr<Clock> clock,
                                                             const HostedServices& app)
{
    if (!FirebaseBootstrap::checkConfiguredOrLogSkip(QStringLiteral("firestore.userState.listen.skipped"), uid,
                                                     QStringLiteral("/users/<uid>"), {}, app))
        return nullptr;
    const QString loggedPath = QStringLiteral("/users/") + uid;
    // The failure callback keeps this address, so `app` must outlive the registration.
    const HostedServices* services = &app;
    // The clock is read at each snapshot, so ages are measured on delivery, not from when
    // listening began.
    auto registration = std::make_shared<ListenerRegistration>(storeDatabase(app)->listen(
        StorePaths::user(uid),
        [=](const DocumentSnapshot& snapshot) { onUpdate(processingGenerations(snapshot.fields, maxAgeSeconds, clock->now())); },
        [=](const DocumentDatabaseError& error) {
            logFirestoreFailure(error, QStringLiteral("firestore.userState.listen.failed"), uid, loggedPath, {}, *services);
            onFailure(error);
        }));
    // std::function needs a callable it can copy, hence the shared pointer, which keeps the
    // registration until cancel() drops the function.
    return std::make_unique<UserStateListener>([registration] { registration->remove(); });
}

} // namespace sorvel
