#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureChat/ComposerBar/ChatPhotoSources.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QMenu;
class QVBoxLayout;

namespace sorvel {

class ChatComposerView;
class ChatView;
class SorvelButton;
class SorvelKeyedSlot;
class ThemedText;

// The first message the ask sheet made: the conversation created for a text (none when the message
// carries photos: the chat then creates it at its first send), the trimmed text, the file's own
// attachment followed by the uploaded photos, and whether the chat sends the text as it opens.
struct ReaderAskFirstTurn {
    std::optional<QString> id{};
    std::optional<QString> text{};
    QList<ChatAttachment> attachments{};
    bool sends = false;

    bool operator==(const ReaderAskFirstTurn&) const = default;
};

// The chat about one open PDF, in a sheet over the reader: the conversation the reader keeps for the
// file, or one started from the sheet's own first message, or an empty state whose composer writes
// that message. "Past chats" lists the subject's conversations; a conversation started or picked
// here is written back to the reader, so the next sheet on the file resumes it. A citation of the
// open file moves the reader to its page.
class ReaderAskChatView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        ChatFeatureDependencies dependencies;
        ReaderAskRequest request;
        ChatViewModelServices services;
        ChatPhotoChooser photoChooser{};
        // Closes the sheet; without it Close dismisses the sheet or dialog the chat is shown in.
        std::function<void()> onDismiss{};
    };

    explicit ReaderAskChatView(Inputs inputs, QWidget* parent = nullptr);
    ~ReaderAskChatView() override;

    const ChatScope& chatScope() const { return scope_; }
    const ChatFeatureDependencies& dependencies() const { return dependencies_; }
    const std::optional<ReaderAskFirstTurn>& firstTurn() const { return firstTurn_; }
    const std::optional<QString>& madeThread() const { return madeThread_; }
    const QString& draft() const { return draft_; }
    bool isStarting() const { return starting_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<ChatThread>& threads() const { return threads_; }
    ChatView* chat() const { return chat_; }
    ChatComposerView* composer() const { return composer_; }
    SorvelButton* pastChatsButton() const { return pastChats_; }
    QMenu* makePastChatsMenu(QWidget* parent);

    void setDraft(const QString& draft);
    void sendDraft();
    void handlePickedImages(const QList<ChatImageSelection>& images);
    void openThread(const ChatThread& thread);
    // A conversation the embedded chat made itself reaches the reader when the sheet goes.
    void adoptMadeThread();

    // A thread's title without surrounding blanks, else "Conversation", as every chat list names it.
    static QString threadTitle(const ChatThread& thread);
    // A past chat's row: its title and, when it has one, the time it was last written in, so two
    // chats of one name can be told apart.
    static QString pastChatLabel(const ChatThread& thread);
    // Makes the first turn of a new conversation. Blocks; throws what the upload or creation throws.
    static ReaderAskFirstTurn makeFirstTurn(const std::optional<QString>& text, const QList<ChatImageSelection>& images,
                                            const ChatScope& scope, ChatRepository& repository);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The unsent question, written through to the reader.
    void keepDraft(const QString& draft);
    void loadThreads();
    void startConversation(const QString& text, const QList<ChatImageSelection>& images);
    std::optional<QString> boundId() const;
    void setBoundId(const std::optional<QString>& id);
    void rebuildContent();
    QWidget* makeEmptyState();
    QWidget* makeChat();
    void askAt(QWidget* field);
    void refreshEmptyState();

    Inputs inputs_;
    ChatFeatureDependencies dependencies_;
    ChatScope scope_;
    std::optional<ReaderAskFirstTurn> firstTurn_;
    std::optional<QString> madeThread_;
    QString draft_;
    bool starting_ = false;
    std::optional<QString> errorMessage_;
    QList<ChatThread> threads_;

    SorvelButton* pastChats_ = nullptr;
    // What the content shows: the bound conversation, or the first turn's chat, or the empty state.
    SorvelKeyedSlot* content_ = nullptr;
    ChatView* chat_ = nullptr;
    ChatComposerView* composer_ = nullptr;
    ThemedText* error_ = nullptr;
    ChatPhotoSources* photos_ = nullptr;
    TaskBag listing_;
};

} // namespace sorvel
