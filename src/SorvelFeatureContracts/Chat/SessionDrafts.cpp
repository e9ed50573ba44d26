/*
 * Keeps unsent text in hashes keyed by subject, or by subject and file, and hands it out as shared
 * chat drafts or as a binding that looks the text up at each call.
 */
#include "SorvelFeatureContracts/Chat/SessionDrafts.h"

namespace sorvel {

std::shared_ptr<SubjectChatDrafts> SessionDrafts::subjectChats(const QString& setId)
{
    // Indexing adds a null entry for a new subject, and the reference lets the new object be
    // stored in that same entry.
    std::shared_ptr<SubjectChatDrafts>& kept = chats_[setId];
    if (!kept)
        kept = std::make_shared<SubjectChatDrafts>();
    return kept;
}

Binding<QString> SessionDrafts::readerQuestion(const QString& setId, const QString& fileHash)
{
    const QString key = questionKey(setId, fileHash);
    const std::weak_ptr<SessionDrafts> weak = weak_from_this();
    return Binding<QString>{
        .get =
            [weak, key] {
                const auto self = weak.lock();
                return self ? self->questions_.value(key) : QString();
            },
        .set =
            [weak, key](const QString& text) {
                const auto self = weak.lock();
                if (!self)
                    return;
                // Trimming serves the test only; the text is kept with its spaces. Removing blank
                // entries lets holdsTyping treat a non-empty hash as typed text.
                if (text.trimmed().isEmpty())
                    self->questions_.remove(key);
                else
                    self->questions_.insert(key, text);
            },
    };
}

bool SessionDrafts::holdsTyping() const
{
    for (const auto& chats : chats_)
        if (chats && chats->holdsTyping())
            return true;
    for (const auto& panel : panels_)
        if (panel && panel->session() && panel->session()->resumableDraft())
            return true;
    // Blank questions are not kept.
    return !questions_.isEmpty();
}

} // namespace sorvel
