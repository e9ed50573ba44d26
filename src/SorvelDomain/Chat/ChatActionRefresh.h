#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace sorvel {
struct ChatMessage;
class Clock;
class NotificationCentre;
struct Notification;
}

// Announces applied and undone tutor changes to the screens they touch, once per rendering of a
// proposal, and remembers per subject when cards last changed so that caches can tell they went
// stale. What is remembered lasts as long as the process (sign-out included). Safe from any
// thread: one lock guards the record and is never held while posting.
namespace sorvel::ChatActionRefresh {

// What an applied or undone tutor proposal changed: the normalised areas of data ("library",
// "subjects", "cards", "plan", "structure", "settings") and the subjects.
struct Change {
    QString proposalId;
    QList<QString> areas;
    QList<QString> setIds;

    // The library or the list of subjects may have changed: "library", "subjects" or "structure".
    bool touchesSubjects() const;
    // The plan may have changed: "plan", "structure" or "settings".
    bool touchesPlan() const;
    // The library changed for this subject.
    bool touchesSubject(const QString& setId) const;
    // The cards of this subject changed.
    bool touchesCards(const QString& setId) const;
    // The subject's files or documents may have changed: the same areas as touchesSubject.
    bool touchesDocuments(const QString& setId) const { return touchesSubject(setId); }
    bool operator==(const Change&) const = default;
};

// The name of the notice that announces an applied or undone proposal.
QString notificationName();

// Announces the proposal a message carries when it stands "applied" or "undone" and this rendering
// (proposal id and "rev") was not announced before: records the instant for the subjects when it
// touched cards, then posts the notice on `centre` from the GUI thread (queued there when called
// from another thread). True when this call announced it.
bool announceAppliedActions(const ChatMessage& message, NotificationCentre& centre, const Clock& clock);

// Records that an applied change touched the cards of these subjects at `at`; a later record of a
// subject replaces an earlier one.
void recordCardsChange(const QList<QString>& setIds, const QDateTime& at);

// Whether an applied change touched the subject's cards at or after `since`.
bool hasChangeSince(const QString& setId, const QDateTime& since);

// Posts the notice with the change on `centre`: at once on the GUI thread, else queued to it (the
// centre must outlive the queued post; the process's centre does).
void postChange(const Change& change, NotificationCentre& centre);
// The change a notice carries: nothing for a notice of another name, or without a change.
std::optional<Change> changeFromNotification(const Notification& notification);
// Calls `handler` on `context`'s thread with the change of every announcement while `context` lives.
void observeAppliedActions(QObject* context, std::function<void(const Change&)> handler);

} // namespace sorvel::ChatActionRefresh
