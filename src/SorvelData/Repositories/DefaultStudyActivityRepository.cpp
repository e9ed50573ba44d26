/*
 * Keeps study events in a device store and, when a remote store is present, copies them there,
 * with a queue of event ids for the copies that failed. A write goes to the device first and then
 * to the remote store, and a remote write or read that succeeds drains the queue. Reads join both
 * copies, and the streak summary is either fetched over REST or counted from the joined events.
 * One non-recursive mutex guards the device store and the queue, so the methods that lock it must
 * be called with it released.
 */
#include "SorvelData/Repositories/DefaultStudyActivityRepository.h"

#include "SorvelDomain/Foundation/Log.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace sorvel {

namespace {

// Only the length is used, to cut the user part out of the local store's key. It has to match the
// prefix that store puts in front, or the queue's key would end in the wrong text.
const QString scopedPrefix = QStringLiteral("sorvel:studyActivity:v1:");

QString describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->description();
    return QString::fromUtf8(error.what());
}

} // namespace

DefaultStudyActivityRepository::PendingIds DefaultStudyActivityRepository::PendingIds::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QList<QString>>("ids")};
}

QJsonValue DefaultStudyActivityRepository::PendingIds::toJson() const
{
    return json::Writer().set("ids", ids).value();
}

// defaults_ is declared before local_, so it is copied before the parameter is moved from.
// Swapping the two members would copy a moved-from store.
DefaultStudyActivityRepository::DefaultStudyActivityRepository(UserDefaultsStore defaults, const QString& uid,
                                                               std::optional<StudyActivityStore> remote,
                                                               std::optional<RestService> rest,
                                                               std::shared_ptr<Clock> clock)
    : defaults_(defaults), local_(std::move(defaults), uid), remote_(std::move(remote)), rest_(std::move(rest)),
      clock_(std::move(clock))
{
    // Beside the user's events, under the same (normalised) user.
    pendingKey_ = {QStringLiteral("sorvel:studyActivityPendingRemote:v1:") + local_.scopedKey().rawValue.mid(scopedPrefix.size())};
}

void DefaultStudyActivityRepository::recordEvent(const StudyActivityEvent& event)
{
    {
        std::lock_guard lock(mutex_);
        local_.recordEvent(event, clock_->now());
    }
    if (!remote_)
        return;
    // The device copy is already saved at this point, so a failure here costs only the remote
    // copy, and the id alone is enough to find the event again later.
    try {
        remote_->recordEvent(event);
    } catch (const std::exception& error) {
        Log::error(QStringLiteral("studyActivity.remote.record.failed"), {{QStringLiteral("error"), describe(error)}});
        queueRemote(event.id);
        return;
    }
    sendPending();
}

QList<StudyActivityEvent> DefaultStudyActivityRepository::loadRecentEvents(qint64 limit)
{
    if (limit <= 0)
        return {};
    QList<StudyActivityEvent> events;
    {
        std::lock_guard lock(mutex_);
        events = local_.loadEvents(clock_->now());
    }
    if (remote_) {
        // A limit of 20 asks for 300 and a limit of 1000 asks for 1000. The upper bound keeps the
        // cast to int from overflowing.
        const int asked = int(std::min<qint64>(std::max<qint64>(limit, remoteReadMinimum), std::numeric_limits<int>::max()));
        std::optional<QList<StudyActivityEvent>> mirrored;
        try {
            mirrored = remote_->loadRecentEvents(asked);
        } catch (const std::exception& error) {
            Log::error(QStringLiteral("studyActivity.remote.loadRecent.failed"), {{QStringLiteral("error"), describe(error)}});
        }
        // An empty remote list still counts as a successful read. When the read threw, this is
        // unset and the device's events go on alone.
        if (mirrored) {
            // A device event already mirrored is taken from the remote copy.
            QSet<QString> remoteIds;
            for (const StudyActivityEvent& event : std::as_const(*mirrored))
                remoteIds.insert(event.id);
            for (const StudyActivityEvent& event : std::as_const(events))
                if (!remoteIds.contains(event.id))
                    mirrored->append(event);
            events = std::move(*mirrored);
            sendPending();
        }
    }
    // The join puts device-only events behind the remote ones whatever their time, so the sort has
    // to come before the cut, or a newest event could be dropped.
    std::stable_sort(events.begin(), events.end(), [](const StudyActivityEvent& a, const StudyActivityEvent& b) {
        return a.at != b.at ? a.at > b.at : a.id > b.id;
    });
    if (events.size() > limit)
        events.resize(qsizetype(limit));
    return events;
}

