#pragma once

#include "SorvelDomain/Foundation/ExpiryHold.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlannerToday.h"
#include "SorvelDomain/SetFiles/FileSchedule.h"
#include "SorvelDomain/SetFiles/StudyCalendar.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"
#include "SorvelFeatureSubjects/Library/LibraryModel.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

class Clock;

// Where a folder or a subject goes: into `parentId` (the top level for a folder, unfiled for a
// subject, when absent), at `index` among its new siblings when given. `name` is the item's name
// for the notices.
struct LibraryPlaceInput {
    LibraryItemKind kind = LibraryItemKind::subject;
    QString id{};
    QString name{};
    std::optional<QString> parentId{};
    std::optional<qint64> index{};
};

// The learner's subject library: subjects, folders and today's plan, the tree and the rows a list
// shows, what is open and searched, the plan state of single files (bury, suspend, resume, put
// back), renaming and deleting subjects, and the folder work (the inline editor, placing and
// stepping items, deleting folders) with its notices. One per signed-in session.
//
// Nothing changes here before the server has accepted a change: after a change the library is read
// again, after a failed folder write the folders are. Nothing throws to the caller: failures end in
// `errorMessage`, a notice or a returned sentence. Every call with a `done` calls it on the GUI
// thread once the work ended, whatever it met.
class LibraryViewModel : public QObject {
    Q_OBJECT
public:
    using Schedules = QMap<QString, SetFileSchedule>;

