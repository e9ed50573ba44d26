/*
 * Sends the learner's answers to cards in a chat and brings the results back into the message
 * list: decisions on suggested changes, file picks and assessment proposals. Each answer needs a
 * conversation, runs its repository call as a task outside the task bag, then updates
 * context_.state.messages and emits changed. Decisions and file picks go through context_.reply,
 * which merges server messages; assessment cards are replaced by their whole payload, on screen
 * and in the stored copy. The worker steps for assessments get copies in a CardStore and do not
 * touch the context.
 */
#include "SorvelFeatureChat/ViewModel/ChatCardAnswers.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/ChatRepository.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"
#include "SorvelFeatureChat/ViewModel/ChatPendingReply.h"
#include "SorvelFeatureChat/ViewModel/ChatScreenState.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelOptions.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

bool carriesFileChoice(const ChatMessage& message)
{
    return message.ui && message.ui->kind() == QLatin1String("file_choice");
}

std::exception_ptr missingPreview()
{
    return std::make_exception_ptr(
        SorvelError::validation(QCoreApplication::translate("Chat", "This proposal is missing its preview. Ask the chat again.")));
}

} // namespace

ChatCardAnswers::ChatCardAnswers(ChatViewModelContext context, QObject* parent) : QObject(parent), context_(context) {}

ChatCardAnswers::~ChatCardAnswers() = default;

// ---- suggested changes ----

void ChatCardAnswers::decideAction(const QString& messageId, const ChatActionProposal& proposal, const ChatActionTap& tap,
                                   std::function<void(ChatActionTapAnswer)> onAnswer,
                                   std::function<void(std::exception_ptr)> onError)
{
    // A tap ends in onError when there is no conversation yet or the request throws, and in
    // onAnswer once the server has replied, even if that reply carries an error.
    const ChatViewModelServices& services = context_.services;
    ChatActionDecision decision;
    decision.proposalId = proposal.proposalId;
    decision.decision = tap.decision;
    decision.choice = tap.choice;
    decision.revision = proposal.revision;
    decision.clientOperationId = chatActionOperationId(proposal.proposalId, tap.decision, proposal.revision, tap.retryAt,
                                                       *services.preferences, services.clock->now(), *services.random);
    if (!context_.conversationId) {
        onError(std::make_exception_ptr(ChatThreadNotStarted()));
        return;
    }
    // Not in the task bag: a decision on its way reaches the server when the chat closes meanwhile.
    runTask(
        this,
        [repository = context_.dependencies.chatRepository, setId = context_.scope.repositorySetId(),
         threadId = *context_.conversationId, messageId,
         decision] { return repository->decideAction(setId, threadId, messageId, decision); },
        [this, messageId, onAnswer](const ChatActionDecisionResult& result) {
            // Applied and announced before onAnswer, so the card already shows the server's state
            // when the caller reacts.
            const bool changedList = applyDecisionResult(result, messageId);
            emit changed();
            // The two choice errors come first, so they ask for a pick even when the reply also
            // changed the card. Another error counts as done if the reply brought a card that
            // could be shown, since the learner then sees the current state, and as unavailable if
            // it did not.
            if (result.error == u"choice_required" || result.error == u"choice_unavailable")
                onAnswer(ChatActionTapAnswer::pickOne);
            else if (result.error)
                onAnswer(changedList ? ChatActionTapAnswer::done : ChatActionTapAnswer::unavailable);
            else
                onAnswer(ChatActionTapAnswer::done);
        },
        [onError](const std::exception_ptr& error) { onError(error); });
}

