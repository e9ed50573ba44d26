// The parts of ChatViewModel that answer cards and carry photos: decisions on suggested changes,
// photo uploads and their display URLs.
#include "SorvelFeatureChat/ViewModel/ChatViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/NotificationCentre.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <QCoreApplication>
#include <QSet>

namespace sorvel {

namespace {

// Files and other kinds of attachment are not counted, so they take up none of the places the
// photo limit gives.
qsizetype imageCount(const QList<ChatAttachment>& attachments)
{
    return std::count_if(attachments.cbegin(), attachments.cend(), [](const ChatAttachment& attachment) {
        return std::holds_alternative<ChatAttachment::Image>(attachment.value);
    });
}

} // namespace

// Sends one tap on a suggested change to the server and turns the reply into an answer for the
// card. The reply is first folded into the message list by applyDecisionResult, and what that
// reports helps choose the answer. A failed request goes to onError and leaves the list as it was.
void ChatViewModel::decideAction(const QString& messageId, const ChatActionProposal& proposal, const ChatActionTap& tap,
                                 std::function<void(ChatActionTapAnswer)> onAnswer,
                                 std::function<void(std::exception_ptr)> onError)
{
    ChatActionDecision decision;
    decision.proposalId = proposal.proposalId;
    decision.decision = tap.decision;
    decision.choice = tap.choice;
    decision.revision = proposal.revision;
    decision.clientOperationId = chatActionOperationId(proposal.proposalId, tap.decision, proposal.revision, tap.retryAt,
                                                       *services_.preferences, services_.clock->now(), *services_.random);
    // With no thread there is nothing to decide on, so onError runs before this method returns.
    if (!conversationId_) {
        onError(std::make_exception_ptr(ChatThreadNotStarted()));
        return;
    }
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), threadId = *conversationId_,
         messageId, decision] { return repository->decideAction(setId, threadId, messageId, decision); },
        [this, messageId, onAnswer](const ChatActionDecisionResult& result) {
            // Runs before the answer is chosen, because an error reply may still bring a newer
            // card: "unavailable" is given only when nothing could be merged.
            const bool changedList = applyDecisionResult(result, messageId);
            publish();
            // The two choice errors come first and win even if the card changed. Any other error
            // gives done with a merged card and unavailable without one; a reply with no error
            // gives done in either case.
            if (result.error == u"choice_required" || result.error == u"choice_unavailable")
                onAnswer(ChatActionTapAnswer::pickOne);
            else if (result.error)
                onAnswer(changedList ? ChatActionTapAnswer::done : ChatActionTapAnswer::unavailable);
            else
                onAnswer(ChatActionTapAnswer::done);
        },
        [onError](const std::exception_ptr& error) { onError(error); }));
}

// Folds a decision reply into the list and returns whether a card was merged. A reply can bring a
// whole message or just a card for the tapped message; a message whose ui parses as a proposal is
// preferred, otherwise the card is tried. The caller publishes.
bool ChatViewModel::applyDecisionResult(const ChatActionDecisionResult& result, const QString& messageId)
{
    // Looks the tapped message up at the moment of use, since the pointer leads into
    // state_.messages and holds only until that list changes.
    const auto cardMessage = [&]() -> ChatMessage* {
        for (ChatMessage& message : state_.messages)
            if (message.id == messageId)
                return &message;
        return nullptr;
    };
    if (result.message && ChatActionProposal::parse(result.message->ui)) {
        mergeServerMessage(*result.message, false);
        // The reply can be a different message from the tapped one. If m1 was tapped and m2 comes
        // back, m2 is merged and m1 then gets the ui of m2, so both show the same state.
        if (result.message->id != messageId)
            if (ChatMessage* card = cardMessage()) {
                // Merging changes the list this pointer leads into, so a copy is edited and handed
                // over.
                ChatMessage updated = *card;
                updated.ui = result.message->ui;
                mergeServerMessage(updated, false);
            }
        announce(*result.message);
        return true;
    }
    if (!result.card || !ChatActionProposal::parse(result.card))
        return false;
    // The tapped message may have left the list while the request ran; then nothing is merged or
    // announced.
    ChatMessage* card = cardMessage();
    if (!card)
        return false;
    ChatMessage updated = *card;
    updated.ui = result.card;
    mergeServerMessage(updated, false);
    announce(updated);
    return true;
}

void ChatViewModel::announce(const ChatMessage& message) const
{
    ChatActionRefresh::announceAppliedActions(message, NotificationCentre::defaultCentre(), *services_.clock);
}

void ChatViewModel::setImageSelectionError(const std::optional<QString>& error)
{
    imageSelectionError_ = error;
    publish();
}

// A photo counts once its upload has ended and it is in the attachments, not while it is on its
// way.
bool ChatViewModel::canAttachMoreImages() const
{
    return imageCount(state_.attachments) < ChatImageSelection::maximumImagesPerMessage;
}

// Answers from the cache only and starts no request; loadImageURL and finished uploads fill the
// cache. Empty for an attachment that is not a photo and for a hash without a URL.
std::optional<QUrl> ChatViewModel::imageURL(const ChatAttachment& attachment) const
{
    const auto* image = std::get_if<ChatAttachment::Image>(&attachment.value);
    if (!image)
        return std::nullopt;
    const auto found = imageURLByHash_.constFind(image->fileHash);
    return found == imageURLByHash_.cend() ? std::nullopt : std::optional(*found);
}

