#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QList>
#include <QString>

namespace sorvel {

// Where onboarding sends the learner when it finishes. Set ids compare as exact strings.
struct OnboardingCompletionDestination {
    QString setId{};
    SubjectTab tab = SubjectTab::home;

    bool operator==(const OnboardingCompletionDestination&) const = default;
};

// The set id, then the tab's raw value.
inline size_t qHash(const OnboardingCompletionDestination& destination, size_t seed = 0)
{
    return qHashMulti(seed, destination.setId, toRaw(destination.tab));
}

// Asks the tutor for help on a warm-up quiz during onboarding. No equality.
struct WarmupQuizHelpLaunch {
    QString setId{};
    // The text to send to the tutor.
    QString prompt{};
    QList<ChatAttachment> attachments{};
};

} // namespace sorvel
