#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

// One file of a subject as the chat names it; its identity is the content hash.
struct SubjectChatFile {
    QString hash{};
    QString name{};

    const QString& id() const { return hash; }
    // Hash and name, by canonical equivalence.
    bool operator==(const SubjectChatFile& other) const;
};

size_t qHash(const SubjectChatFile& file, size_t seed = 0);

// Creating a thread's conversation on the server. Everyone who waits on it, before or after it has
// finished, gets the same outcome. Used on the GUI thread only.
class ConversationCreation final : public QObject {
    Q_OBJECT
public:
    // The new conversation's id, or the error of the creation.
    struct Outcome {
        std::optional<QString> conversationId;
        std::exception_ptr error;
    };

    bool isFinished() const { return outcome_.has_value(); }
    const std::optional<Outcome>& outcome() const { return outcome_; }

    // `handler` runs once with the outcome, queued on `context`'s thread while `context` lives; also
    // when the creation has already finished.
    void onFinished(QObject* context, std::function<void(const Outcome&)> handler);

signals:
    void finished();

private:
    friend class SubjectChatSession;
    ConversationCreation() = default;
    // Deleted through deleteLater, since the last owner may let go on a worker thread.
    static std::shared_ptr<ConversationCreation> make();
    void finish(Outcome outcome);

    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const Outcome&)> handler;
    };
    std::optional<Outcome> outcome_;
    QList<Waiter> waiters_;
};

// The working state of one subject chat, shared by every copy of its opening so that a chat that is
// moved, hidden and shown again picks up where it was. A passive holder: its users read and write
// the fields on the GUI thread; it notifies nobody.
class SubjectChatSession final : public std::enable_shared_from_this<SubjectChatSession> {
public:
    struct ThreadRecord {
        // Absent while the conversation does not exist on the server yet.
        std::optional<QString> conversationId{};
        // Set when the chat's scope is wider than the subject (a folder, or all subjects).
        std::optional<ChatScopeRecord> wideScope{};
        bool teaching = false;
        std::optional<QString> title{};
        // This chat instance; new every time the chat switches to a thread or starts a new chat.
        QUuid chat{};

        // All five fields, texts by canonical equivalence.
        bool operator==(const ThreadRecord& other) const;
    };

    static std::shared_ptr<SubjectChatSession> make() { return std::make_shared<SubjectChatSession>(); }

    std::optional<ThreadRecord> thread{};
    std::optional<QString> draft{};
    QList<ChatAttachment> attachments{};
    // The creation of the current thread's conversation; never cleared, so a chat that starts later
    // finds the finished one and goes on at once.
    std::shared_ptr<ConversationCreation> creation{};

    // The draft a resuming chat takes: nothing when it is blank (white space and line breaks only).
    std::optional<QString> resumableDraft() const;

    // Creates the current thread's conversation. The current thread's chat identifier is recorded and
    // the draft is taken out of the session; `create` receives the draft and runs on the worker pool.
    // Back on the GUI thread, a success is written into the thread record, and a failure puts the
    // draft back (unless a new draft was typed meanwhile), only while the record still carries the
    // recorded identifier: a result that arrives after a switch to another thread changes nothing.
    // The creation is stored in `creation` and finishes either way; it is never cancelled.
    std::shared_ptr<ConversationCreation> createConversation(
        std::function<QString(const std::optional<QString>& draft)> create);
};

size_t qHash(const SubjectChatSession::ThreadRecord& record, size_t seed = 0);

// The conversations beside a subject's documents as the learner left them: the one on show and
// the unsent text and context chips of each. Held by the workspace, so a place built again (after a visit to another
// place) goes on where it was. A passive holder used on the GUI thread.
class SubjectChatDrafts final {
public:
    struct Shown {
        // Absent for a new chat.
        std::optional<QString> conversationId{};
        std::optional<QString> title{};
    };

    std::optional<Shown> shown{};

