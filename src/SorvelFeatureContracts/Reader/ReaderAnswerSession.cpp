/*
 * Keeps the answer card's state and announces its changes. Changes go through write(), and ask()
 * and reset() are two such writes in a row, so observers run between the steps and can see the
 * state in between.
 */
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

bool ReaderAnswerSession::Ask::operator==(const Ask& other) const
{
    return id == other.id && text::canonicallyEqual(prompt, other.prompt) && attachment == other.attachment &&
           teach == other.teach;
}

template <class T, class V>
void ReaderAnswerSession::write(T& property, V&& value)
{
    emit aboutToChange();
    property = std::forward<V>(value);
    emit changed();
}

void ReaderAnswerSession::setPresentation(Presentation presentation) { write(presentation_, presentation); }

void ReaderAnswerSession::setHasAnswers(bool hasAnswers) { write(hasAnswers_, hasAnswers); }

void ReaderAnswerSession::setConversationId(const std::optional<QString>& conversationId)
{
    write(conversationId_, conversationId);
}

bool ReaderAnswerSession::isShowingAnswers() const
{
    return presentation_ == Presentation::compact || presentation_ == Presentation::expanded;
}

bool ReaderAnswerSession::isCapsuleWithAnswers() const
{
    return presentation_ == Presentation::capsule && hasAnswers_;
}

void ReaderAnswerSession::ask(const QString& prompt, const std::optional<ChatAttachment>& attachment, bool teach)
{
    // Edited as a copy, so that observers of aboutToChange() still read the old list.
    QList<Ask> asks = asks_;
    asks.append({QUuid::createUuid(), prompt, attachment, teach});
    // Queued before the card shows, so an observer reacting to the compact card already finds the
    // question in asks().
    write(asks_, std::move(asks));
    setPresentation(Presentation::compact);
}

void ReaderAnswerSession::collapse()
{
    if (!isShowingAnswers() || !conversationId_)
        return;
    // With no answers and one waiting question this gives the capsule, although
    // isCapsuleWithAnswers() stays false until setHasAnswers(true).
    setPresentation(hasAnswers_ || !asks_.isEmpty() ? Presentation::capsule : Presentation::hidden);
}

void ReaderAnswerSession::reset()
{
    write(asks_, QList<Ask>());
    setPresentation(Presentation::hidden);
}

std::optional<ReaderAnswerSession::Ask> ReaderAnswerSession::takeNextAsk()
{
    if (asks_.isEmpty())
        return std::nullopt;
    QList<Ask> rest = asks_;
    Ask next = rest.takeFirst();
    // Written before the question is handed out, so an observer of changed() that calls
    // takeNextAsk() gets the following question, not this one again.
    write(asks_, std::move(rest));
    return next;
}

} // namespace sorvel
