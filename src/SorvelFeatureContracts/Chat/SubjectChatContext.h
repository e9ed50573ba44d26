#pragma once

#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QString>
#include <functional>
#include <optional>

namespace sorvel {

// Where to go when the chat is left for another place of the subject. An absent payload differs
// from a present one with no field set.
struct SubjectChatLeave {
    SubjectTab tab = SubjectTab::home;
    std::optional<SubjectTabPayload> payload{};

    bool operator==(const SubjectChatLeave&) const = default;
};

// The tab's raw value, then 0 for no payload or 1 and the payload.
size_t qHash(const SubjectChatLeave& leave, size_t seed = 0);

// Everything the subject chat screen is given: the subject, how the chat was opened, and the
// callbacks into the host that shows it. Copies call into the same host state and share the
// opening's session.
struct SubjectChatContext {
    QString setId{};
    QString subjectName{};
    SubjectChatOpening opening{};
    // Open that place of the subject.
    std::function<void(SubjectTab)> onOpenSurface{};
    // Close the chat, then open the leave's place with its payload.
    std::function<void(const SubjectChatLeave&)> onLeave{};
    // When present, the chat shows a panel bar whose hide button calls it.
    std::function<void()> onClose{};
};

// A leave asked for while a sheet covers the chat, held until the sheet has finished closing.
struct SubjectChatSheetExit {
    std::optional<SubjectChatLeave> pending{};

    // Replaces whatever was pending.
    void stage(SubjectChatLeave leave) { pending = std::move(leave); }
    // Hands the pending leave over (possibly none) and leaves nothing pending.
    std::optional<SubjectChatLeave> takePending() { return std::exchange(pending, std::nullopt); }

    bool operator==(const SubjectChatSheetExit&) const = default;
};

} // namespace sorvel