// Returns whether the reply brought a card into the list. A full message is preferred; a bare card
// is the second choice and needs the tapped message to be in the list. Either must parse as a
// proposal, otherwise the list is left as it is and false comes back.
bool ChatCardAnswers::applyDecisionResult(const ChatActionDecisionResult& result, const QString& messageId)
{
    QList<ChatMessage>& messages = context_.state.messages;
    const auto cardMessage = [&]() -> ChatMessage* {
        for (ChatMessage& message : messages)
            if (message.id == messageId)
                return &message;
        return nullptr;
    };
    if (result.message && ChatActionProposal::parse(result.message->ui)) {
        context_.reply.merge(*result.message, false, messages);
        // Example: the tapped card is m1 and the reply is a message m2. m2 is merged under its own
        // id, and m1 gets m2's ui, so both show the same decision. The card is looked up after the
        // first merge, because changing the list can invalidate a pointer into it.
        if (result.message->id != messageId)
            if (ChatMessage* card = cardMessage()) {
                ChatMessage updated = *card;
                updated.ui = result.message->ui;
                context_.reply.merge(updated, false, messages);
            }
        announce(*result.message);
        return true;
    }
    if (!result.card || !ChatActionProposal::parse(result.card))
        return false;
    ChatMessage* card = cardMessage();
    if (!card)
        return false;
    ChatMessage updated = *card;
    updated.ui = result.card;
    context_.reply.merge(updated, false, messages);
    announce(updated);
    return true;
}

// Publishes applied actions on the event road; when the dependencies have none, this step is
// skipped and the card still updates.
void ChatCardAnswers::announce(const ChatMessage& message) const
{
    if (const auto& road = context_.dependencies.events)
        ChatActionRefresh::announceAppliedActions(message, *road, *context_.services.clock);
}

// ---- file-choice cards ----