// A failing REST call reaches the caller as it is; the device summary does not stand in for it.
StudyActivityResponse DefaultStudyActivityRepository::fetchStudyActivity(const QString& timeZone)
{
    if (!rest_)
        return summaryOfTheDevice(timeZone);
    return rest_->get<StudyActivityResponse>(QStringLiteral("study-activity?timeZone=${timeZone}"),
                                             {{QStringLiteral("timeZone"), timeZone}});
}

StudyActivityResponse DefaultStudyActivityRepository::summaryOfTheDevice(const QString& timeZone)
{
    const QTimeZone named(timeZone.toUtf8());
    // An unknown zone id falls back to the system's zone, and the summary then names the zone that
    // was really used.
    const QTimeZone zone = named.isValid() ? named : QTimeZone::systemTimeZone();
    const QDate today = clock_->now().toTimeZone(zone).date();
    QHash<QDate, qint64> studied;
    for (const StudyActivityEvent& event : loadRecentEvents(remoteReadMinimum))
        ++studied[QDateTime::fromMSecsSinceEpoch(event.at, zone).date()];
    StudyActivityResponse summary;
    summary.today = today.toString(Qt::ISODate);
    summary.timeZone = QString::fromUtf8(zone.id());
    // The demo's plan asks for its daily time every day.
    summary.weeklyTarget = 7;
    qint64 run = 0;
    // Days are appended oldest first, so today is the last entry. The run grows on an active day
    // and drops to 0 on an empty one, and the best streak can't exceed the length of this window.
    for (int back = deviceSummaryDays - 1; back >= 0; --back) {
        const QDate date = today.addDays(-back);
        const qint64 events = studied.value(date);
        summary.days.append({.date = date.toString(Qt::ISODate), .effortPoints = double(events), .minutes = 0, .active = events > 0});
        run = events > 0 ? run + 1 : 0;
        summary.streak.best = std::max(summary.streak.best, run);
    }
    summary.streak.activeToday = summary.days.last().active;
    // A streak that ended yesterday still stands until today ends.
    summary.streak.current = summary.streak.activeToday || summary.days.size() < 2 ? run : 0;
    if (!summary.streak.activeToday) {
        // With three active days up to yesterday and none today, the run has ended at 0. This walk
        // back from the last entry but one counts 3, and the streak is marked at risk.
        for (qsizetype i = summary.days.size() - 2; i >= 0 && summary.days[i].active; --i)
            ++summary.streak.current;
    }
    summary.streak.atRisk = !summary.streak.activeToday && summary.streak.current > 0;
    return summary;
}

QList<QString> DefaultStudyActivityRepository::pendingRemoteIds() const
{
    std::lock_guard lock(mutex_);
    return defaults_.loadCodable<PendingIds>(pendingKey_).value_or(PendingIds{}).ids;
}

void DefaultStudyActivityRepository::queueRemote(const QString& eventId)
{
    std::lock_guard lock(mutex_);
    PendingIds pending = defaults_.loadCodable<PendingIds>(pendingKey_).value_or(PendingIds{});
    if (!pending.ids.contains(eventId))
        pending.ids.append(eventId);
    defaults_.saveCodable(pendingKey_, std::optional(pending));
}

// Call it only when remote_ is set, since it is used here without a check.
void DefaultStudyActivityRepository::sendPending()
{
    QList<StudyActivityEvent> queued;
    {
        std::lock_guard lock(mutex_);
        const auto pending = defaults_.loadCodable<PendingIds>(pendingKey_);
        if (!pending || pending->ids.isEmpty())
            return;
        // Only events the device still keeps are sent; the others left the queue with it.
        QHash<QString, StudyActivityEvent> kept;
        for (const StudyActivityEvent& event : local_.loadEvents(clock_->now()))
            kept.insert(event.id, event);
        PendingIds live;
        for (const QString& id : pending->ids) {
            if (const auto found = kept.constFind(id); found != kept.cend()) {
                live.ids.append(id);
                queued.append(*found);
            }
        }
        defaults_.saveCodable(pendingKey_, live.ids.isEmpty() ? std::nullopt : std::optional(live));
    }
    for (const StudyActivityEvent& event : std::as_const(queued)) {
        try {
            remote_->recordEvent(event);
        } catch (...) {
            // Still unreachable (or the task is ending): the rest waits for the next success.
            return;
        }
        // The queue is read again after each send, because another thread may have added ids while
        // the lock was free; writing back the list from before the send would lose them.
        std::lock_guard lock(mutex_);
        PendingIds pending = defaults_.loadCodable<PendingIds>(pendingKey_).value_or(PendingIds{});
        pending.ids.removeAll(event.id);
        defaults_.saveCodable(pendingKey_, pending.ids.isEmpty() ? std::nullopt : std::optional(pending));
    }
}

} // namespace sorvel
