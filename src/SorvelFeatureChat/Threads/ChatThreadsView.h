#pragma once

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"
#include "SorvelFeatureChat/Support/ChatNavigationStack.h"
#include "SorvelFeatureContracts/Navigation/SubjectTab.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QWidget;

namespace sorvel {

class ChatNavigationStack;
class ChatThreadsViewModel;
class SorvelLazyColumn;

// A subject's past conversations: "New" and each row push the chat onto the navigation stack the
// list is in (wrapped so an upload from the chat first returns here); the trash button deletes a
// conversation after a confirmation. The list loads when it first shows and again when the
// subject's chats change; each conversation keeps its row (keyed by its id) while it is listed, so
// the row holding the keyboard stays, and a row that goes hands the keyboard on by the keyed list's
// rule (else to "New").
class ChatThreadsView final : public QWidget, public ChatStackScreen {
    Q_OBJECT
    Q_INTERFACES(sorvel::ChatStackScreen)
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        QString setId;
        // What every chat it opens runs on.
        ChatViewModelServices services;
        std::function<void(SubjectTab)> onOpenSurface{};
        // Where the conversation on show and the unsent texts are kept; the list's own when absent.
        std::shared_ptr<SubjectChatDrafts> drafts{};
    };

    explicit ChatThreadsView(Inputs inputs, QWidget* parent = nullptr);

    // The list as the root of a navigation stack of its own, ready to be placed by a host.
    static ChatNavigationStack* inNavigationStack(Inputs inputs, QWidget* parent = nullptr);

    ChatThreadsViewModel* viewModel() const { return model_; }
    SorvelSheetHost* deleteConfirmation() const { return confirmation_.get(); }
    // A chat screen for one conversation, or a new one without an id.
    void openConversation(const std::optional<QString>& conversationId, const std::optional<QString>& title);
    void askToDelete(const ChatThread& thread);

protected:
    void showEvent(QShowEvent* event) override;

    // The stack it is the root of, told as the stack takes it: its conversations are pushed there.
    void placedOn(ChatNavigationStack* stack) override { stack_ = stack; }

private:
    class Row;

    void render();
    // The conversation just left is where the conversations' Tab comes in, once its row is listed.
    void comeInOnTheConversationLeft();
    // Pushes the chat without giving it the keyboard.
    QWidget* pushConversation(const std::optional<QString>& conversationId, const std::optional<QString>& title);

    Inputs inputs_;
    ChatThreadsViewModel* model_;
    QWidget* newChat_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* error_ = nullptr;
    QWidget* empty_ = nullptr;
    SorvelLazyColumn* rows_;
    // The conversations the rows stand for, in their order.
    // The conversation the learner last left for the list (a new chat once it is made).
    std::optional<QString> left_;
    bool loadedOnce_ = false;
    // Last: the sheet goes before what it reads.
    SorvelHeldSheet confirmation_;
    QPointer<ChatNavigationStack> stack_;
};

} // namespace sorvel
