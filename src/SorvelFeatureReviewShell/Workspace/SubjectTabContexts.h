#pragma once

#include "SorvelDomain/Quiz/QuizCompletion.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"
#include "SorvelFeatureContracts/Clients/ClosureClients.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What the workspace hands the content of each place: the subject, the payload pending for the
// place, counters whose change asks for a reload, and the callbacks back into the workspace. A
// fresh record is built each time the place is drawn; its callbacks keep reaching the workspace
// screen that built it (and do nothing once it is gone).
namespace sorvel {

// Switch the workspace to a tab, with what to open there.
using SubjectSelectTab = std::function<void(SubjectTab tab, const std::optional<SubjectTabPayload>& payload)>;

struct SubjectHomeTabContext {
    std::function<void(const QuizCompletionReference&)> onOpenQuizResults{};
    bool focusOnly = false;
    QString setId{};
    std::optional<SubjectTabPayload> payload{};
    std::function<void()> onConsumePayload{};
    SubjectSelectTab onSelectTab{};
    std::function<void()> onPlanUpdated{};
    std::optional<SubjectSettingsActions> subjectActions{};
};

struct SubjectDocumentsTabContext {
    QString setId{};
    std::optional<SubjectTabPayload> payload{};
    // Show the assistant (the tutor chat) beside the documents.
    bool opensAssistant = false;
    SubjectSelectTab onSelectTab{};
    std::function<void(const SubjectChatFile&)> onAskAboutFile{};
    // The conversations beside the documents as the learner left them; lives with the workspace.
    std::shared_ptr<SubjectChatDrafts> chatDrafts{};
};

// A review the learner left by going to another place, said once where they come back. Lives with
// the workspace, which builds a place again on each visit. A passive holder used on the GUI thread.
struct SubjectLeftReview {
    bool ended = false;
    // Whether a card of it was rated (its ratings are kept).
    bool rated = false;
};

struct SubjectFlashcardsTabContext {
    QString setId{};
    std::optional<SubjectTabPayload> payload{};
    std::function<void()> onConsumePayload{};
    SubjectSelectTab onSelectTab{};
    // Grows each time the subject settings close.
    qint64 refreshToken = 0;
    std::shared_ptr<SubjectLeftReview> leftReview{};
};

struct SubjectQuizzesTabContext {
    QString setId{};
    std::optional<SubjectTabPayload> payload{};
    std::function<void()> onConsumePayload{};
    SubjectSelectTab onSelectTab{};
    // The subject's chats as the learner left them, a question's help chat among them; lives with
    // the workspace or the session.
    std::shared_ptr<SubjectChatDrafts> chatDrafts{};
};

struct SubjectSettingsTabContext {
    QString setId{};
    std::function<void()> onDone{};
    std::function<void()> onPlanUpdated{};
    std::optional<SubjectSettingsActions> subjectActions{};
};

} // namespace sorvel
