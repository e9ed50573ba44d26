// The parts of ChatViewModel that answer the server's cards: which files to search, and practice
// proposals to confirm or to ask again with another pathway.
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Looks at the kind alone, so it is also true for a card whose content does not parse.
bool carriesFileChoice(const ChatMessage& message)
{
    return message.ui && message.ui->kind() == QLatin1String("file_choice");
}

// Rethrowing is how the text inside an exception_ptr is reached; the pointer must not be null.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::exception_ptr missingPreview()
{
    return std::make_exception_ptr(
        SorvelError::validation(QCoreApplication::translate("Chat", "This proposal is missing its preview. Ask the chat again.")));
}

} // namespace

// Finds the file offer to show as a card by walking from the newest message back. Pending messages
// and user messages without a card are passed over, and the newest stored assistant message
// settles it: with [offer, user] the offer is returned, with [offer, user, plain answer] nothing
// is.
std::optional<std::pair<QString, ChatUiFileChoice>> ChatViewModel::latestFileChoiceMessage() const
{
    for (auto it = state_.messages.crbegin(); it != state_.messages.crend(); ++it) {
        if (it->pending == true)
            continue;
        // This message brings its own card, so no second one is made from an offer.
        if (carriesFileChoice(*it))
            return std::nullopt;
        if (it->role == ChatRole::assistant) {
            const auto card = ChatUiFileChoice::fromFileOffer(it->fileOffer);
            return card ? std::optional(std::pair(it->id, ChatUiFileChoice{*card})) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Searches from the oldest message on and returns the first label found for the file. In each
// message the card in its ui comes before the file offer.
std::optional<QString> ChatViewModel::fileChoiceLabel(const QString& fileHash) const
{
    for (const ChatMessage& message : state_.messages) {
        if (!carriesFileChoice(message) && !message.fileOffer)
            continue;
        std::optional<ChatUiFileChoice> card;
        if (const auto payload = ChatUiPayload::fromMessage(message.ui))
            if (const auto* choice = std::get_if<ChatUiFileChoice>(&payload->value))
                card = *choice;
        if (!card)
            if (const auto offer = ChatUiFileChoice::fromFileOffer(message.fileOffer))
                card = ChatUiFileChoice{*offer};
        if (!card)
            continue;
        // Chosen files are searched after the options, so a file listed only among the chosen ones
        // still gets its label.
        for (const auto& candidates : {card->options(), card->chosenFiles()})
            for (const ChatUiFileChoice::Option& option : candidates)
                if (option.ref.fileHash == fileHash)
                    return option.label;
    }
    return std::nullopt;
}

// Gives the card as it should be drawn: an open one counts as superseded once the user has written
// after it. Only the returned copy changes; the message in the list keeps its state.
ChatUiFileChoice ChatViewModel::fileChoiceDisplayState(const ChatUiFileChoice& choice, const QString& messageId) const
{
    if (choice.state() != QLatin1String("open"))
        return choice;
    const QList<ChatMessage>& messages = state_.messages;
    const auto card = std::find_if(messages.cbegin(), messages.cend(), [&](const ChatMessage& m) { return m.id == messageId; });
    // The search starts at the card, so earlier questions do not count: [user, card] stays open,
    // [user, card, user] is superseded. A card that is not in the list is returned unchanged.
    if (card == messages.cend() ||
        std::none_of(card, messages.cend(), [](const ChatMessage& m) { return m.role == ChatRole::user; }))
        return choice;
    ChatUiFileChoice shown = choice;
    shown.raw.insert(QStringLiteral("state"), AnyCodable::string(QStringLiteral("superseded")));
    return shown;
}

// Neither clears isSending nor publishes; each caller does both once its own changes are in.
void ChatViewModel::discardPlaceholder(const QString& messageId)
{
    resetStream();
    removeMessages(messageId);
}

// Sends the picked files and waits for the answer behind a placeholder message, as the answer can
// come by the stream or in the reply. Every way out after isSending is set drops the placeholder,
// clears the flag and publishes before calling `done`; a null exception_ptr means no error.
void ChatViewModel::confirmFileChoice(const QString& messageId, const ChatUiFileChoice& choice,
                                      const ChatFileChoicePick& pick, bool dontAskAgain,
                                      std::function<void(std::exception_ptr)> done)
{
    if (!done)
        done = [](std::exception_ptr) {};
    // One send at a time: a second confirmation sends nothing, and its `done` gets no error.
    if (state_.isSending) {
        done({});
        return;
    }
    state_.isSending = true;

    // The question this answer belongs to: the one the card names, else the nearest user message
    // above the card. In [u1, a1, u2, card] that is u2. It stays empty if there is none.
    std::optional<QString> userMessageId;
    if (const AnyCodable forMessage = choice.raw.value(QStringLiteral("forMessageId")); forMessage.asString()) {
        userMessageId = *forMessage.asString();
    } else {
        const QList<ChatMessage>& messages = state_.messages;
        // If the card is not in the list, the search starts from the last message.
        qsizetype end = messages.size();
        for (qsizetype i = 0; i < messages.size(); ++i)
            if (messages[i].id == messageId) {
                end = i;
                break;
            }
        for (qsizetype i = end - 1; i >= 0 && !userMessageId; --i)
            if (messages[i].role == ChatRole::user)
                userMessageId = messages[i].id;
    }

    // The random part lets the placeholder be removed later by its id without touching another
    // message.
    const QString placeholderId = QStringLiteral("pending-assistant-") + randomUuidText(*services_.random);
    state_.messages.append(optimisticMessage(placeholderId, ChatRole::assistant, QString(), std::nullopt));
    beginStream(placeholderId, userMessageId, std::nullopt);
    // The placeholder and the stream are already set up at this point, so this exit has to undo
    // both.
    if (!conversationId_) {
        discardPlaceholder(placeholderId);
        state_.isSending = false;
        publish();
        done(std::make_exception_ptr(ChatThreadNotStarted()));
        return;
    }
    publish();
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_,
         messageId, choiceId = choice.id(), pick, dontAskAgain] {
            return repository->confirmFileChoice(setId, threadId, messageId, choiceId, pick, dontAskAgain);
        },
        [this, placeholderId, done](const ChatFileChoiceResult& result) {
            // The stored messages go in before the placeholder comes out, and the publish below
            // follows the finished swap.
            if (result.card)
                mergeServerMessage(*result.card, false);
            mergeServerMessage(result.assistant, true);
            // A reply without a quota leaves the known one in place.
            if (result.quota)
                state_.quota = result.quota;
            discardPlaceholder(placeholderId);
            state_.isSending = false;
            publish();
            done({});
        },
        [this, placeholderId, done](const std::exception_ptr& error) {
            // Read before discardPlaceholder, which resets the stream.
            const bool answered = streamFinalReceived_;
            discardPlaceholder(placeholderId);
            state_.isSending = false;
            publish();
            // The answer already came over the realtime channel: the learner has it.
            done(answered ? std::exception_ptr() : error);
        }));
}

