#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Moves/MoveRecords.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace sorvel {

class Clock;
class FlashcardSetsRepository;
class FlashcardsRepository;
class LibraryRepository;
class SorvelDomainEventCenter;
class RandomSource;

// Moves cards, decks and files of one subject into another through the server's move proposals:
// previews, decisions (with client operation ids kept per proposal, decision and revision), the
// following of a running move or undo, the notice of how it ended (with the applied move to undo
// while the server allows it), and the list's "Undo move" entries. It opens its move sheet on the
// host registered last; what the sheet and the notice hold is drawn by the content builders the
// app installs. Nothing is offered while it is not enabled. GUI thread; repository calls run on
// the worker pool, polls sleep on the injected clock, and a task delivers only while the tracker
// lives.
class MoveTracker : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<LibraryRepository> library;
        std::shared_ptr<FlashcardSetsRepository> sets;
        std::shared_ptr<FlashcardsRepository> cards;
        // The session's change road, where finished moves are posted; none: nowhere.
        std::shared_ptr<SorvelDomainEventCenter> events{};
        std::shared_ptr<Clock> clock;
        std::shared_ptr<RandomSource> random;
    };
    // The widget of the open sheet for a request, and of a notice; both start empty.
    using SheetContent = std::function<QWidget*(MoveTracker& tracker, const SubjectMoveRequest& request)>;
    using NoticeContent = std::function<QWidget*(MoveTracker& tracker, const MoveNotice& notice)>;

    explicit MoveTracker(Services services, QObject* parent = nullptr);
    ~MoveTracker() override;

    bool enabled() const { return enabled_; }
    // On: reads the undoable moves; off: forgets them and closes the sheet.
    void setEnabled(bool on, std::function<void()> done = {});
    void refreshUndoable(std::function<void()> done = {});

    const QList<UndoableSubjectMove>& undoable() const { return undoable_; }
    const LibraryTree& tree() const { return tree_; }
    bool treeLoaded() const { return treeLoaded_; }
    const std::optional<MoveNotice>& notice() const { return notice_; }
    const std::optional<MoveSheetItem>& sheet() const { return sheet_; }
    // The registered hosts, the most recent last.
    const QList<QString>& hosts() const { return hosts_; }
    // The newest card of each proposal seen while a sheet is open.
    const QMap<QString, ChatActionProposal>& latest() const { return latest_; }
    bool isFollowing(const QString& proposalId) const { return following_.contains(proposalId); }

    const SheetContent& sheetContent() const { return sheetContent_; }
    void setSheetContent(SheetContent content) { sheetContent_ = std::move(content); }
    const NoticeContent& noticeContent() const { return noticeContent_; }
    void setNoticeContent(NoticeContent content) { noticeContent_ = std::move(content); }

    // Every entry absent while not enabled; the undo only for a given subject.
    MoveMenuEntries menuEntries(const std::optional<SubjectMoveRequest>& cards, const std::optional<SubjectMoveRequest>& deck,
                                const std::optional<SubjectMoveRequest>& file, const std::optional<QString>& subjectId,
                                const std::optional<QString>& fileHash) const;
    std::optional<UndoableSubjectMove> undoableMove(const QString& subjectId, const std::optional<QString>& fileHash) const;

    // A fresh host id, from the tracker's random source.
    QString makeHostId();
    void registerHost(const QString& host);
    // Closes the sheet when it was shown on this host.
    void unregisterHost(const QString& host);
    // Opens the sheet on the last registered host and reads the tree it picks from; nothing while
    // not enabled or without a host.
    void presentMoveSheet(const SubjectMoveRequest& request);
    void dismissSheet();
    void loadTree(std::function<void()> done = {});

    // The server's proposal for moving the request into the target; a card that comes when its
    // sheet is gone is cancelled. A failure reaches `failed` and changes nothing.
    void previewMove(const SubjectMoveRequest& request, const QString& targetSetId,
                     std::function<void(const SubjectMovePreview&)> done, std::function<void(std::exception_ptr)> failed);
    void updateSheetCard(const ChatActionProposal& card);
    // The newer of the card and the one kept for its proposal.
    ChatActionProposal currentCard(const ChatActionProposal& card) const;
    // Sends "confirm", "cancel" or "undo"; a confirmed move is followed. `subject` names the target
    // for the notice.
    void decide(const ChatActionProposal& card, const QString& decision, const std::optional<QString>& choice,
                const std::optional<QString>& subject, std::function<void(const MoveDecisionAnswer&)> done,
                std::function<void(std::exception_ptr)> failed);
    // "caop_" and a lower-case UUID, the same for the same proposal, decision and revision.
    QString operationId(const QString& proposalId, const QString& decision, qint64 revision);
    // Follows a running card (once per proposal), or finishes a settled one.
    void track(const ChatActionProposal& card, const std::optional<QString>& subject);
    void undo(const ChatActionProposal& card);
    void cancelProposal(const ChatActionProposal& card);
    // Cancels a card still open whose confirmation is not on its way.
    void cancelIfOpen(const std::optional<ChatActionProposal>& card);
    // Removes the notice only when it is still the one with this id.
    void dismissNotice(qint64 id);

signals:
    void changed();

private:
    void follow(const QString& proposalId, const std::optional<QString>& subject, bool isUndo, int misses);
    void finishMove(const ChatActionProposal& card, const std::optional<QString>& subject, bool isUndo);
    void refreshAfterMove(const QList<QString>& setIds);
    void post(const QString& text, const std::optional<ChatActionProposal>& undo);

    Services services_;
    bool enabled_ = false;
    QList<UndoableSubjectMove> undoable_;
    LibraryTree tree_ = LibraryTree::empty();
    bool treeLoaded_ = false;
    std::optional<MoveNotice> notice_;
    std::optional<MoveSheetItem> sheet_;
    QList<QString> hosts_;
    QMap<QString, ChatActionProposal> latest_;
    SheetContent sheetContent_;
    NoticeContent noticeContent_;
    QSet<QString> following_;
    QSet<QString> confirming_;
    QMap<QString, QString> operationIds_;
    qint64 noticeCount_ = 0;
    TaskBag tasks_;
};

} // namespace sorvel
