#pragma once

#include "SorvelDomain/Core/SorvelDomainEventCenter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {
struct ChatMessage;
class Clock;
}

// Announces applied and undone tutor changes on the change road, once per rendering of a proposal,
// and remembers per subject when cards last changed so that caches can tell they went stale. What
// is remembered lasts as long as the process (sign-out included). Safe from any thread: one lock
// guards the record and is never held while posting.
namespace sorvel::ChatActionRefresh {

// The change of an applied or undone proposal as the road carries it, from the normalised areas it
// names ("library", "subjects", "cards", "plan", "structure", "settings") and its subjects: the
// library and the list of subjects ("library", "subjects") reach the subjects and their documents;
// "structure" reaches those, the plan and its sections; "plan" the plan's progress, "settings" its
// settings, "cards" the cards. An author of its own: the tutor.
SorvelDomainEvent eventOf(const QString& proposalId, const QList<QString>& areas, const QList<QString>& setIds);

// Announces the proposal a message carries when it stands "applied" or "undone" and this rendering
// (proposal id and "rev") was not announced before: records the instant for the subjects when it
// touched cards, then posts its change on `road`. True when this call announced it.
bool announceAppliedActions(const ChatMessage& message, SorvelDomainEventCenter& road, const Clock& clock);

// Records that an applied change touched the cards of these subjects at `at`; a later record of a
// subject replaces an earlier one.
void recordCardsChange(const QList<QString>& setIds, const QDateTime& at);

// Whether an applied change touched the subject's cards at or after `since`.
bool hasChangeSince(const QString& setId, const QDateTime& since);

} // namespace sorvel::ChatActionRefresh