// Uploads as many photos as there are places left, one after another. With two places left and
// five selections, the first two go up and the limit sentence is shown.
void ChatViewModel::addImages(const QList<ChatImageSelection>& selections, std::function<void()> done)
{
    if (!done)
        done = [] {};
    // A call made during an upload is dropped, not queued, and its `done` runs at once.
    if (selections.isEmpty() || uploadingImages_) {
        done();
        return;
    }
    imageUploadError_.reset();
    const qsizetype remaining = ChatImageSelection::maximumImagesPerMessage - imageCount(state_.attachments);
    const QString limitSentence = QCoreApplication::translate("Chat", "You can attach up to %n images per message.",
                                                              nullptr, int(ChatImageSelection::maximumImagesPerMessage));
    if (remaining <= 0) {
        imageUploadError_ = limitSentence;
        publish();
        done();
        return;
    }
    // Set before the uploads start, so a later failure replaces the sentence: there is room for
    // one error text.
    if (remaining < selections.size())
        imageUploadError_ = limitSentence;
    // Stays set across the whole chain and is cleared by uploadNextImage once its list is empty.
    uploadingImages_ = true;
    publish();
    uploadNextImage(selections.first(std::min(remaining, selections.size())), std::move(done));
}

// Starts at most one upload and goes on from that upload's callback with the rest, which keeps the
// photos in the order they were picked. A failed photo records its error and the chain continues.
void ChatViewModel::uploadNextImage(QList<ChatImageSelection> remaining, std::function<void()> done)
{
    while (!remaining.isEmpty()) {
        const ChatImageSelection selection = remaining.takeFirst();
        // A selection that fails validation is skipped without a request, and the loop moves on to
        // the next.
        try {
            selection.validate();
        } catch (const std::exception& error) {
            imageUploadError_ = FeatureLog::userMessage(error);
            publish();
            continue;
        }
        tasks_.add(runTask(
            this,
            [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), selection] {
                return repository->uploadImage(setId, selection.data, selection.fileName, selection.contentType);
            },
            [this, selection, remaining, done](const ChatImageUpload& upload) {
                // A URL that is not allowed is left out of the cache, but the photo is still
                // attached by its hash.
                if (const auto url = allowedChatImageURL(upload.downloadURL, services_.allowsLoopbackHttp))
                    imageURLByHash_.insert(upload.hash, *url);
                // The hash is known only from the reply, so duplicates are found after uploading;
                // the attachment already there keeps its file name.
                const bool attached = std::any_of(state_.attachments.cbegin(), state_.attachments.cend(), [&](const auto& a) {
                    const auto* image = std::get_if<ChatAttachment::Image>(&a.value);
                    return image && image->fileHash == upload.hash;
                });
                if (!attached)
                    state_.attachments.append(ChatAttachment{ChatAttachment::Image{upload.hash, selection.fileName}});
                publish();
                uploadNextImage(remaining, done);
            },
            [this, remaining, done](const std::exception_ptr& error) {
                imageUploadError_ = FeatureLog::userMessage(error);
                publish();
                uploadNextImage(remaining, done);
            }));
        return;
    }
    // Also reached without any upload when every selection was invalid; `done` then runs before
    // addImages returns.
    uploadingImages_ = false;
    publish();
    done();
}

// Uploads on the calling thread and reports failure by throwing. It changes none of the model's
// state, so the caller gets the attachments and decides what to do with them.
QList<ChatAttachment> ChatViewModel::uploadImageAttachments(const QList<ChatImageSelection>& selections,
                                                           const QString& setId, ChatRepository& repository)
{
    // Selections beyond the limit are dropped without an error.
    const QList<ChatImageSelection> kept =
        selections.first(std::min(selections.size(), ChatImageSelection::maximumImagesPerMessage));
    // All are checked before the first upload, so one invalid photo stops the batch before
    // anything is sent.
    for (const ChatImageSelection& selection : kept)
        selection.validate();
    QList<ChatAttachment> attachments;
    QSet<QString> seen;
    for (const ChatImageSelection& selection : kept) {
        const ChatImageUpload upload =
            repository.uploadImage(setId, selection.data, selection.fileName, selection.contentType);
        // Replies with hashes a, b, a give two attachments, a and b, with a named after the first
        // file.
        if (seen.contains(upload.hash))
            continue;
        seen.insert(upload.hash);
        attachments.append(ChatAttachment{ChatAttachment::Image{upload.hash, selection.fileName}});
    }
    return attachments;
}

// Fetches a display URL once per hash: a call for a hash already cached or being fetched does
// nothing. A failure only lifts the loading mark, so a later call can try again.
void ChatViewModel::loadImageURL(const QString& fileHash)
{
    if (imageURLByHash_.contains(fileHash) || loadingImageHashes_.contains(fileHash))
        return;
    loadingImageHashes_.insert(fileHash);
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = scope_.repositorySetId(), fileHash] {
            return repository->imageURL(setId, fileHash);
        },
        [this, fileHash](const QString& text) {
            // Lifted before the URL is checked, so a refused URL does not block another attempt.
            loadingImageHashes_.remove(fileHash);
            if (const auto url = allowedChatImageURL(text, services_.allowsLoopbackHttp)) {
                imageURLByHash_.insert(fileHash, *url);
                publish();
            }
        },
        [this, fileHash](const std::exception_ptr&) { loadingImageHashes_.remove(fileHash); }));
}

} // namespace sorvel
