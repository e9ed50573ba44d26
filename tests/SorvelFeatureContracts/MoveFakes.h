/*
 * Scripts the server side of moving cards between subjects. Tests load closures and status reads
 * into the library fake, which logs each move call as text and answers from what was loaded, with
 * a not-found or empty reply when nothing was. Calls may come from worker threads while the test
 * reads the logs, so state sits behind a mutex and scripted closures run after it is released. The
 * card builder produces proposals whose ids and subjects follow a fixed pattern that tests can
 * match.
 */
#pragma once

// A library repository that plays the server's move calls as a test scripts them, and the cards it
// hands out, built from the wire form the client reads.

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>

namespace sorvel::testing {

// A move card; `extra` is added to the card's JSON object as written ("\"receipt\":{...}").
inline ChatActionProposal moveCard(const QString& id, const QString& state, qint64 rev = 1, const QString& extra = {})
{
    // For id p, state open and rev 2 this gives "rev":2 and "revision":2 and the subjects from-p
    // and to-p, which the tracker tests look for when cached statistics are dropped. The four
    // values go in with one arg call, so a percent sign inside extra is not taken for a
    // placeholder.
    const QByteArray json =
        QStringLiteral(R"({"kind":"action_proposal","v":1,"proposalId":"%1","state":"%2","rev":%3,"revision":%3,)"
                       R"("family":"cards_move","op":"move","title":{"id":"t","text":"Move 2 cards"},"expiresAt":"2030-01-01T00:00:00Z","lines":[],)"
                       R"("affects":{"areas":["cards"],"setIds":["from-%1","to-%1"]}%4})")
            .arg(id, state, QString::number(rev), extra.isEmpty() ? QString() : QStringLiteral(",") + extra)
            .toUtf8();
    const std::optional<ChatActionProposal> card = ChatActionProposal::parse(json::decodeBytes<ChatMessagePayload>(json));
    // A card that fails to parse ends the test with its JSON, instead of passing on as an empty
    // optional.
    if (!card)
        throw SorvelError::validation(QStringLiteral("a test card that does not read: ") + QString::fromUtf8(json));
    return *card;
}

// Passed as extra, it makes a card offer its undo.
inline const QString undoable = QStringLiteral(R"("undo":{"available":true})");

inline SubjectMoveRequest cardsRequest(const QString& from = QStringLiteral("bio"), const QString& label = QStringLiteral("All Cards"))
{
    return {SubjectMoveRequest::Kind::cards(SubjectMoveSelector::cardIds({"c1", "c2"})), from, label};
}

class FakeMoveLibrary : public LibraryRepository {
public:
    using Read = std::function<std::optional<ChatActionProposal>()>;

    // What the next status reads give, in order; each may throw. An empty queue reads nothing.
    void queueReads(std::initializer_list<Read> reads)
    {
        std::lock_guard lock(mutex_);
        for (const Read& read : reads)
            reads_.push_back(read);
    }
    void setPreview(std::function<SubjectMovePreview()> preview)
    {
        std::lock_guard lock(mutex_);
        preview_ = std::move(preview);
    }
    void setDecide(std::function<ChatActionDecisionResult(const ChatActionDecision&)> decide)
    {
        std::lock_guard lock(mutex_);
        decide_ = std::move(decide);
    }
    void setUndoable(std::function<QList<UndoableSubjectMove>()> undoable)
    {
        std::lock_guard lock(mutex_);
        undoable_ = std::move(undoable);
    }
    void setFolders(QList<LibraryFolder> folders)
    {
        std::lock_guard lock(mutex_);
        state_.folders = std::move(folders);
    }
    QList<ChatActionDecision> decisions() const
    {
        std::lock_guard lock(mutex_);
        return decisions_;
    }
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Counted under the lock: a copy read here and dropped is not ordered before a later append
    // on a worker (Qt checks for sharing with a relaxed read).
    qsizetype count(const QString& call) const
    {
        std::lock_guard lock(mutex_);
        return calls_.count(call);
    }

    LibraryState fetchLibrary() override
    {
        std::lock_guard lock(mutex_);
        calls_ << "fetchLibrary";
        return state_;
    }
    // Folder edits play no part in these tests: they return an empty reply and leave no entry in
    // the log.
    LibraryWriteReply createFolder(const QString&, const std::optional<QString>&) override { return {}; }
    LibraryWriteReply renameFolder(const QString&, const QString&) override { return {}; }
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest&) override { return {}; }
    LibraryWriteReply deleteFolder(const QString&) override { return {}; }
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest&, const QString& targetSetId) override
    {
        std::function<SubjectMovePreview()> preview;
        {
            std::lock_guard lock(mutex_);
            calls_ << "preview " + targetSetId;
            preview = preview_;
        }
        // Called outside the lock, so the closure may throw, wait or call back into this fake; the
        // mutex is not recursive and would block on that.
        return preview ? preview() : SubjectMovePreview::refused("not_found", std::nullopt);
    }
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override
    {
        Read read;
        {
            std::lock_guard lock(mutex_);
            // Logged before the queue is looked at, so a read that finds nothing still counts.
            calls_ << "read " + proposalId;
            if (reads_.empty())
                return std::nullopt;
            read = reads_.front();
            // The entry is used up before it runs, so one that throws spends its place as well and
            // the next read goes on from there.
            reads_.pop_front();
        }
        return read();
    }
    QList<UndoableSubjectMove> undoableSubjectMoves() override
    {
        std::function<QList<UndoableSubjectMove>()> undoable;
        {
            std::lock_guard lock(mutex_);
            calls_ << "undoable";
            undoable = undoable_;
        }
        return undoable ? undoable() : QList<UndoableSubjectMove>{};
    }
    ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision) override
    {
        std::function<ChatActionDecisionResult(const ChatActionDecision&)> decide;
        {
            std::lock_guard lock(mutex_);
            // Gives entries such as "cancel p1", which tests count by exact text.
            calls_ << decision.decision + " " + decision.proposalId;
            decisions_ << decision;
            decide = decide_;
        }
        return decide ? decide(decision) : ChatActionDecisionResult{404, std::nullopt, "not_found", std::nullopt, std::nullopt};
    }

private:
    mutable std::mutex mutex_;
    std::deque<Read> reads_;
    std::function<SubjectMovePreview()> preview_;
    std::function<ChatActionDecisionResult(const ChatActionDecision&)> decide_;
    std::function<QList<UndoableSubjectMove>()> undoable_;
    LibraryState state_;
    QList<ChatActionDecision> decisions_;
    QStringList calls_;
};

// The reply to a decision that carries this card.
inline ChatActionDecisionResult carrying(const ChatActionProposal& card, std::optional<QString> error = std::nullopt)
{
    // The card travels as its raw payload, and an error may come beside it even with status 200.
    return {200, std::nullopt, std::move(error), ChatMessagePayload{card.raw}, std::nullopt};
}

// Records, in order, which subjects had their cached card metas dropped, under a lock of its own
// so that the list can be read while calls come in.
class FakeCardsRepository : public FlashcardsRepositoryMock {
public:
    void dropCachedCardMetas(const QString& setId) override
    {
        std::lock_guard lock(mutex_);
        dropped_ << setId;
    }
    QStringList dropped() const
    {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

private:
    mutable std::mutex mutex_;
    QStringList dropped_;
};

} // namespace sorvel::testing