std::optional<std::pair<QString, ChatUiFileChoice>> ChatCardAnswers::latestFileChoiceMessage() const
{
    // Walks from the newest message back. A pending message is passed over, a stored file-choice
    // card ends the search with nothing, and otherwise the first assistant message settles it by
    // its file offer. User messages do not end it: with an offer in a1 followed by a user message
    // u2, a1 is still found.
    const QList<ChatMessage>& messages = context_.state.messages;
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->pending == true)
            continue;
        if (carriesFileChoice(*it))
            return std::nullopt;
        if (it->role == ChatRole::assistant) {
            const auto card = ChatUiFileChoice::fromFileOffer(it->fileOffer);
            return card ? std::optional(std::pair(it->id, ChatUiFileChoice{*card})) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> ChatCardAnswers::fileChoiceLabel(const QString& fileHash) const
{
    // Goes from the oldest message on, and the first card that knows the file gives the label. A
    // stored card is preferred over the message's file offer, and its options are read before the
    // files already chosen.
    for (const ChatMessage& message : context_.state.messages) {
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
        for (const auto& candidates : {card->options(), card->chosenFiles()})
            for (const ChatUiFileChoice::Option& option : candidates)
                if (option.ref.fileHash == fileHash)
                    return option.label;
    }
    return std::nullopt;
}

ChatUiFileChoice ChatCardAnswers::fileChoiceDisplayState(const ChatUiFileChoice& choice, const QString& messageId) const
{
    // Only an open card can turn superseded, and only for display: the change is made in a copy,
    // and the message keeps its state. With messages a1, u2, the card on a1 is shown superseded
    // because of u2; with a1 last it stays open. A card whose message is not in the list is
    // returned as it came.
    if (choice.state() != QLatin1String("open"))
        return choice;
    const QList<ChatMessage>& messages = context_.state.messages;
    const auto card = std::find_if(messages.cbegin(), messages.cend(), [&](const ChatMessage& m) { return m.id == messageId; });
    if (card == messages.cend() ||
        std::none_of(card, messages.cend(), [](const ChatMessage& m) { return m.role == ChatRole::user; }))
        return choice;
    ChatUiFileChoice shown = choice;
    shown.raw.insert(QStringLiteral("state"), AnyCodable::string(QStringLiteral("superseded")));
    return shown;
}

// Resets the reply tracking started by reply.begin() and takes the placeholder out of the list by
// its id. Callers clear isSending and emit changed themselves.
void ChatCardAnswers::discardPlaceholder(const QString& messageId)
{
    context_.reply.reset();
    context_.removeMessages(messageId);
}

void ChatCardAnswers::confirmFileChoice(const QString& messageId, const ChatUiFileChoice& choice,
                                        const ChatFileChoicePick& pick, bool dontAskAgain,
                                        std::function<void(std::exception_ptr)> done)
{
    if (!done)
        done = [](std::exception_ptr) {};
    ChatScreenState& state = context_.state;
    // isSending keeps a second send from starting while one runs, so each way out after it is set
    // has to clear it again. A tap that meets a running send ends with an empty error, so done
    // alone does not prove that the pick was sent.
    if (state.isSending) {
        done({});
        return;
    }
    state.isSending = true;

    std::optional<QString> userMessageId;
    if (const AnyCodable forMessage = choice.raw.value(QStringLiteral("forMessageId")); forMessage.asString()) {
        userMessageId = *forMessage.asString();
    } else {
        const QList<ChatMessage>& messages = state.messages;
        qsizetype end = messages.size();
        for (qsizetype i = 0; i < messages.size(); ++i)
            if (messages[i].id == messageId) {
                end = i;
                break;
            }
        // Looks back from just before the card to the nearest user message. With u1, a1, u2 and
        // the card at index 3, end is 3 and u2 is found. If the card is not in the list, end is
        // the list's size and the latest user message is taken.
        for (qsizetype i = end - 1; i >= 0 && !userMessageId; --i)
            if (messages[i].role == ChatRole::user)
                userMessageId = messages[i].id;
    }

    const QString placeholderId = QStringLiteral("pending-assistant-") + randomUuidText(*context_.services.random);
    state.messages.append(context_.optimisticMessage(placeholderId, ChatRole::assistant, QString(), std::nullopt));
    context_.reply.begin(placeholderId, userMessageId, std::nullopt);
    if (!context_.conversationId) {
        discardPlaceholder(placeholderId);
        state.isSending = false;
        emit changed();
        done(std::make_exception_ptr(ChatThreadNotStarted()));
        return;
    }
    emit changed();
    // Not in the task bag: the files the learner picked reach the server when the chat closes
    // meanwhile.
    runTask(
        this,
        [repository = context_.dependencies.chatRepository, setId = context_.scope.repositorySetId(),
         threadId = *context_.conversationId, messageId, choiceId = choice.id(), pick, dontAskAgain] {
            return repository->confirmFileChoice(setId, threadId, messageId, choiceId, pick, dontAskAgain);
        },
        [this, placeholderId, done](const ChatFileChoiceResult& result) {
            ChatScreenState& state = context_.state;
            if (result.card)
                context_.reply.merge(*result.card, false, state.messages);
            context_.reply.merge(result.assistant, true, state.messages);
            if (result.quota)
                state.quota = result.quota;
            discardPlaceholder(placeholderId);
            state.isSending = false;
            emit changed();
            done({});
        },
        [this, placeholderId, done](const std::exception_ptr& error) {
            // Read before discardPlaceholder(), which resets the reply tracking this question is
            // put to.
            const bool answered = context_.reply.finalReceived();
            discardPlaceholder(placeholderId);
            context_.state.isSending = false;
            emit changed();
            // The answer already came over the realtime channel: the learner has it.
            done(answered ? std::exception_ptr() : error);
        });
}

// ---- assessment proposals ----

void ChatCardAnswers::confirmAssessmentProposal(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                                                std::function<void(std::exception_ptr)> done)
{
    if (!done)
        done = [](std::exception_ptr) {};
    const auto subjectId = proposal.subjectId();
    const auto substrate = proposal.substrate();
    const auto digest = proposal.substrateDigest();
    if (!subjectId || !substrate || !digest) {
        done(missingPreview());
        return;
    }
    // Kept for good: the server tells a repeat of this confirmation by it, across restarts.
    PreferencesStore& preferences = *context_.services.preferences;
    const PreferenceKey key{QStringLiteral("sorvel.assessment.op.") + messageId};
    // The card's own id comes first, then the one stored for this message, and a fresh one is made
    // if the result is empty. A UUID text AB-12, shortened here, becomes adhoc_ab12.
    QString operationId = proposal.clientOperationId().value_or(preferences.string(key).value_or(QString()));
    if (operationId.isEmpty())
        operationId = QStringLiteral("adhoc_") + randomUuidText(*context_.services.random).remove(u'-').toLower();
    preferences.setString(key, operationId);

    AnyCodable::Object body{{QStringLiteral("subjectId"), AnyCodable::string(*subjectId)},
                            {QStringLiteral("clientOperationId"), AnyCodable::string(operationId)},
                            {QStringLiteral("substrate"), AnyCodable::object(*substrate)},
                            {QStringLiteral("substrateDigest"), AnyCodable::string(*digest)}};
    if (const auto blueprint = proposal.blueprint())
        body.insert(QStringLiteral("blueprint"), AnyCodable::object(*blueprint));
    AnyCodable::Object dictionary = proposal.raw;
    dictionary.insert(QStringLiteral("clientOperationId"), AnyCodable::string(operationId));
    if (!context_.conversationId) {
        saveAssessmentPayload(messageId, dictionary,
                              [done] { done(std::make_exception_ptr(ChatThreadNotStarted())); });
        return;
    }
    // Not in the task bag: once committed, the receipt goes into the stored card when the chat
    // closes meanwhile, so the card opened again shows what the server holds.
    struct Committed {
        AnyCodable::Object dictionary;
        std::exception_ptr failure;
    };
    runTask(
        this,
        [store = cardStore(), messageId, body, dictionary] {
            // A failed commit is carried in the outcome instead of leaving the task, because the
            // card has to be stored and shown in both cases: with a receipt on success, with just
            // the operation id added on failure. storeAssessmentPayload() logs its own failures,
            // so a commit that worked is not reported as failed when only the card could not be
            // stored.
            Committed outcome{dictionary, nullptr};
            try {
                const AnyCodable::Object receipt = store.repository->commitAssessment(store.setId, store.threadId, body);
                outcome.dictionary.insert(QStringLiteral("receipt"), AnyCodable::object(receipt));
            } catch (...) {
                // The id stays in the card, so a retry is the same operation.
                outcome.failure = std::current_exception();
            }
            storeAssessmentPayload(store, messageId, assessmentPayload(outcome.dictionary));
            return outcome;
        },
        [this, messageId, done](const Committed& outcome) {
            showAssessmentPayload(messageId, assessmentPayload(outcome.dictionary));
            done(outcome.failure);
        },
        [done](const std::exception_ptr& error) { done(error); });
}

void ChatCardAnswers::pickAssessmentPathway(const QString& messageId, const ChatUiAssessmentProposal& proposal,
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
    // The server gets the card's blueprint with the picked pathway put in; a card without a
    // blueprint starts from an empty one.
    AnyCodable::Object blueprint = proposal.blueprint().value_or(AnyCodable::Object{});
    blueprint.insert(QStringLiteral("pathway"), AnyCodable::string(pathwayId));
    if (!context_.conversationId) {
        done(std::make_exception_ptr(ChatThreadNotStarted()));
        return;
    }
    const AnyCodable::Object body{{QStringLiteral("subjectId"), AnyCodable::string(*subjectId)},
                                  {QStringLiteral("substrate"), AnyCodable::object(*substrate)},
                                  {QStringLiteral("blueprint"), AnyCodable::object(blueprint)}};
    AnyCodable::Object superseded = proposal.raw;
    superseded.insert(QStringLiteral("superseded"), AnyCodable::boolean(true));
    // Not in the task bag: once the newer proposal exists, the card is marked superseded in its
    // stored copy when the chat closes meanwhile.
    runTask(
        this,
        [store = cardStore(), messageId, body, superseded] {
            const AnyCodable::Object reply = store.repository->proposeAssessment(store.setId, store.threadId, body);
            const AnyCodable statusValue = reply.value(QStringLiteral("status"));
            const QString* status = statusValue.asString();
            // A reply counts as a new proposal only with status preview or needs_input. With
            // another status, or none, the old card stays as it is and the learner is asked to
            // pick another pathway.
            if (!status || (*status != QLatin1String("preview") && *status != QLatin1String("needs_input")))
                return false;
            storeAssessmentPayload(store, messageId, assessmentPayload(superseded));
            return true;
        },
        [this, messageId, superseded, done](bool proposed) {
            if (!proposed) {
                done(std::make_exception_ptr(SorvelError::validation(
                    QCoreApplication::translate("Chat", "Nothing can be generated for this pathway. Pick another one."))));
                return;
            }
            showAssessmentPayload(messageId, assessmentPayload(superseded));
            done({});
        },
        [done](const std::exception_ptr& error) { done(error); });
}

void ChatCardAnswers::saveAssessmentPayload(const QString& messageId, const AnyCodable::Object& dictionary,
                                            std::function<void()> done)
{
    if (!done)
        done = [] {};
    // The card changes on screen first and is stored afterwards. done takes no error, so it tells
    // the caller that the attempt is over, not whether the card was stored.
    const ChatMessagePayload payload = assessmentPayload(dictionary);
    showAssessmentPayload(messageId, payload);
    if (!context_.conversationId) {
        logPayloadFailure(messageId, ChatThreadNotStarted().description());
        done();
        return;
    }
    // Not in the task bag: the card's new state is stored when the chat closes meanwhile.
    runTask(
        this, [store = cardStore(), messageId, payload] { storeAssessmentPayload(store, messageId, payload); },
        [done] { done(); }, [done](const std::exception_ptr&) { done(); });
}

// Copies what a worker needs, taken on the calling thread, so the task does not read context_
// later. The callers check conversationId beforehand; the empty string is only a fallback.
ChatCardAnswers::CardStore ChatCardAnswers::cardStore() const
{
    return {context_.dependencies.chatRepository, context_.scope.repositorySetId(),
            context_.conversationId.value_or(QString())};
}

ChatMessagePayload ChatCardAnswers::assessmentPayload(const AnyCodable::Object& dictionary)
{
    return ChatMessagePayload{ChatUiPayload{ChatUiAssessmentProposal{dictionary}}.rawDictionary()};
}

void ChatCardAnswers::showAssessmentPayload(const QString& messageId, const ChatMessagePayload& payload)
{
    // Ids are taken as unique, so the first match ends the loop; changed is emitted even when the
    // message has left the list.
    for (ChatMessage& message : context_.state.messages)
        if (message.id == messageId) {
            message.ui = payload;
            break;
        }
    emit changed();
}

void ChatCardAnswers::storeAssessmentPayload(const CardStore& store, const QString& messageId, const ChatMessagePayload& payload)
{
    // Runs inside tasks that do not hold this object. An exception from the repository is logged
    // and goes no further, so the caller's own result does not depend on the stored copy.
    try {
        store.repository->updateMessageUi(store.setId, store.threadId, messageId, payload);
    } catch (...) {
        logPayloadFailure(messageId, FeatureLog::errorText(std::current_exception()));
    }
}

void ChatCardAnswers::logPayloadFailure(const QString& messageId, const QString& error)
{
    FeatureLog::warn(QStringLiteral("chat.assessment_ui.save_failed"),
                     {{QStringLiteral("messageId"), messageId}, {QStringLiteral("error"), error}});
}

} // namespace sorvel

#include "moc_ChatCardAnswers.cpp"
