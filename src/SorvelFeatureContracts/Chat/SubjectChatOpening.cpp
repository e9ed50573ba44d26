/*
 * Keeps the working state of subject chats: unsent text and chips, the thread on show and the
 * creation of its conversation. An opening makes one session that its copies share.
 * createConversation moves the session's draft into a background task, whose result goes first
 * into the session, if that still shows the same thread, and then through the creation to its
 * waiters. The drafts class works apart from this: its setters read a conversation's entry, change
 * one part and store it through keep, which drops empty entries.
 */
#include "SorvelFeatureContracts/Chat/SubjectChatOpening.h"

#include <utility>

#include "SorvelDomain/Foundation/CanonicalText.h"
#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

bool SubjectChatFile::operator==(const SubjectChatFile& other) const
{
    return text::canonicallyEqual(hash, other.hash) && text::canonicallyEqual(name, other.name);
}

// Hashes the same canonical forms that operator== compares, so equal files get equal hashes even
// when their code points differ.
size_t qHash(const SubjectChatFile& file, size_t seed)
{
    return qHashMulti(seed, hashCanonical(file.hash), hashCanonical(file.name));
}

std::shared_ptr<ConversationCreation> ConversationCreation::make()
{
    return std::shared_ptr<ConversationCreation>(new ConversationCreation(),
                                                 [](ConversationCreation* creation) { creation->deleteLater(); });
}

void ConversationCreation::onFinished(QObject* context, std::function<void(const Outcome&)> handler)
{
    if (!outcome_) {
        waiters_.append({context, std::move(handler)});
        return;
    }
    postCall(context, [handler = std::move(handler), outcome = *outcome_] { handler(outcome); });
}

void ConversationCreation::finish(Outcome outcome)
{
    // The first outcome stands; a second call neither changes it nor reaches a handler again.
    if (outcome_)
        return;
    outcome_ = std::move(outcome);
    const QList<Waiter> waiters = std::exchange(waiters_, {});
    for (const Waiter& waiter : waiters) {
        // The QPointer turns null once its object is destroyed, and that waiter's handler is
        // dropped.
        if (!waiter.context)
            continue;
        postCall(waiter.context.data(), [handler = waiter.handler, outcome = *outcome_] { handler(outcome); });
    }
    emit finished();
}

bool SubjectChatSession::ThreadRecord::operator==(const ThreadRecord& other) const
{
    return text::canonicallyEqualOptional(conversationId, other.conversationId) && wideScope == other.wideScope &&
           teaching == other.teaching && text::canonicallyEqualOptional(title, other.title) && chat == other.chat;
}

size_t qHash(const SubjectChatSession::ThreadRecord& record, size_t seed)
{
    return qHashMulti(seed, hashCanonicalOptional(record.conversationId), hashOptional(record.wideScope),
                      record.teaching, hashCanonicalOptional(record.title), record.chat);
}

std::optional<QString> SubjectChatSession::resumableDraft() const
{
    if (!draft || text::isBlank(*draft))
        return std::nullopt;
    return draft;
}

std::shared_ptr<ConversationCreation> SubjectChatSession::createConversation(
    std::function<QString(const std::optional<QString>& draft)> create)
{
    const std::optional<QUuid> chat = thread ? std::optional<QUuid>(thread->chat) : std::nullopt;
    const std::optional<QString> taken = std::exchange(draft, std::nullopt);
    auto task = ConversationCreation::make();
    creation = task;

    // The callbacks hold the session, so it lives until the result arrives even if its openings
    // are gone.
    auto self = shared_from_this();
    // Whether the session still shows the thread the creation was started for.
    auto sameThread = [self, chat] { return chat && self->thread && self->thread->chat == *chat; };
    runTask(
        task.get(), [create = std::move(create), taken] { return create(taken); },
        [task, self, sameThread](QString conversationId) {
            // Written before finish, so that a waiter's handler finds the id in the record
            // already.
            if (sameThread())
                self->thread->conversationId = conversationId;
            task->finish({std::move(conversationId), nullptr});
        },
        [task, self, sameThread, taken](std::exception_ptr error) {
            // A draft that is present but empty still counts as a newer one: only an absent draft
            // is replaced.
            if (sameThread() && !self->draft)
                self->draft = taken;
            task->finish({std::nullopt, error});
        });
    return task;
}

