#pragma once

#include "SorvelFeatureContracts/Chat/SubjectChatContext.h"
#include "SorvelFeatureReviewShell/Workspace/SubjectWorkspaceInput.h"

#include <QWidget>

namespace sorvel {

class ChatNavigationStack;
class ChatView;
struct ChatViewModelServices;

// What the chats of a subject workspace run on: the system clock and randomness, the session's
// preferences (the ledger of decisions on suggested changes) and the app's fetches of photos. A
// place that embeds the conversations list (`ChatThreadsView::inNavigationStack`) passes these.
ChatViewModelServices chatTabServices(const SubjectWorkspaceDependencies& dependencies);

// The subject's tutor chat in the workspace, so far in its least form: one chat on the subject
// (the opening's conversation and draft, when it has them) on a navigation stack of its own, with
// "Conversations" to list the subject's past chats. New chats push onto the same stack. When the
// application becomes active again, the chat's suggested changes catch up with the time.
class ChatTabView final : public QWidget {
    Q_OBJECT
public:
    ChatTabView(const SubjectChatContext& context, const SubjectWorkspaceDependencies& dependencies,
                QWidget* parent = nullptr);

    ChatView* chat() const { return chat_; }
    ChatNavigationStack* navigation() const { return navigation_; }

private:
    void showConversations();

    SubjectChatContext context_;
    SubjectWorkspaceDependencies dependencies_;
    ChatView* chat_;
    ChatNavigationStack* navigation_;
};

} // namespace sorvel