// Commits a practice proposal under an operation id that stays the same over repeats, then writes
// the outcome into the card. `done` runs after the attempt to save the card and carries the result
// of the commit; a failed save is only logged.
void ChatViewModel::confirmAssessmentProposal(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                                              std::function<void(std::exception_ptr)> done)
{
    if (!done)
        done = [](std::exception_ptr) {};
    const auto subjectId = proposal.subjectId();
    const auto substrate = proposal.substrate();
    const auto digest = proposal.substrateDigest();
    // The commit needs all three. A proposal lacking one is refused before an operation id is made
    // or stored.
    if (!subjectId || !substrate || !digest) {
        done(missingPreview());
        return;
    }
    // Kept for good: the server tells a repeat of this confirmation by it, across restarts.
    const PreferenceKey key{QStringLiteral("sorvel.assessment.op.") + messageId};
    // The card's own id comes first, then the one stored for this message, and a new one is made
    // only if both are missing. After a failed attempt and a restart, the stored id is found again
    // and reused.
    QString operationId = proposal.clientOperationId().value_or(services_.preferences->string(key).value_or(QString()));
    if (operationId.isEmpty())
        operationId = QStringLiteral("adhoc_") + randomUuidText(*services_.random).remove(u'-').toLower();
    // Stored before the request starts, so the id survives even if the app ends before a reply.
    services_.preferences->setString(key, operationId);

    AnyCodable::Object body{{QStringLiteral("subjectId"), AnyCodable::string(*subjectId)},
                            {QStringLiteral("clientOperationId"), AnyCodable::string(operationId)},
                            {QStringLiteral("substrate"), AnyCodable::object(*substrate)},
                            {QStringLiteral("substrateDigest"), AnyCodable::string(*digest)}};
    if (const auto blueprint = proposal.blueprint())
        body.insert(QStringLiteral("blueprint"), AnyCodable::object(*blueprint));
    // The card with its operation id, the common base for what is saved after success and after
    // failure.
    AnyCodable::Object dictionary = proposal.raw;
    dictionary.insert(QStringLiteral("clientOperationId"), AnyCodable::string(operationId));
    // The card still gets its id on screen; the save logs that there is no thread, and `done` then
    // gets that error.
    if (!conversationId_) {
        saveAssessmentPayload(messageId, dictionary,
                              [done] { done(std::make_exception_ptr(ChatThreadNotStarted())); });
        return;
    }
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_, body] {
            return repository->commitAssessment(setId, threadId, body);
        },
        [this, messageId, dictionary, done](const AnyCodable::Object& receipt) {
            // The receipt goes into a copy of the card, next to the operation id it was committed
            // under.
            AnyCodable::Object answered = dictionary;
            answered.insert(QStringLiteral("receipt"), AnyCodable::object(receipt));
            saveAssessmentPayload(messageId, answered, [done] { done({}); });
        },
        [this, messageId, dictionary, done](const std::exception_ptr& error) {
            // The id stays in the card, so a retry is the same operation.
            saveAssessmentPayload(messageId, dictionary, [done, error] { done(error); });
        }));
}