SubjectChatOpening::SubjectChatOpening(std::optional<SubjectChatFile> file, std::optional<SubjectTabPayload> payload,
                                       bool focusesComposer)
    : file(std::move(file)), payload(std::move(payload)), focusesComposer(focusesComposer), id_(QUuid::createUuid()),
      session_(SubjectChatSession::make())
{
}

SubjectChatOpening SubjectChatOpening::asked(const std::optional<SubjectTabPayload>& payload)
{
    std::optional<SubjectChatFile> file;
    const auto present = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
    // Example: the hash " ab12 " with no page, draft or conversation and a blank label gives a
    // file whose hash and name are both "ab12"; the same payload with a page set gives the whole
    // subject.
    if (payload && present(payload->fileHash) && !payload->page && !present(payload->chatDraft) && !present(payload->conversationId)) {
        const QString hash = payload->fileHash->trimmed();
        file = SubjectChatFile{hash, present(payload->chatAttachmentLabel) ? payload->chatAttachmentLabel->trimmed() : hash};
    }
    return SubjectChatOpening(std::move(file), payload, /*focusesComposer=*/true);
}

void SubjectChatDrafts::setDraft(const std::optional<QString>& conversationId, const QString& text)
{
    // The chips are read along with the text, because keep replaces the whole entry and would
    // otherwise lose them.
    Unsent kept = unsent(conversationId);
    kept.text = text;
    keep(conversationId, std::move(kept));
}

void SubjectChatDrafts::setAttachments(const std::optional<QString>& conversationId, const QList<ChatAttachment>& attachments)
{
    Unsent kept = unsent(conversationId);
    kept.attachments = attachments;
    keep(conversationId, std::move(kept));
}

void SubjectChatDrafts::move(const std::optional<QString>& from, const QString& to)
{
    // Copied out before the source is cleared, and the source is cleared before the target is
    // written: if both are the same conversation, its text survives.
    Unsent moved = unsent(from);
    keep(from, {});
    keep(to, std::move(moved));
}

bool SubjectChatDrafts::holdsTyping() const
{
    for (const Unsent& left : drafts_)
        if (!left.text.trimmed().isEmpty())
            return true;
    // A chat opened with "Explain this" that now holds "Explain this " counts as untouched, since
    // both sides are trimmed; "Explain this more" counts as typing.
    if (opened && !opened->text.trimmed().isEmpty() && opened->text.trimmed() != opened->opening.trimmed())
        return true;
    for (const QuizHelp& help : quizHelp)
        if (help.text && !help.text->trimmed().isEmpty())
            return true;
    return false;
}

void SubjectChatDrafts::startOnTheList()
{
    shown.reset();
    if (const std::optional<Opened> left = std::exchange(opened, std::nullopt); left && (!left->text.isEmpty() || !left->attachments.isEmpty())) {
        // Joined to what the conversation already holds, so neither text is lost.
        Unsent kept = unsent(left->conversationId);
        // A kept "a" and a left "b" become "a", a line break and "b", the older text first.
        kept.text = kept.text.isEmpty() ? left->text : kept.text + QChar(u'\n') + left->text;
        if (kept.attachments.isEmpty())
            kept.attachments = left->attachments;
        keep(left->conversationId, std::move(kept));
    }
}

void SubjectChatDrafts::keep(const std::optional<QString>& conversationId, Unsent left)
{
    const QString key = conversationId.value_or(QString());
    // White space counts as text here and is kept, although holdsTyping ignores it.
    if (left.text.isEmpty() && left.attachments.isEmpty())
        drafts_.remove(key);
    else
        drafts_.insert(key, std::move(left));
}

} // namespace sorvel