    // The place's own chat (opened from a link or an excerpt) as the learner left it.
    struct Opened {
        // Absent until a new chat's first question makes its conversation.
        std::optional<QString> conversationId{};
        std::optional<QString> title{};
        QString text{};
        // The chips the composer holds: what the chat was opened with, as the learner changed them.
        QList<ChatAttachment> attachments{};
        bool teaching = false;
        // The request it was opened with (an excerpt's), which nobody typed.
        QString opening{};
    };
    std::optional<Opened> opened{};

    // The help chat beside a quiz question (by its help request's identity) as the learner left it:
    // the conversation it made, and what the composer held (absent until the learner changed it, so
    // the question's own prompt and pages seed it).
    struct QuizHelp {
        std::optional<QString> conversationId{};
        std::optional<QString> text{};
        QList<ChatAttachment> attachments{};
    };
    QHash<QString, QuizHelp> quizHelp{};

    // The unsent text of a conversation (a new chat's without an id); empty when none.
    QString draft(const std::optional<QString>& conversationId) const { return unsent(conversationId).text; }
    void setDraft(const std::optional<QString>& conversationId, const QString& text);
    // The files and notes the composer holds for the next question; empty when none.
    QList<ChatAttachment> attachments(const std::optional<QString>& conversationId) const
    {
        return unsent(conversationId).attachments;
    }
    void setAttachments(const std::optional<QString>& conversationId, const QList<ChatAttachment>& attachments);
    // A new chat's text and chips go to the conversation its first question made.
    void move(const std::optional<QString>& from, const QString& to);
    // A workspace made anew opens on the list: the conversation on show and the place's own chat
    // are forgotten, their unsent text and chips staying with their conversations for the next opening.
    void startOnTheList();
    // Whether any of these chats holds text the learner typed and has not sent (not the request a
    // chat opened with, nor white space only).
    bool holdsTyping() const;

private:
    struct Unsent {
        QString text;
        QList<ChatAttachment> attachments;
    };
    Unsent unsent(const std::optional<QString>& conversationId) const { return drafts_.value(conversationId.value_or(QString())); }
    // What has neither text nor chips is forgotten.
    void keep(const std::optional<QString>& conversationId, Unsent left);

    QHash<QString, Unsent> drafts_;
};

// A request to show a subject's tutor chat. A value whose copies share one session; two openings are
// equal exactly when their ids are, whatever their other fields.
class SubjectChatOpening {
public:
    explicit SubjectChatOpening(std::optional<SubjectChatFile> file = std::nullopt,
                                std::optional<SubjectTabPayload> payload = std::nullopt, bool focusesComposer = false);

    // The opening a payload asks for, its composer taking the keyboard: about the file the payload
    // names by its hash alone (no pages, draft or conversation: "Ask about this task"), with its
    // `chatAttachmentLabel` as the file's name, else about the whole subject.
    static SubjectChatOpening asked(const std::optional<SubjectTabPayload>& payload);
    // Whether a chat opened for `payload` is a new opening in place of this one (a payload other
    // than the one it opened with), which drops the question its composer holds unsent.
    bool replacedBy(const std::optional<SubjectTabPayload>& asked) const { return asked && payload != asked; }
    // The unsent question its chat left, if any (not white space only).
    bool holdsTyping() const { return session_ && session_->resumableDraft().has_value(); }

    const QUuid& id() const { return id_; }
    const std::shared_ptr<SubjectChatSession>& session() const { return session_; }

    // The file the chat is about; absent for the whole subject.
    std::optional<SubjectChatFile> file;
    // Seeds a new chat.
    std::optional<SubjectTabPayload> payload;
    bool focusesComposer = false;

    bool operator==(const SubjectChatOpening& other) const { return id_ == other.id_; }

private:
    QUuid id_;
    std::shared_ptr<SubjectChatSession> session_;
};

inline size_t qHash(const SubjectChatOpening& opening, size_t seed = 0) { return qHash(opening.id(), seed); }

} // namespace sorvel