    LibraryViewModel(LibraryDependencies dependencies, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
    ~LibraryViewModel() override;

    const LibraryTree& tree() const { return tree_; }
    const QList<LibraryRow>& rows() const { return rows_; }
    // The rows with the folder editor in place.
    QList<LibraryListItem> listItems() const;
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const std::optional<PlannerTodayResponse>& today() const { return today_; }
    const QMap<QString, Schedules>& schedules() const { return schedules_; }
    const std::optional<LibraryFolderEditing>& editing() const { return editing_; }
    const std::optional<LibraryNotice>& notice() const { return notice_; }
    const QMap<QString, FlashcardSet>& sets() const { return sets_; }
    const QList<LibraryFolder>& folders() const { return folders_; }
    const QMap<QString, qint64>& todayCounts() const { return todayCounts_; }
    // The folder the editor just made, renamed or left as it was, once, as the editor goes: its row
    // takes the editor's place for the keyboard, wherever it sorts.
    std::optional<QString> takeEditedFolder() { return std::exchange(editedFolder_, std::nullopt); }

    // Reads the subjects, the folders and (when asked) today's plan in the device's zone, side by
    // side, then rebuilds the tree. A failed subjects read sets `errorMessage`; the others are silent.
    void load(bool includeToday, std::function<void()> done = {});
    // Reads today's plan alone (what a plan change touches: the rows' badges), then shows it.
    void loadToday();
    void refreshRows();
    // Folders and the unfiled group start open, subjects closed; a search shows only its own opening.
    bool isOpen(const QString& key) const;
    void toggle(const LibraryRow& row);
    void expand(const QString& key);

    // Fetches the subject's file schedules once (a fetch under way is not repeated).
    void loadSchedules(const QString& setId);
    void fetchSchedules(const QString& setId, std::function<void()> done = {});
    std::optional<LibraryFileStatus> fileStatus(const QString& setId, const LibraryFileEntry& entry) const;
    static std::optional<LibraryFileStatus> scheduleStatus(const std::optional<SetFileSchedule>& schedule,
                                                          const LibraryFileEntry& entry);
    bool canPutBack(const QString& setId, const QString& fileHash) const;
    // The stored schedule of a file that counts in the plan; what bury, suspend and resume act on.
    std::optional<SetFileSchedule> planSchedule(const QString& setId, const QString& fileHash) const;
    QList<qint64> buryDays(const QString& setId, const SetFileSchedule& schedule) const;
    // 1, 3 and 7 days, those that fit before the file's finish-by bound; none for a suspended file.
    static QList<qint64> offeredBuryDays(const SetFileStudyCalendar& calendar, const SetFileSchedule& schedule);
    void bury(const QString& setId, const QString& fileHash, qint64 days, std::function<void()> done = {});
    void setSuspended(bool suspended, const QString& setId, const QString& fileHash, std::function<void()> done = {});
    void putBack(const QString& setId, const QString& fileHash, std::function<void()> done = {});
    void deleteFile(const QString& setId, const QString& fileHash, std::function<void()> done = {});

    // `done` gets the sentence to show when the rename was refused or failed, nothing on success.
    void renameSubject(const QString& setId, const QString& name, std::function<void(const std::optional<QString>&)> done);
    // The name of a subject beside this one that the candidate matches ignoring case.
    std::optional<QString> duplicateSubjectName(const QString& name, const QString& excluding) const;
    void deleteSubject(const QString& setId, std::function<void(bool deleted)> done = {});
    // Why the subject cannot be deleted, when it cannot: told in place of the confirmation.
    std::optional<QString> deleteRefusal(const QString& setId) const;
    // Why the file cannot be deleted, when it cannot: told in place of the confirmation.
    std::optional<QString> fileDeleteRefusal(const QString& setId, const QString& fileHash) const;

    std::optional<LibraryBadge> badge(const QString& subjectId) const;
    // The subjects of the folder and of every folder inside it.
    qint64 subjectCount(const QString& folderId) const;
    // How a file opens in its subject: a PDF opens in the reader; nothing for other files.
    static std::optional<SubjectTabPayload> openPayload(const LibraryFileEntry& entry);

    // Folder work.
    void startNewFolder(const std::optional<QString>& parentId);
    void startRename(const QString& folderId);
    void cancelEditing();
    // `done` gets the sentence for the editor when the folder was not saved (the editor stays open),
    // nothing when the editor is done.
    void commitEditing(const QString& name, std::function<void(const std::optional<QString>&)> done = {});
    // Removes the notice only when it is still the one with this id.
    void dismissNotice(quint64 id);
    // A shown notice goes by itself this long after it came on screen, or, when the keyboard is on it then
    // (its dismiss), as the keyboard leaves.
    static constexpr std::chrono::seconds noticeLifetime{6};
    void holdNotice(bool held);
    // The notice `id` came on screen: its time runs from now (once per notice).
    void noticeShown(quint64 id);
    bool noticeOverdue() const { return noticeHold_.overdue(); }
    // One placement at a time; one asked for meanwhile is dropped.
    void place(const LibraryPlaceInput& input, std::function<void()> done = {});
    // The folder's subfolders and subjects move up to its parent.
    void deleteFolder(const QString& folderId, std::function<void()> done = {});

    static QString newFolderText();
    static QString unfiledText();
    static QString topLevelText();

signals:
    void changed();

private:
    using WriteRequest = std::function<LibraryWriteReply()>;
    // Sends a folder write; `done` gets its failure sentence, if any.
    void sendWrite(WriteRequest request, std::optional<QString> name, std::function<void(const std::optional<QString>&)> done);
    void applyPlacements(const QList<LibraryPlacement>& placements);
    void resyncFolders(std::function<void()> done);
    void rebuildTree();
    SetFileStudyCalendar studyCalendar(const QString& setId) const;
    void saveSchedule(const QString& setId, const QString& fileHash, const SetFileSchedulePatch& patch,
                      const SetFileSchedule& current, std::function<void()> done);
    void post(LibraryNotice notice);

    LibraryDependencies dependencies_;
    std::shared_ptr<Clock> clock_;
    LibraryTree tree_ = LibraryTree::empty();
    QList<LibraryRow> rows_;
    QString query_;
    std::optional<QString> errorMessage_;
    std::optional<PlannerTodayResponse> today_;
    QMap<QString, Schedules> schedules_;
    std::optional<LibraryFolderEditing> editing_;
    std::optional<QString> editedFolder_;
    std::optional<LibraryNotice> notice_;
    TaskHandle noticeTask_;
    std::optional<quint64> noticeTimed_;
    ExpiryHold noticeHold_;
    QMap<QString, FlashcardSet> sets_;
    QList<LibraryFolder> folders_;
    QMap<QString, qint64> todayCounts_;
    QSet<QString> toggled_;
    std::optional<QSet<QString>> searchOpen_;
    QSet<QString> schedulesLoading_;
    bool isPlacing_ = false;
    // Writes answered so far: a read that went out before the last of them is read again.
    quint64 writesAnswered_ = 0;
    TaskBag tasks_;
};

} // namespace sorvel