// Asks for a new proposal with the same subject and substrate but another pathway, and marks the
// old card superseded once the server agrees. The reply is read for its status only; no new card
// is added to the list here.
void ChatViewModel::pickAssessmentPathway(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                                          const QString& pathwayId, std::function<void(std::exception_ptr)> done)
{
    if (!done)
        done = [](std::exception_ptr) {};
    const auto subjectId = proposal.subjectId();
    const auto substrate = proposal.substrate();
    if (!subjectId || !substrate) {
        done(missingPreview());
        return;
    }
    // Only the pathway is replaced; whatever else the blueprint holds is sent along unchanged.
    AnyCodable::Object blueprint = proposal.blueprint().value_or(AnyCodable::Object{});
    blueprint.insert(QStringLiteral("pathway"), AnyCodable::string(pathwayId));
    if (!conversationId_) {
        done(std::make_exception_ptr(ChatThreadNotStarted()));
        return;
    }
    const AnyCodable::Object body{{QStringLiteral("subjectId"), AnyCodable::string(*subjectId)},
                                  {QStringLiteral("substrate"), AnyCodable::object(*substrate)},
                                  {QStringLiteral("blueprint"), AnyCodable::object(blueprint)}};
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_, body] {
            return repository->proposeAssessment(setId, threadId, body);
        },
        [this, messageId, raw = proposal.raw, done](const AnyCodable::Object& reply) {
            // Kept in a variable because the pointer from asString is used after this statement.
            const AnyCodable statusValue = reply.value(QStringLiteral("status"));
            const QString* status = statusValue.asString();
            // Both "preview" and "needs_input" count as a usable reply. Any other status, or one
            // that is missing or not text, leaves the old card as it is and gives `done` an error.
            if (!status || (*status != QLatin1String("preview") && *status != QLatin1String("needs_input"))) {
                done(std::make_exception_ptr(SorvelError::validation(
                    QCoreApplication::translate("Chat", "Nothing can be generated for this pathway. Pick another one."))));
                return;
            }
            AnyCodable::Object superseded = raw;
            superseded.insert(QStringLiteral("superseded"), AnyCodable::boolean(true));
            saveAssessmentPayload(messageId, superseded, [done] { done({}); });
        },
        [done](const std::exception_ptr& error) { done(error); }));
}

// Shows the new card content at once and then stores it on the server. `done` gets no error: a
// failed save is logged, and the change stays on screen.
void ChatViewModel::saveAssessmentPayload(const QString& messageId, const AnyCodable::Object& dictionary,
                                          std::function<void()> done)
{
    if (!done)
        done = [] {};
    // One payload serves both the message in the list and the request, so the screen and the
    // server get the same content.
    const ChatMessagePayload payload{ChatUiPayload{ChatUiAssessmentProposal{dictionary}}.rawDictionary()};
    // If no message has this id, the list stays as it is and the payload is still sent to the
    // server.
    for (ChatMessage& message : state_.messages)
        if (message.id == messageId) {
            message.ui = payload;
            break;
        }
    publish();
    // Holds its own copy of the id because it can run from the task's callback, after this method
    // has returned.
    const auto logFailure = [messageId](const QString& error) {
        FeatureLog::warn(QStringLiteral("chat.assessment_ui.save_failed"),
                         {{QStringLiteral("messageId"), messageId}, {QStringLiteral("error"), error}});
    };
    if (!conversationId_) {
        logFailure(ChatThreadNotStarted().description());
        done();
        return;
    }
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_,
         messageId, payload] { repository->updateMessageUi(setId, threadId, messageId, payload); },
        [done] { done(); },
        [logFailure, done](const std::exception_ptr& error) {
            logFailure(describe(error));
            done();
        }));
}

} // namespace sorvel
