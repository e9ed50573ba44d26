#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Foundation/Binding.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace sorvel {

// The state a PDF reader shares with the answer card over it: how the card shows, the questions
// waiting to be sent (oldest first), whether the card's conversation has a message, and that
// conversation's id. Used on the GUI thread only.
//
// Every write of one of the four properties emits aboutToChange() before the value changes and
// changed() after it, once per write, whether or not the value differs: observers hear of a change
// before it happens, as the card and the readers expect.
class ReaderAnswerSession final : public QObject {
    Q_OBJECT
public:
    enum class Presentation { hidden, compact, expanded, capsule };

    struct Ask {
        QUuid id;
        QString prompt;
        std::optional<ChatAttachment> attachment;
        bool teach = false;

        // Id, prompt (canonical equivalence), attachment and teach flag.
        bool operator==(const Ask& other) const;
    };

    explicit ReaderAnswerSession(QObject* parent = nullptr) : QObject(parent) {}

    Presentation presentation() const { return presentation_; }
    void setPresentation(Presentation presentation);
    const QList<Ask>& asks() const { return asks_; }
    bool hasAnswers() const { return hasAnswers_; }
    void setHasAnswers(bool hasAnswers);
    const std::optional<QString>& conversationId() const { return conversationId_; }
    void setConversationId(const std::optional<QString>& conversationId);

    // The card shows at its small or large size.
    bool isShowingAnswers() const;
    // Folded into its capsule while the conversation has answers.
    bool isCapsuleWithAnswers() const;

    // Queues a question with a fresh id and shows the card compact, whatever it showed before.
    void ask(const QString& prompt, const std::optional<ChatAttachment>& attachment, bool teach);
    // Folds a visible card whose conversation exists: into its capsule when there are answers or
    // waiting questions, else hides it. Writes nothing otherwise.
    void collapse();
    // Drops the waiting questions and hides the card; the answers flag and conversation id stay.
    void reset();
    // Removes and returns the oldest waiting question; nothing (and no notification) when none wait.
    std::optional<Ask> takeNextAsk();

signals:
    void aboutToChange();
    void changed();

private:
    template <class T, class V>
    void write(T& property, V&& value);

    Presentation presentation_ = Presentation::hidden;
    QList<Ask> asks_;
    bool hasAnswers_ = false;
    std::optional<QString> conversationId_;
};

// What a PDF reader hands to the documents bundle's ask chat. No equality.
struct ReaderAskRequest {
    QString setId{};
    QString fileHash{};
    // The file's name as the chat shows it.
    QString fileName{};
    // The reader's conversation; the chat writes it when it opens or creates another one.
    Binding<std::optional<QString>> conversationId{};
    // The unsent question about the file: the chat starts with it and writes each change back, so a
    // sheet closed by Close or Escape, or the reader closed, keeps what was typed for the next one.
    // Readers leave it empty and the session's ask chat binds it to the session's drafts.
    Binding<QString> draft{};
    // The reader's upload action; empty when the reader offers none.
    std::function<void()> onUploadFile{};
    // Shows that page of the file; empty when the reader offers none.
    std::function<void(qint64 page)> onJumpToPage{};
};

} // namespace sorvel
