/*
 * Runs a subject move from preview to notice, with the server's card as the record of where the
 * move stands. Repository calls go out as tasks; their results come back into the tracker's
 * members, and `changed` tells the listeners to read them again. A confirmed card goes from
 * `decide` to `track`, which polls through `follow` while the card is running and hands a settled
 * one to `finishMove`. An undo takes the same road, except that `undo` itself passes the answer to
 * `track`. Cards are kept in `latest_` only while a sheet is open, and the newer `rev` wins.
 */
#include "SorvelFeatureContracts/Moves/MoveTracker.h"

#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelFeatureContracts/Moves/MoveCopy.h"

namespace sorvel {

namespace {

// The two states still worth polling. Any other state, known or not, counts as settled and ends
// the following.
bool isRunning(const QString& state)
{
    return state == QLatin1String("applying") || state == QLatin1String("undoing");
}

// Three misses in a row are forgiven; the fifth failed read ends the following.
constexpr int forgivenMisses = 3;

struct TreeInputs {
    QList<FlashcardSet> sets;
    QList<LibraryFolder> folders;
};

} // namespace

// The library, sets, clock and random services are used without a check and must be present; only
// `events` and `cards` may be null.
MoveTracker::MoveTracker(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {}

MoveTracker::~MoveTracker() = default;

void MoveTracker::setEnabled(bool on, std::function<void()> done)
{
    // Set before the refresh below, which returns without reading while this is false.
    enabled_ = on;
    if (!on) {
        undoable_.clear();
        sheet_.reset();
        emit changed();
        if (done)
            done();
        return;
    }
    emit changed();
    refreshUndoable(std::move(done));
}

// `done` runs whether the read succeeds, fails or is skipped, so a caller such as `undo` can hang
// its next step on it.
void MoveTracker::refreshUndoable(std::function<void()> done)
{
    if (!enabled_) {
        if (done)
            done();
        return;
    }
    // The work captures the shared repository rather than `this`: it must not touch the tracker's
    // members, which belong to the GUI thread.
    tasks_.add(runTask(
        this, [library = services_.library] { return library->undoableSubjectMoves(); },
        [this, done](const QList<UndoableSubjectMove>& moves) {
            undoable_ = moves;
            emit changed();
            if (done)
                done();
        },
        [done](const std::exception_ptr&) {
            // The last list stays; the entries only offer less or more than they could.
            if (done)
                done();
        }));
}

MoveMenuEntries MoveTracker::menuEntries(const std::optional<SubjectMoveRequest>& cards,
                                         const std::optional<SubjectMoveRequest>& deck,
                                         const std::optional<SubjectMoveRequest>& file,
                                         const std::optional<QString>& subjectId, const std::optional<QString>& fileHash) const
{
    if (!enabled_)
        return {};
    // Filled by position, so the order must stay that of the fields in `MoveMenuEntries`.
    return {cards, deck, file, subjectId ? undoableMove(*subjectId, fileHash) : std::nullopt};
}

std::optional<UndoableSubjectMove> MoveTracker::undoableMove(const QString& subjectId, const std::optional<QString>& fileHash) const
{
    if (!enabled_)
        return std::nullopt;
    // The time is taken at each call, not when the list was read.
    return SubjectMoves::undoableMove(undoable_, subjectId, fileHash, services_.clock->now());
}

QString MoveTracker::makeHostId() { return randomUuidText(*services_.random).toLower(); }

void MoveTracker::registerHost(const QString& host)
{
    // Removing first keeps a host from standing twice and moves a known one to the end: with a, b
    // registered, registering a again gives b, a.
    hosts_.removeAll(host);
    hosts_.append(host);
    emit changed();
}

void MoveTracker::unregisterHost(const QString& host)
{
    hosts_.removeAll(host);
    // A sheet stays with the host it was opened on, so the leaving of another host does not close
    // it.
    if (sheet_ && sheet_->host == host) {
        sheet_.reset();
        latest_.clear();
    }
    emit changed();
}

void MoveTracker::presentMoveSheet(const SubjectMoveRequest& request)
{
    if (!enabled_ || hosts_.isEmpty())
        return;
    // Cards kept for the previous sheet must not show up in the new one.
    latest_.clear();
    sheet_ = MoveSheetItem{request, hosts_.last()};
    emit changed();
    // The sheet is announced before this read ends; until then `tree_` holds the result of an
    // earlier load, or the empty tree.
    loadTree();
}

void MoveTracker::dismissSheet()
{
    sheet_.reset();
    latest_.clear();
    emit changed();
}

void MoveTracker::loadTree(std::function<void()> done)
{
    tasks_.add(runTask(
        this,
        [sets = services_.sets, library = services_.library] {
            // Each read that fails counts as empty: the sheet then offers less, never nothing at all.
            TreeInputs inputs;
            bestEffort("moves.tree.subjects", [&] { inputs.sets = sets->fetchFlashcardSets(); });
            bestEffort("moves.tree.folders", [&] { inputs.folders = library->fetchLibrary().folders; });
            return inputs;
        },
        [this, done](const TreeInputs& inputs) {
            QList<LibrarySetInput> subjects;
            for (const FlashcardSet& set : inputs.sets)
                subjects.append(LibrarySetInput::fromSet(set));
            // Replaced as a whole, never merged, so folders and subjects gone since the last load
            // drop out.
            tree_ = LibraryTreeModel::buildTree(inputs.folders, subjects);
            treeLoaded_ = true;
            emit changed();
            if (done)
                done();
        },
        [done](const std::exception_ptr&) {
            if (done)
                done();
        }));
}

void MoveTracker::previewMove(const SubjectMoveRequest& request, const QString& targetSetId,
                              std::function<void(const SubjectMovePreview&)> done, std::function<void(std::exception_ptr)> failed)
{
    tasks_.add(runTask(
        this, [library = services_.library, request, targetSetId] { return library->previewSubjectMove(request, targetSetId); },
        [this, request, done](const SubjectMovePreview& preview) {
            // The tracker deals with the card before `done` hears of the preview, so `done`
            // already finds the kept card in `latest_`. It also runs when the card was cancelled
            // here.
            if (const std::optional<ChatActionProposal> card = preview.proposal()) {
                // A card whose sheet closed or moved on to other material is not left open on the server.
                if (sheet_ && sheet_->request == request)
                    updateSheetCard(*card);
                else
                    cancelProposal(*card);
            }
            if (done)
                done(preview);
        },
        [failed](const std::exception_ptr& error) {
            if (failed)
                failed(error);
        }));
}

// Keeps the card unless a newer one is known, since answers and polls may arrive out of order.
// With rev 5 kept, a card of rev 4 is dropped, while another of rev 5 replaces it. Without a sheet
// nothing is kept.
void MoveTracker::updateSheetCard(const ChatActionProposal& card)
{
    if (!sheet_)
        return;
    const auto kept = latest_.constFind(card.proposalId);
    if (kept != latest_.cend() && kept->rev > card.rev)
        return;
    latest_.insert(card.proposalId, card);
    emit changed();
}

ChatActionProposal MoveTracker::currentCard(const ChatActionProposal& card) const
{
    const auto kept = latest_.constFind(card.proposalId);
    // On equal `rev` the caller's own card is returned.
    return kept != latest_.cend() && kept->rev > card.rev ? *kept : card;
}

// The id is made once and then found again, so sending the same decision at the same revision
// repeats the id instead of looking like a new operation. For proposal p1, "confirm" at revision 2
// has the key "p1|confirm|2"; revision 3 gets another id.
QString MoveTracker::operationId(const QString& proposalId, const QString& decision, qint64 revision)
{
    const QString key = proposalId + QLatin1Char('|') + decision + QLatin1Char('|') + QString::number(revision);
    if (const auto found = operationIds_.constFind(key); found != operationIds_.cend())
        return *found;
    const QString id = QStringLiteral("caop_") + randomUuidText(*services_.random).toLower();
    operationIds_.insert(key, id);
    return id;
}

// Sends one decision and sorts its answer. Only a confirmation is tracked from here; the answers
// to "undo" and "cancel" go to `done` alone, which is why `undo` calls `track` itself.
void MoveTracker::decide(const ChatActionProposal& card, const QString& decision, const std::optional<QString>& choice,
                         const std::optional<QString>& subject, std::function<void(const MoveDecisionAnswer&)> done,
                         std::function<void(std::exception_ptr)> failed)
{
    const bool confirm = decision == QLatin1String("confirm");
    // Remembers whether this call made the mark in `confirming_`. A second confirmation sent while
    // the first is out must not remove the first one's mark.
    bool inserted = false;
    if (confirm && !confirming_.contains(card.proposalId)) {
        confirming_.insert(card.proposalId);
        inserted = true;
    }
    const ChatActionDecision request{card.proposalId, decision, choice, card.revision,
                                     operationId(card.proposalId, decision, card.revision)};
    tasks_.add(runTask(
        this, [library = services_.library, request] { return library->decideSubjectMove(request); },
        [this, card, confirm, inserted, subject, done](const ChatActionDecisionResult& result) {
            const std::optional<ChatActionProposal> returned = ChatActionProposal::parse(result.card);
            if (returned && confirm) {
                // A move may be finished by the time the answer comes; `track` then goes straight
                // to `finishMove` without polling.
                if (isRunning(returned->state) || returned->state == QLatin1String("applied")) {
                    track(*returned, subject);
                } else if (returned->state == QLatin1String("open") && !sheet_) {
                    // Still open with nobody to confirm it again: it goes.
                    cancelProposal(*returned);
                } else {
                    updateSheetCard(*returned);
                }
            }
            // The mark is lifted before `done`, so a `cancelIfOpen` called from there is not held
            // back by it.
            if (inserted)
                confirming_.remove(card.proposalId);
            if (done)
                done({returned, result.error});
        },
        [this, card, inserted, failed](const std::exception_ptr& error) {
            if (inserted) {
                // With the sheet gone nobody can repeat the failed confirmation, so the proposal
                // is cancelled; with a sheet open it is left for another try.
                if (!sheet_)
                    cancelProposal(card);
                confirming_.remove(card.proposalId);
            }
            if (failed)
                failed(error);
        }));
}

void MoveTracker::track(const ChatActionProposal& card, const std::optional<QString>& subject)
{
    updateSheetCard(card);
    // Read from the first card and carried through the polls, because the last state alone is
    // ambiguous: "applied" is the success of a move but the refusal of an undo.
    const bool isUndo = card.state == QLatin1String("undoing") || card.state == QLatin1String("undone");
    if (!isRunning(card.state))
        return finishMove(card, subject, isUndo);
    // One chain of polls per proposal; a second one would post the ending twice.
    if (following_.contains(card.proposalId))
        return;
    following_.insert(card.proposalId);
    follow(card.proposalId, subject, isUndo, 0);
}

void MoveTracker::follow(const QString& proposalId, const std::optional<QString>& subject, bool isUndo, int misses)
{
    // Counts a failed read. `misses` holds the failures before this one: 0 to 3 start another
    // read, 4 ends the chain without a notice. Taking the id out of `following_` lets a later
    // `track` start again.
    const auto missed = [this, proposalId, subject, isUndo, misses] {
        if (misses > forgivenMisses) {
            following_.remove(proposalId);
            return;
        }
        follow(proposalId, subject, isUndo, misses + 1);
    };
    tasks_.add(runTask(
        this,
        [clock = services_.clock, library = services_.library, proposalId] {
            clock->sleep(std::chrono::nanoseconds(MoveTuning::pollNanoseconds.load()));
            return library->readSubjectMove(proposalId);
        },
        [this, proposalId, subject, isUndo, missed](const std::optional<ChatActionProposal>& card) {
            // An absent card counts as a miss, just like a read that threw.
            if (!card)
                return missed();
            updateSheetCard(*card);
            // A successful read sets the count back to 0, so only failures in a row add up.
            if (isRunning(card->state))
                return follow(proposalId, subject, isUndo, 0);
            // Removed before finishing, so listeners woken by the notice no longer see the
            // proposal as followed.
            following_.remove(proposalId);
            finishMove(*card, subject, isUndo);
        },
        [missed](const std::exception_ptr&) { missed(); }));
}

void MoveTracker::finishMove(const ChatActionProposal& card, const std::optional<QString>& subject, bool isUndo)
{
    // The announcer takes a chat message, so the card is wrapped in one, with an id derived from
    // the proposal.
    ChatMessage message;
    message.id = QStringLiteral("msga_") + card.proposalId;
    message.role = ChatRole::system;
    message.text = card.title.text;
    message.ui = ChatMessagePayload{card.raw};
    if (services_.events)
        ChatActionRefresh::announceAppliedActions(message, *services_.events, *services_.clock);
    // Runs for every settled state, also for one that posts no notice below.
    refreshAfterMove(card.setIds);

    const QString& state = card.state;
    if (state == QLatin1String("applied") && !isUndo) {
        const QString text = subject ? MoveCopy::toastMoved(*subject)
                                     : card.receipt ? card.receipt->text : MoveCopy::cardApplied();
        // The card goes along only while the server offers the undo; otherwise the notice has
        // nothing to take back.
        post(text, card.undo && card.undo->available ? std::optional<ChatActionProposal>(card) : std::nullopt);
    } else if (state == QLatin1String("applied")) {
        // An undo that ended applied again was refused.
        post(card.undo && card.undo->refusal ? card.undo->refusal->text
             : card.error                    ? card.error->text
                                             : MoveCopy::cardFailed(),
             std::nullopt);
    } else if (state == QLatin1String("undone")) {
        post(MoveCopy::toastUndone(), std::nullopt);
    } else if (state == QLatin1String("failed")) {
        post(card.error ? card.error->text : MoveCopy::cardFailed(), std::nullopt);
    }
}

void MoveTracker::refreshAfterMove(const QList<QString>& setIds)
{
    tasks_.add(runTask(
        this,
        [cards = services_.cards, setIds] {
            for (const QString& setId : setIds)
                if (cards)
                cards->dropCachedCardMetas(setId);
        },
        [this] { refreshUndoable(); }, [this](const std::exception_ptr&) { refreshUndoable(); }));
}

void MoveTracker::post(const QString& text, const std::optional<ChatActionProposal>& undo)
{
    // Counted up for each notice, starting at 1, so two notices with the same text still differ.
    notice_ = MoveNotice{++noticeCount_, text, undo};
    emit changed();
}

void MoveTracker::undo(const ChatActionProposal& card)
{
    decide(
        card, QStringLiteral("undo"), std::nullopt, std::nullopt,
        [this](const MoveDecisionAnswer& answer) {
            if (!answer.card)
                return post(MoveCopy::cardUnavailable(), std::nullopt);
            const ChatActionProposal returned = *answer.card;
            if (returned.state == QLatin1String("undoing") || returned.state == QLatin1String("undone"))
                return track(returned, std::nullopt);
            // The undo did not start. The list is read again first, then the reason is posted.
            // With a warning the notice carries the returned card, so undoing from it sends that
            // card's revision.
            refreshUndoable([this, returned] {
                const std::optional<ChatActionProposal::Undo>& undo = returned.undo;
                if (undo && undo->available && undo->warning)
                    post(undo->warning->text, returned);
                else if (undo && undo->refusal)
                    post(undo->refusal->text, std::nullopt);
                else
                    post(returned.error ? returned.error->text : MoveCopy::cardUnavailable(), std::nullopt);
            });
        },
        [this](const std::exception_ptr&) { post(MoveCopy::cardNetworkError(), std::nullopt); });
}

void MoveTracker::cancelProposal(const ChatActionProposal& card)
{
    // The answer and any failure are of no use to anyone.
    decide(card, QStringLiteral("cancel"), std::nullopt, std::nullopt, {}, {});
}

void MoveTracker::cancelIfOpen(const std::optional<ChatActionProposal>& card)
{
    // While a confirmation is out the card may still read "open" here, and a cancel would compete
    // with it.
    if (card && card->state == QLatin1String("open") && !confirming_.contains(card->proposalId))
        cancelProposal(*card);
}

void MoveTracker::dismissNotice(qint64 id)
{
    // A late dismissal of notice 4 leaves notice 5 standing.
    if (!notice_ || notice_->id != id)
        return;
    notice_.reset();
    emit changed();
}

} // namespace sorvel
