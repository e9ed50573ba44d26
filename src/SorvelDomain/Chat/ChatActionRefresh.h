#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {
struct Notification;
}

// What applied tutor changes touched, remembered for the life of the process so that caches of a
// subject's cards can tell they went stale. Safe from any thread: one lock guards the record.
namespace sorvel::ChatActionRefresh {

// Records that an applied change touched the cards of these subjects at `at`; a later record of a
// subject replaces an earlier one.
void recordCardsChange(const QList<QString>& setIds, const QDateTime& at);

// Whether an applied change touched the subject's cards at or after `since`.
bool hasChangeSince(const QString& setId, const QDateTime& since);

// What an applied or undone tutor proposal changed: the areas of data ("library", "subjects",
// "structure", "plan", ...) and the subjects.
struct Change {
    QString proposalId;
    QList<QString> areas;
    QList<QString> setIds;

    // The list of subjects may have changed: an area is exactly "library", "subjects" or "structure".
    bool touchesSubjects() const;
    // The change reached this subject's cards: the area "cards" and the subject among the set ids.
    bool touchesCards(const QString& setId) const;
    bool operator==(const Change&) const = default;
};

// The name of the notice that announces an applied or undone proposal.
QString notificationName();

// Posts the notice with the change on the process's notification centre; each observer hears it on
// its own thread.
void announceAppliedActions(const Change& change);
// The change a notice carries: nothing for a notice of another name, or without a change.
std::optional<Change> changeFromNotification(const Notification& notification);
// Calls `handler` on `context`'s thread with the change of every announcement while `context` lives.
void observeAppliedActions(QObject* context, std::function<void(const Change&)> handler);

} // namespace sorvel::ChatActionRefresh
