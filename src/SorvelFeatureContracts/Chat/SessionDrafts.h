#pragma once

#include "SorvelDomain/Foundation/Binding.h"
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

// What the learner typed and has not sent yet, kept for the signed-in session rather than by the
// screens that show it: a subject's workspace, a reader and its ask sheet go as the learner moves on,
// and their unsent text waits for the next one. Held by the session, so nothing of it outlives a
// sign-out. A passive holder used on the GUI thread.
class SessionDrafts final : public std::enable_shared_from_this<SessionDrafts> {
public:
    // The chats beside a subject's documents, made on first use and kept for the session.
    std::shared_ptr<SubjectChatDrafts> subjectChats(const QString& setId);

    // The subject's chat panel as the learner left it; none until one was kept.
    std::optional<SubjectChatOpening> chatPanel(const QString& setId) const { return panels_.value(setId); }
    void keepChatPanel(const QString& setId, const SubjectChatOpening& opening) { panels_.insert(setId, opening); }

    // The unsent question about one file of a subject, read and written by every reader of that file;
    // the binding holds the keeper weakly (blank once the session is gone). Needs a shared keeper.
    Binding<QString> readerQuestion(const QString& setId, const QString& fileHash);
    QString readerQuestionText(const QString& setId, const QString& fileHash) const
    {
        return questions_.value(questionKey(setId, fileHash));
    }

    // Whether anything kept here is text the learner typed and has not sent: what ending the
    // session drops.
    bool holdsTyping() const;

private:
    static QString questionKey(const QString& setId, const QString& fileHash) { return setId + QChar(u'\n') + fileHash; }

    QHash<QString, std::shared_ptr<SubjectChatDrafts>> chats_;
    QHash<QString, std::optional<SubjectChatOpening>> panels_;
    // Blank texts are not kept.
    QHash<QString, QString> questions_;
};

} // namespace sorvel
