#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace sorvel {

class ChatView;

// "Ask AI" about a quiz question: the subject's tutor chat with the question's prompt and source
// pages in the composer (only while the conversation is empty; nothing is sent by itself), and
// "Done". A conversation the chat creates is reported, so asking again reopens it.
class QuizHelpPane : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies chatDependencies{};
        QString setId{};
        QString prompt{};
        QList<ChatAttachment> attachments{};
        std::optional<QString> initialConversationId{};
        std::function<void(const QString& conversationId)> onConversationReady{};
        // What "Done" does: close the sheet showing the pane.
        std::function<void()> onDone{};
        ChatViewModelServices services{};
        // What the learner left unsent here: it stands in the composer in place of the prompt and
        // its pages, messages or none.
        std::optional<QString> unsentText{};
        QList<ChatAttachment> unsentAttachments{};
        // The composer's text and chips as they change.
        std::function<void(const QString&)> onComposerChange{};
        std::function<void(const QList<ChatAttachment>&)> onContextChange{};
    };

    explicit QuizHelpPane(Inputs inputs, QWidget* parent = nullptr);

    ChatView* chat() const { return chat_; }

private:
    ChatView* chat_ = nullptr;
};

} // namespace sorvel
